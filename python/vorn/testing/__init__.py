"""End-to-end UI tests of a Vorn app, against the real client.

Enable the plugin in a ``conftest.py``::

    pytest_plugins = ["vorn.testing"]

and write tests with the ``vorn_app`` fixture::

    from counter import main

    def test_counter_counts(vorn_app):
        app = vorn_app(main)
        assert app.find_by_text("0").count == 1
        app.tap("Add one")
        assert app.find_by_text("1").count == 1

The fixture starts the client (``VORN_CLIENT``, else ``vorn`` on ``PATH``) headless, under Xvfb
when there is no display, with private config, data and cache folders, and connects it to the
app's ``main``. Every action waits until the app's handlers ran and the page stopped drawing.
"""

from .app import App, start_app
from .display import virtual_display
from .plugin import vorn_app, vorn_display  # noqa: F401  (fixtures)

__all__ = ["App", "start_app", "virtual_display", "vorn_app", "vorn_display"]

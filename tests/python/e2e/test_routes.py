"""The routes example against the real client: a button's page.go() brings the second view,
its implied back button asks the app to pop (view_pop), and the app's answer shows the first
view again."""

import importlib.util

from support import ROOT

# Loaded under its own name: other tests import other examples' main.py as "main".
_found = importlib.util.spec_from_file_location("routes_example", ROOT / "examples" / "routes" / "main.py")
_example = importlib.util.module_from_spec(_found)
_found.loader.exec_module(_example)
main = _example.main


def test_push_and_pop_a_view(vorn_app):
    app = vorn_app(main)
    assert app.find_by_text("The home view").count == 1
    app.tap("Open settings")
    assert app.page.route == "/settings", app.log()
    assert [v.route for v in app.page.views] == ["/", "/settings"]
    assert app.find_by_text("The settings view").count == 1, app.log()

    # The settings view's app bar implies a back button at its leading edge.
    app.tap_at(28, 32)
    assert [v.route for v in app.page.views] == ["/"], app.log()
    assert app.page.route == "/", app.log()
    assert app.find_by_text("The settings view").count == 0
    assert app.find_by_text("The home view").count == 1

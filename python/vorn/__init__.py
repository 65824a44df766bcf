"""Python side of Vorn: describe a page as a tree of controls, and the client renders it.

    import vorn

    def main(page):
        count = vorn.Text("0")
        def clicked(e):
            count.value = str(int(count.value) + 1)
        page.add(count, vorn.Button("Add", on_click=clicked))

    vorn.app(main)
"""

__version__ = "0.2.0"

from . import controls as _controls
from . import events as _events
from . import values as _values
from .controls import *  # noqa: F401,F403
from .events import *  # noqa: F401,F403
from .server import Server, app, serve
from .session import Session
from .values import *  # noqa: F401,F403

__all__ = (list(_controls.__all__) + list(_events.__all__) + list(_values.__all__)
           + ["CupertinoIcons", "Icons", "Server", "Session", "app", "serve"])


def __getattr__(name: str):
    # The icon names load on first use.
    if name in ("Icons", "CupertinoIcons"):
        from . import icons
        return getattr(icons, name)
    raise AttributeError(f"module 'vorn' has no attribute {name!r}")

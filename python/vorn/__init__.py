"""Python side of Vorn: describe a page as a tree of controls, and the client renders it.

    import vorn

    def main(page):
        count = vorn.Text("0")
        def clicked(e):
            count.value = str(int(count.value) + 1)
        page.add(count, vorn.Button("Add", on_click=clicked))

    vorn.app(main)
"""

from . import controls as _controls
from .controls import *  # noqa: F401,F403
from .server import Server, app, serve
from .session import Session

__all__ = list(_controls.__all__) + ["Server", "Session", "app", "serve"]

__version__ = "0.1.0"

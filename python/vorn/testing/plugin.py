"""The pytest fixtures: ``vorn_display`` (one display for the test session) and ``vorn_app``."""

from __future__ import annotations

from typing import Callable

import pytest

from .app import App, start_app
from .display import virtual_display


@pytest.fixture(scope="session")
def vorn_display():
    """Environment variables that give the client a display (a private Xvfb when there is none)."""
    with virtual_display() as env:
        yield env


@pytest.fixture
def vorn_app(vorn_display, tmp_path) -> Callable[..., App]:
    """``vorn_app(main)`` starts the real client on the app's ``main`` and gives its :class:`App`."""
    apps = []

    def start(main: Callable, env: dict = None, timeout: float = 30) -> App:
        app = start_app(main, tmp_path / f"app{len(apps)}", env={**vorn_display, **(env or {})}, timeout=timeout)
        apps.append(app)
        return app

    yield start
    for app in apps:
        app.close()

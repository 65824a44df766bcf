"""What every app of the comparison does, whatever its toolkit draws with.

The window is 480x360 at the screen's top-left corner. A label sits at (10, 10) in a 24 px font;
a button "Go" of 200x60 sits at (10, 100) (below the label in the buttons scenario, 10,000
buttons in a scrolling column follow). The harness watches the label's pixels and clicks "Go".

Scenarios (environment PEER_SCENARIO):
  hello    the label says "Hello, world!"
  buttons  the label says "10,000 buttons", and 10,000 buttons follow
  ticks    "Go" starts a change of the label every 40 ms (TICKS of them)
  burst    "Go" makes 1,000 changes back to back, the last one saying "done"
  click    "Go" sets the label to "clicked N"
  spin     (Vorn only) a spinner runs beside the label, to show the renderer's own pace
Each change is stamped with time.monotonic() in the file PEER_LOG, one line each, just before the
toolkit is told about it.
"""

import os
import time

WIDTH, HEIGHT = 480, 360
LABEL_X, LABEL_Y, FONT_PX = 10, 10, 24
BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H = 10, 100, 200, 60
BUTTONS = 10000
TICKS, TICK_MS = 50, 40
BURST = 1000

SCENARIO = os.environ.get("PEER_SCENARIO", "hello")


def first_text() -> str:
    return {"hello": "Hello, world!", "buttons": "10,000 buttons", "spin": "spinning"}.get(SCENARIO, "ready")


class Stamps:
    """The change log the harness reads."""

    def __init__(self):
        path = os.environ.get("PEER_LOG")
        self._file = open(path, "a", buffering=1) if path else None
        self.clicks = 0

    def stamp(self) -> None:
        if self._file is not None:
            self._file.write(f"{time.monotonic():.6f}\n")

"""The counter example driven through the pytest plugin (vorn.testing), as its users would."""

import sys

from support import ROOT

sys.path.insert(0, str(ROOT / "examples" / "counter"))
from main import main  # noqa: E402


def test_counter_counts_taps(vorn_app, tmp_path):
    app = vorn_app(main)
    assert app.find_by_text("0").count == 1
    assert app.find_by_text("1").count == 0
    app.tap("Add one")
    app.tap("Add one")
    assert app.find_by_text("2").count == 1, app.log()
    assert app.page.controls[0].value == "2"
    png = app.screenshot("counter", tmp_path / "counter.png")
    assert png[:8] == b"\x89PNG\r\n\x1a\n"

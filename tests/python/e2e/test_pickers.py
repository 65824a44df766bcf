"""The date, date range and time pickers against the real client, driven with the pointer: the
chosen day, range and time reach Python through pick_date(), pick_date_range() and pick_time()
and the pickers' own properties; a cancelled time picker keeps its value."""

import asyncio
import datetime as dt

from support import decode_png

import vorn

# The date picker's fixed layout: a 120-high header, a 52-high month row, a 48-high row of
# weekday initials, then 48-pixel days from 12 pixels in.
HEADER, MONTH_ROW, WEEKDAYS, CELL, GRID_LEFT = 120, 52, 48, 48, 12


def dialog_bounds(png):
    """(left, top, right, bottom) of the light dialog on the darkened page."""
    width, height, rows = decode_png(png)
    light = lambda p: min(p[:3]) > 200  # noqa: E731
    middle = width // 2
    column = [y for y in range(height) if light(rows[y][middle])]
    assert column, "no dialog in the middle of the window"
    top, bottom = column[0], column[-1]
    row = [x for x in range(width) if light(rows[bottom - 8][x])]
    return row[0], top, row[-1], bottom


def day_centre(bounds, row, col):
    left, top = bounds[0], bounds[1]
    return (left + GRID_LEFT + CELL * col + CELL / 2, top + HEADER + MONTH_ROW + WEEKDAYS + CELL * row + CELL / 2)


def confirm_centre(bounds):
    # OK (or Save) is the last button, 12 from the right edge, in the 64-high row at the bottom.
    return bounds[2] - 12 - 28, bounds[3] - 32


def opened(app, picker_type):
    """Waits until a picker of the type is open and its dialog has settled; gives its bounds."""
    for _ in range(100):
        if any(isinstance(d, picker_type) and d.open for d in app.page.dialogs):
            break
        app.run(asyncio.sleep(0.05))
    app.settle()
    app.run(asyncio.sleep(0.4))
    return dialog_bounds(app.screenshot())


def test_pickers_report_to_python(vorn_app):
    def main(page):
        page.window.width = 640.0
        page.window.height = 760.0
        page.add(vorn.Text("Pickers"))

    app = vorn_app(main)
    page = app.page
    start = lambda coroutine: asyncio.run_coroutine_threadsafe(coroutine, app._loop)  # noqa: E731

    # A day: March 2026 starts on a Sunday, so the 17th is in the third row, third column.
    picked = start(vorn.pick_date(page, value=dt.date(2026, 3, 10), first_date=dt.date(2026, 1, 1)))
    bounds = opened(app, vorn.DatePicker)
    app.tap_at(*day_centre(bounds, 2, 2))
    app.tap_at(*confirm_centre(bounds))
    day = picked.result(20)
    assert day is not None, app.log()
    assert day.astimezone().date() == dt.date(2026, 3, 17) and day.astimezone().hour == 0

    # A range: the 10th to the 14th, written back as two date-times.
    picked = start(vorn.pick_date_range(page, start_value=dt.date(2026, 3, 2), end_value=dt.date(2026, 3, 3)))
    bounds = opened(app, vorn.DateRangePicker)
    app.tap_at(*day_centre(bounds, 1, 2))
    app.tap_at(*day_centre(bounds, 1, 6))
    app.tap_at(*confirm_centre(bounds))
    first, last = picked.result(20)
    assert (first.astimezone().date(), last.astimezone().date()) == (dt.date(2026, 3, 10), dt.date(2026, 3, 14))

    # A time confirmed as shown.
    picked = start(vorn.pick_time(page, value=dt.time(9, 5), hour_format="h24"))
    bounds = opened(app, vorn.TimePicker)
    app.tap_at(*confirm_centre(bounds))
    assert picked.result(20) == dt.time(9, 5)

    # A cancelled time picker (a click on the barrier) keeps its value and reports the cancel.
    dismissed = []
    picker = vorn.TimePicker(value=dt.time(18, 30), on_dismiss=lambda e: dismissed.append(e.data))
    app.call(page.open, picker)
    opened(app, vorn.TimePicker)
    app.tap_at(5, 5)
    for _ in range(100):
        if dismissed:
            break
        app.run(asyncio.sleep(0.05))
    assert dismissed == [True], app.log()
    assert picker.open is False and picker.value == dt.time(18, 30)

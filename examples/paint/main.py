"""Paint with the mouse: drag on the canvas to draw, pick a color, fold the strokes into the
canvas's bitmap now and then so that painting stays cheap, and clear."""

import vorn
from vorn import canvas as cv


def main(page: vorn.Page):
    page.title = "Paint"
    board = vorn.Canvas(shapes=[cv.Color("white")], expand=True)
    state = {"last": None, "color": "black"}

    def start(e: vorn.DragStartEvent):
        state["last"] = e.local_position
        board.shapes.append(cv.Circle(e.local_position.x, e.local_position.y, 1.5,
                                      paint=cv.Paint(color=state["color"])))

    def draw(e: vorn.DragUpdateEvent):
        a, b = state["last"], e.local_position
        state["last"] = b
        board.shapes.append(cv.Line(a.x, a.y, b.x, b.y, paint=cv.Paint(
            color=state["color"], stroke_width=3, stroke_cap=cv.StrokeCap.ROUND)))

    async def end(e: vorn.Event):
        # Fold the finished stroke into the bitmap and drop its shapes.
        await board.capture()
        board.shapes.clear()

    async def clear(e: vorn.Event):
        await board.clear_capture()
        board.shapes[:] = [cv.Color("white")]

    def pick(color):
        def chosen(e: vorn.Event):
            state["color"] = color
        return chosen

    swatches = [vorn.Container(width=28, height=28, bgcolor=c, border_radius=14, on_click=pick(c))
                for c in ("black", "red", "green", "blue", "orange")]
    page.add(
        vorn.Row([*swatches, vorn.TextButton("Clear", on_click=clear)], spacing=8),
        vorn.GestureDetector(board, on_pan_start=start, on_pan_update=draw, on_pan_end=end,
                             drag_interval=8, mouse_cursor=vorn.MouseCursor.PRECISE, expand=True),
    )


if __name__ == "__main__":
    vorn.app(main)

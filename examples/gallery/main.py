"""A tour of the client's controls, one section per family. Each control family gets its section
here once the client draws it."""

import vorn


def section(title: str, *controls: vorn.Control) -> vorn.Control:
    return vorn.Container(
        vorn.Column([vorn.Text(title, size=18, weight="bold"), *controls], spacing=8),
        padding=12,
        border_radius=8,
        bgcolor="surfaceContainerHighest",
    )


def layout_section() -> vorn.Control:
    swatches = [vorn.Container(width=48, height=48, bgcolor=color, border_radius=6)
                for color in ("red", "green", "blue", "amber")]
    return section(
        "Layout",
        vorn.Row(swatches, spacing=8),
        vorn.Stack([
            vorn.Container(width=160, height=60, bgcolor="blueGrey100"),
            vorn.Text("on top", left=10, top=20),
        ]),
    )


def text_section() -> vorn.Control:
    return section(
        "Text",
        vorn.Text("Plain text"),
        vorn.Text("Large and italic", size=24, italic=True),
        vorn.Text("Colored", color="primary", weight="w600"),
    )


def buttons_section(status: vorn.Text) -> vorn.Control:
    def pressed(e: vorn.Event):
        status.value = f"Pressed: {e.control.content}"

    kinds = [vorn.Button, vorn.FilledButton, vorn.FilledTonalButton, vorn.OutlinedButton, vorn.TextButton]
    buttons = [kind(kind.type_name, on_click=pressed) for kind in kinds]
    return section("Buttons", vorn.Row(buttons, spacing=8, wrap=True), status)


def counter_section() -> vorn.Control:
    count = vorn.Text("0", size=32)

    def step(delta: int):
        def handler(e: vorn.Event):
            count.value = str(int(count.value) + delta)
        return handler

    return section("Counter", vorn.Row([
        vorn.FilledTonalButton("-1", on_click=step(-1)),
        count,
        vorn.FilledTonalButton("+1", on_click=step(1)),
    ], vertical_alignment="center"))


def main(page: vorn.Page):
    page.title = "Vorn gallery"
    page.theme_mode = "light"
    status = vorn.Text("Nothing pressed yet")
    page.views[0].scroll = "auto"
    page.add(
        vorn.Text("Vorn gallery", size=28, weight="bold"),
        layout_section(),
        text_section(),
        buttons_section(status),
        counter_section(),
    )


if __name__ == "__main__":
    vorn.app(main)

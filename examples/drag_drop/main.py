"""Drag and drop: sort colored cards into the box of their color; a card dropped on a box of
another color is refused. Swipe a sorted card away to put it back."""

import vorn


def main(page: vorn.Page):
    page.title = "Drag and drop"
    colors = ("red", "green", "blue")
    pile = vorn.Row(spacing=12)
    status = vorn.Text("Drag a card onto the box of its color")

    def card(color: str) -> vorn.Draggable:
        face = vorn.Container(vorn.Text(color, color="white"), width=80, height=50, bgcolor=color,
                              border_radius=8, alignment=vorn.Alignment.CENTER)
        return vorn.Draggable(face, group=color,
                              content_when_dragging=vorn.Container(width=80, height=50, border_radius=8,
                                                                   bgcolor="outlineVariant"))

    def box(color: str) -> vorn.DragTarget:
        sorted_cards = vorn.Column(spacing=4)

        def accepted(e: vorn.DragTargetEvent):
            dragged = e.src
            if dragged in pile.controls:
                pile.controls.remove(dragged)

            def put_back(_):
                sorted_cards.controls.remove(item)
                pile.controls.append(card(color))
                status.value = f"{color} card back on the pile"

            item = vorn.Dismissible(vorn.Container(width=100, height=30, bgcolor=color, border_radius=6),
                                    background=vorn.Container(bgcolor="errorContainer"), on_dismiss=put_back)
            sorted_cards.controls.append(item)
            status.value = f"Sorted a {color} card"

        def will_accept(e: vorn.Event):
            if not e.data["accept"]:
                status.value = f"That card does not go into the {color} box"

        frame = vorn.Container(vorn.Column([vorn.Text(f"{color} box"), sorted_cards]), width=130, height=220,
                               padding=8, border=vorn.Border.all(2, color), border_radius=8)
        return vorn.DragTarget(frame, group=color, on_accept=accepted, on_will_accept=will_accept)

    pile.controls.extend(card(c) for c in colors * 2)
    page.add(status, pile, vorn.Row([box(c) for c in colors], spacing=16))


if __name__ == "__main__":
    vorn.app(main)

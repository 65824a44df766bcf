"""A text and a button that counts clicks."""

import vorn


def main(page: vorn.Page):
    page.title = "Counter"
    count = vorn.Text("0", size=40)

    def clicked(e: vorn.Event):
        count.value = str(int(count.value) + 1)

    page.add(count, vorn.Button("Add one", on_click=clicked))


if __name__ == "__main__":
    vorn.app(main)

"""Search as you type: the search bar's "change" filters a list of fruit into the suggestions of
its view; choosing one closes the view with that text. An autocomplete field does the same with
suggestions the client filters itself."""

import vorn

FRUIT = ["Apple", "Apricot", "Banana", "Blackberry", "Cherry", "Grape", "Lemon", "Mango", "Orange",
         "Peach", "Pear", "Pineapple", "Plum", "Strawberry"]


def main(page: vorn.Page):
    page.title = "Search"
    page.theme_mode = "light"
    chosen = vorn.Text("Nothing chosen")

    bar = vorn.SearchBar(bar_hint_text="Search fruit", view_hint_text="Type to filter",
                         capitalization="words")

    def tile(name: str) -> vorn.Control:
        async def pick(e):
            chosen.value = f"Search bar: {name}"
            await bar.close_view(name)

        return vorn.ListTile(name, on_click=pick)

    def show(text: str):
        bar.controls = [tile(name) for name in FRUIT if text.lower() in name.lower()]

    async def open_view(e):
        show(bar.value)
        await bar.open_view()

    bar.on_tap = open_view
    bar.on_change = lambda e: show(e.data)
    bar.on_submit = lambda e: setattr(chosen, "value", f"Searched for {bar.value!r}")

    complete = vorn.AutoComplete(
        suggestions=[vorn.AutoCompleteSuggestion(key=name.lower(), value=name) for name in FRUIT],
        on_select=lambda e: setattr(chosen, "value", f"Autocomplete: {e.data['selection']['value']}"))

    page.add(bar, complete, chosen)


if __name__ == "__main__":
    vorn.app(main)

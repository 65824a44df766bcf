"""Two views and the route that picks them: a button pushes the settings view, and the back
button (or Alt+Left, Escape, the mouse's back button) pops it."""

import vorn


def main(page: vorn.Page):
    page.title = "Routes"

    def home() -> vorn.View:
        return vorn.View(
            route="/",
            appbar=vorn.AppBar("Home"),
            controls=[vorn.Text("The home view"),
                      vorn.Button("Open settings", on_click=lambda e: page.go("/settings"))])

    def settings() -> vorn.View:
        return vorn.View(
            route="/settings",
            appbar=vorn.AppBar("Settings"),
            controls=[vorn.Text("The settings view"), vorn.Switch(label="Dark mode")])

    def route_changed(e: vorn.RouteChangeEvent):
        # The views are a function of the route: home at the bottom, the route's own view on top.
        views = [home()]
        if e.route == "/settings":
            views.append(settings())
        page.views = views

    def view_popped(e: vorn.ViewPopEvent):
        # The client never pops by itself: going to the view below is the app's choice.
        page.views = page.views[:-1]
        page.go(page.views[-1].route)

    page.on_route_change = route_changed
    page.on_view_pop = view_popped
    page.views = [home()]


if __name__ == "__main__":
    vorn.app(main)

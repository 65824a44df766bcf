"""A tour of the client's controls, one section per family. Each control family gets its section
here once the client draws it."""

import datetime
from pathlib import Path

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


def decoration_section() -> vorn.Control:
    """Everything the box painter draws, one swatch each, and a responsive row of cards."""

    def swatch(label: str, **decoration) -> vorn.Control:
        return vorn.Column([vorn.Container(width=96, height=64, **decoration), vorn.Text(label, size=12)],
                           spacing=4, horizontal_alignment="center")

    swatches = [
        swatch("linear", gradient=vorn.LinearGradient(colors=["#90caf9", "#0d47a1"], begin=vorn.Alignment(-1, -1),
                                                      end=vorn.Alignment(1, 1))),
        swatch("radial", gradient=vorn.RadialGradient(colors=["#fff59d", "#f57f17"], radius=0.7)),
        swatch("sweep", gradient=vorn.SweepGradient(colors=["red", "yellow", "green", "blue", "red"],
                                                    end_angle=6.2832), shape="circle"),
        swatch("four sides", bgcolor="white", border=vorn.Border(
            top=vorn.BorderSide(4, "red"), right=vorn.BorderSide(4, "green"),
            bottom=vorn.BorderSide(4, "blue"), left=vorn.BorderSide(4, "amber"))),
        swatch("four radii", bgcolor="teal", border_radius=vorn.BorderRadius(0, 12, 24, 36)),
        swatch("hard shadow", bgcolor="white", border=vorn.Border.all(1, "black"),
               shadow=vorn.BoxShadow(color="black", offset=(6, 6))),
        swatch("soft shadows", bgcolor="white", border_radius=12, shadow=[
            vorn.BoxShadow(color="#33000000", blur_radius=16, offset=(0, 6)),
            vorn.BoxShadow(color="#1f6750a4", blur_radius=4, spread_radius=2)]),
        swatch("foreground", bgcolor="indigo", foreground_decoration=vorn.BoxDecoration(
            gradient=vorn.LinearGradient(colors=["#00ffffff", "#ccffffff"], begin=vorn.Alignment(0, -1),
                                         end=vorn.Alignment(0, 1)))),
        swatch("ink", bgcolor="surfaceContainerHigh", border_radius=12, ink=True, on_click=lambda e: None),
    ]
    # Frosted glass: a translucent box over a busy background blurs what lies behind it.
    glass = vorn.Stack([
        vorn.Container(width=200, height=80, gradient=vorn.SweepGradient(
            colors=["red", "yellow", "green", "blue", "red"], end_angle=6.2832)),
        vorn.Container(vorn.Text("blur"), left=40, top=16, width=120, height=48, alignment=vorn.Alignment(0, 0),
                       blur=vorn.Blur(8), bgcolor="#66ffffff", border_radius=12),
    ])
    swatches.append(vorn.Column([glass, vorn.Text("blur", size=12)], spacing=4, horizontal_alignment="center"))
    cards = [vorn.Container(vorn.Text(f"col {i + 1}"), padding=12, border_radius=8, bgcolor="primaryContainer",
                            col={"xs": 12, "sm": 6, "md": 4, "lg": 3}) for i in range(8)]
    return section("Decoration", vorn.Row(swatches, wrap=True, spacing=16, run_spacing=16),
                   vorn.ResponsiveRow(cards, spacing=8, run_spacing=8))


def text_section() -> vorn.Control:
    return section(
        "Text",
        vorn.Text("Plain text"),
        vorn.Text("Large and italic", size=24, italic=True),
        vorn.Text("Colored", color="primary", weight="w600"),
        vorn.Text("Rich text with ", spans=[
            vorn.TextSpan("a bold part", style=vorn.TextStyle(weight="bold")),
            vorn.TextSpan(", a link", style=vorn.TextStyle(color="primary"), url="https://example.com"),
            vorn.TextSpan(" and a span that reports taps", style=vorn.TextStyle(italic=True),
                          on_click=lambda e: print("span tapped")),
        ]),
        vorn.Text("Selectable text: drag over me", selectable=True,
                  on_selection_change=lambda e: print("selected", e.data)),
        vorn.SelectionArea(vorn.Column([vorn.Text("Inside a selection area,"), vorn.Text("every text selects.")]),
                           on_change=lambda e: print("area selection", e.data)),
    )


def _png(width: int, height: int, rgb: tuple) -> bytes:
    """A one-color PNG, made here so the gallery needs no image files."""
    import struct
    import zlib

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
        '<circle cx="24" cy="24" r="20" fill="#6750a4"/><path d="M14 25l7 7 13-15" stroke="white" '
        'stroke-width="4" fill="none"/></svg>')


def images_row() -> vorn.Control:
    """Images from each kind of source: bytes, a file, SVG markup, and an address that fails."""
    import tempfile
    path = tempfile.NamedTemporaryFile(suffix=".png", delete=False)
    path.write(_png(64, 32, (0, 150, 136)))
    path.close()
    return vorn.Row([
        vorn.Image(_png(48, 48, (255, 152, 0)), border_radius=8, semantics_label="Orange square"),
        vorn.Image(path.name, width=96, height=48, fit="fill"),
        vorn.Image(_SVG, width=48, height=48),
        vorn.Image(_SVG, width=48, height=48, color="error"),
        vorn.Image("http://127.0.0.1:9/offline.png", width=96, height=48,
                   error_content=vorn.Container(vorn.Text("offline", size=12), bgcolor="errorContainer",
                                                alignment=vorn.Alignment(0, 0)),
                   fade_in_animation=300),
    ], spacing=12)


def display_section() -> vorn.Control:
    return section(
        "Display",
        vorn.Row([vorn.Icon(vorn.Icons.STAR, color="amber"), vorn.Icon(vorn.Icons.FAVORITE, color="red", size=32),
                  vorn.Icon(vorn.CupertinoIcons.ALARM, color="primary"),
                  vorn.Icon(vorn.Icons.CLOUD, color="blue", shadows=vorn.BoxShadow(color="black26", offset=(2, 2)),
                            semantics_label="Cloud")], spacing=12),
        vorn.Divider(),
        images_row(),
        vorn.Row([
            vorn.CircleAvatar("AB"),
            vorn.CircleAvatar(vorn.Icon(vorn.Icons.PERSON), bgcolor="tertiaryContainer", color="onTertiaryContainer"),
            vorn.CircleAvatar("CD", radius=28, foreground_image_src=_png(8, 8, (33, 150, 243))),
            vorn.CircleAvatar("EF", foreground_image_src="http://127.0.0.1:9/face.png"),
        ], spacing=12),
        vorn.Row([
            vorn.Card(vorn.Container(vorn.Text("Elevated"), padding=16)),
            vorn.Card(vorn.Container(vorn.Text("Filled"), padding=16), variant="filled"),
            vorn.Card(vorn.Container(vorn.Text("Outlined"), padding=16), variant="outlined"),
            vorn.Card(vorn.Container(vorn.Text("Tinted, 6"), padding=16), bgcolor="surface", elevation=6),
        ], spacing=8),
        vorn.ProgressBar(0.4, semantics_label="Download"),
        vorn.ProgressBar(),
        vorn.Row([vorn.ProgressRing(0.7), vorn.ProgressRing(), vorn.CupertinoActivityIndicator(),
                  vorn.CupertinoActivityIndicator(progress=0.5)], spacing=16),
        vorn.Row([vorn.Text("left"), vorn.VerticalDivider(), vorn.Text("right")], height=40),
        vorn.SafeArea(vorn.Placeholder(fallback_height=60), minimum_padding=8),
        vorn.Semantics(vorn.Icon(vorn.Icons.SAVE), label="Save", hint="stores the file", button=True,
                       on_click=lambda e: print("save from a screen reader")),
        vorn.MergeSemantics(vorn.Row([vorn.CircleAvatar("AL"), vorn.Text("Alice"), vorn.Text("online")], spacing=8)),
        effects_row(),
    )


def effects_row() -> vorn.Control:
    """A mask, a shimmer, a switcher and a click that reaches two boxes."""
    count = vorn.Text("0", size=28)
    switcher = vorn.AnimatedSwitcher(count, transition="scale", duration=300, reverse_duration=300)
    heard = vorn.Text("Click the stack")

    def bump(e: vorn.Event):
        count.value = str(int(count.value) + 1)

    skeleton = vorn.Column([vorn.Container(width=160, height=14, bgcolor="grey300", border_radius=4),
                            vorn.Container(width=100, height=14, bgcolor="grey300", border_radius=4)], spacing=6)
    return vorn.Row([
        vorn.ShaderMask(vorn.Text("Fading out to the right", size=18),
                        shader=vorn.LinearGradient(colors=["black", "#00000000"]), blend_mode="dstIn"),
        vorn.Shimmer(skeleton, base_color="grey300", highlight_color="grey100"),
        vorn.Row([switcher, vorn.IconButton(vorn.Icons.ADD, on_click=bump)]),
        vorn.Stack([
            vorn.Container(width=120, height=48, bgcolor="amber100",
                           on_click=lambda e: setattr(heard, "value", "The box behind heard it too")),
            vorn.TransparentPointer(vorn.Container(vorn.Text("Click"), width=120, height=48,
                                                   on_click=lambda e: print("the front box heard it"))),
        ]),
        heard,
    ], spacing=24, wrap=True, vertical_alignment="center")


def buttons_section(status: vorn.Text) -> vorn.Control:
    def pressed(e: vorn.Event):
        label = e.control.content or e.control.label or e.control.type_name
        status.value = f"Pressed: {label}"

    def chosen(e: vorn.Event):
        status.value = f"{e.control.type_name} {e.name}: {e.data}"

    kinds = [vorn.Button, vorn.FilledButton, vorn.FilledTonalButton, vorn.OutlinedButton, vorn.TextButton]
    buttons = [kind(kind.type_name, on_click=pressed) for kind in kinds]
    icon_kinds = [vorn.IconButton, vorn.FilledIconButton, vorn.FilledTonalIconButton, vorn.OutlinedIconButton]
    icons = [kind("favorite_border", selected_icon="favorite", selected=False, tooltip=kind.type_name,
                  on_click=lambda e: setattr(e.control, "selected", not e.control.selected))
             for kind in icon_kinds]
    return section(
        "Buttons",
        vorn.Row(buttons, spacing=8, wrap=True),
        vorn.Row(icons + [vorn.IconButton("add", disabled=True)], spacing=8),
        vorn.Row([
            vorn.FloatingActionButton(icon="add", on_click=pressed),
            vorn.FloatingActionButton(icon="edit", mini=True, on_click=pressed),
            vorn.FloatingActionButton("Compose", icon="edit", on_click=pressed),
        ], spacing=12, vertical_alignment="center"),
        vorn.Row([
            vorn.CupertinoButton("Plain", on_click=pressed),
            vorn.CupertinoFilledButton("Filled", on_click=pressed),
            vorn.CupertinoTintedButton("Tinted", size="medium", on_click=pressed),
        ], spacing=8),
        vorn.Row([
            vorn.Chip("Assist", leading=vorn.Icon("event"), on_click=pressed),
            vorn.Chip("Filter", on_select=chosen),
            vorn.Chip("Input", on_delete=chosen),
            vorn.Chip("Plain"),
        ], spacing=8, wrap=True),
        vorn.SegmentedButton([vorn.Segment("day", label="Day"), vorn.Segment("week", label="Week"),
                              vorn.Segment("month", label="Month", icon="calendar_month")],
                             selected=["week"], on_change=chosen),
        vorn.SegmentedButton([vorn.Segment(size, label=size.upper()) for size in ("s", "m", "l", "xl")],
                             selected=["m", "l"], allow_multiple_selection=True, on_change=chosen),
        status,
    )


def toggles_section() -> vorn.Control:
    status = vorn.Text("Change something")

    def changed(e: vorn.Event):
        status.value = f"{e.control.type_name} changed to {e.data!r}"

    return section(
        "Toggles",
        vorn.Row([
            vorn.Column([
                vorn.Checkbox("Two-state", on_change=changed),
                vorn.Checkbox("Tristate", tristate=True, on_change=changed),
                vorn.Checkbox("Error look", error=True, value=True),
                vorn.Checkbox("Disabled", value=True, disabled=True),
                vorn.CupertinoCheckbox("iOS-style", value=True, on_change=changed),
            ], tight=True),
            vorn.RadioGroup(vorn.Column([
                vorn.Radio("Tea", value="tea"),
                vorn.Radio("Coffee", value="coffee"),
                vorn.Radio("Water (toggleable)", value="water", toggleable=True),
                vorn.CupertinoRadio("iOS-style", value="ios"),
            ], tight=True), value="tea", on_change=changed),
            vorn.Column([
                vorn.Switch("Wi-Fi", value=True, on_change=changed),
                vorn.Switch("With icons", thumb_icon={"selected": "check", "default": "close"}, on_change=changed),
                vorn.CupertinoSwitch("iOS-style", value=True, on_change=changed),
            ], tight=True),
        ], spacing=24, vertical_alignment="start", wrap=True),
        vorn.Slider(0.3, label="Volume {value}", round=1, on_change=changed),
        vorn.Slider(40, min=0, max=100, divisions=10, label="{value}", secondary_track_value=70,
                    on_change_end=changed),
        vorn.CupertinoSlider(0.6, on_change_end=changed),
        vorn.RangeSlider((20, 60), min=0, max=100, divisions=20, label="{value}",
                         on_change_end=lambda e: setattr(status, "value", f"Range {e.control.values}")),
        status,
    )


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


def services_section(page: vorn.Page) -> vorn.Control:
    """The desktop services: each button calls one and shows its answer."""
    answer = vorn.Text("Press a button to call a service")
    note = vorn.TextField(value="Hello from the gallery", label="Text to copy or store")

    def call(label: str, action):
        async def handler(e: vorn.Event):
            try:
                answer.value = f"{label}: {await action()}"
            except vorn.InvokeError as error:
                answer.value = f"{label} failed: {error}"
        return vorn.OutlinedButton(label, on_click=handler)

    async def copy():
        await page.clipboard.set(note.value)
        return "copied"

    async def store():
        return await page.shared_preferences.set("gallery.note", note.value)

    async def pick():
        files = await page.service(vorn.FilePicker).pick_files(allow_multiple=True)
        return ", ".join(f"{f.name} ({f.size} bytes)" for f in files) or "nothing picked"

    return section("Services", note, vorn.Row([
        call("Copy", copy),
        call("Paste", page.clipboard.get),
        call("Store", store),
        call("Read back", lambda: page.shared_preferences.get("gallery.note")),
        call("Cache folder", page.storage_paths.get_application_cache_directory),
        call("Battery", lambda: page.service(vorn.Battery).get_battery_level()),
        call("Network", lambda: page.service(vorn.Connectivity).get_connectivity()),
        call("Pick files", pick),
        call("Open website", lambda: page.url_launcher.launch_url("https://www.debian.org")),
    ], spacing=8, wrap=True), answer)


def window_section(page: vorn.Page) -> vorn.Control:
    """The desktop window: move, resize, retitle and centre it; its reported events show below."""
    window = page.window
    seen = vorn.Text("Window events show here")
    window.on_event = lambda e: setattr(seen, "value", f"Window event: {e.type}")

    def change(**values):
        def handler(e: vorn.Event):
            for name, value in values.items():
                setattr(window, name, value)
        return handler

    def retitle(e: vorn.Event):
        page.title = "Vorn gallery" if page.title != "Vorn gallery" else "Vorn gallery (retitled)"

    async def center(e: vorn.Event):
        await window.center()

    return section("Window", vorn.Row([
        vorn.OutlinedButton("Move to 40, 40", on_click=change(left=40, top=40)),
        vorn.OutlinedButton("Resize to 900 x 700", on_click=change(width=900, height=700)),
        vorn.OutlinedButton("Resize to 1200 x 800", on_click=change(width=1200, height=800)),
        vorn.OutlinedButton("Center", on_click=center),
        vorn.OutlinedButton("Retitle", on_click=retitle),
        vorn.OutlinedButton("Always on top", on_click=lambda e: setattr(
            window, "always_on_top", not window.always_on_top)),
    ], spacing=8, wrap=True), seen)


def lists_section() -> vorn.Control:
    """Lists: a long virtual list with dividers, a grid, and a list reordered by dragging."""
    rows = vorn.ListView([vorn.Text(f"Row {i + 1} of 10,000") for i in range(10_000)], height=180,
                         spacing=6, divider_thickness=1, scroll="always")
    swatches = ["red", "pink", "purple", "indigo", "blue", "cyan", "teal", "green", "lime", "amber",
                "orange", "brown"]
    grid = vorn.GridView([vorn.Container(vorn.Text(name, color="white"), bgcolor=name, border_radius=6, padding=6)
                          for name in swatches], height=180, max_extent=110, child_aspect_ratio=1.6,
                         spacing=6, run_spacing=6)
    order = vorn.Text("Drag the handles to reorder (or Tab to one and press Ctrl+Up or Ctrl+Down)")
    tasks = vorn.ReorderableListView(
        [vorn.Container(vorn.Text(task), padding=10) for task in ("Write", "Test", "Review", "Land")],
        height=200, header=vorn.Text("Today", weight="bold"))

    def reordered(e: vorn.ReorderEvent):
        tasks.move(e.old_index, e.new_index)
        order.value = "Order: " + ", ".join(c.content.value for c in tasks.controls)

    tasks.on_reorder = reordered

    async def to_end(e: vorn.Event):
        await rows.scroll_to(offset=-1, duration=600)

    async def to_start(e: vorn.Event):
        await rows.scroll_to(offset=0, duration=600)

    return section(
        "Lists",
        vorn.Row([vorn.OutlinedButton("To the end", on_click=to_end),
                  vorn.OutlinedButton("To the start", on_click=to_start)], spacing=8),
        rows,
        grid,
        tasks,
        order,
    )


def menus_section() -> vorn.Control:
    """Menus and pickers: list tiles, tabs, menus, dropdowns and the iOS-style pickers."""
    status = vorn.Text("Pick something")

    def said(text):
        return lambda e: setattr(status, "value", text)

    # The chosen option of a dropdown is in the "selected" state of its style.
    chosen = vorn.ButtonStyle(bgcolor={vorn.ControlState.SELECTED: "primaryContainer"})
    return section(
        "Menus and pickers",
        vorn.ListTile("Wi-Fi", subtitle="A tap toggles the switch", leading=vorn.Icons.WIFI,
                      trailing=vorn.Switch(value=True), toggle_inputs=True),
        vorn.ListTile("Selected", subtitle="Second line", leading=vorn.Icons.STAR, selected=True,
                      on_click=said("Selected tile clicked")),
        vorn.ListTile("Three lines", subtitle="A longer subtitle that takes\ntwo lines of its own",
                      is_three_line=True, trailing=vorn.Checkbox(), toggle_inputs=True),
        vorn.CupertinoListTile("iOS-style", subtitle="notched", additional_info="Info", notched=True,
                               leading=vorn.Icons.SETTINGS, on_click=said("iOS-style tile clicked")),
        vorn.Tabs(vorn.Column([
            vorn.TabBar([vorn.Tab("Flights", icon=vorn.Icons.FLIGHT), vorn.Tab("Trips", icon=vorn.Icons.LUGGAGE),
                         vorn.Tab("Explore", icon=vorn.Icons.EXPLORE)], scrollable=False),
            vorn.TabBarView([vorn.Container(vorn.Text(name), alignment=vorn.Alignment.CENTER, bgcolor=color)
                             for name, color in (("Flights", "blue50"), ("Trips", "green50"), ("Explore", "amber50"))],
                            height=120),
        ], spacing=0), length=3, on_change=lambda e: setattr(status, "value", f"Tab {e.data}")),
        vorn.Tabs(vorn.TabBar([vorn.Tab(f"Tab {i}") for i in range(12)], secondary=True), length=12,
                  selected_index=-1),
        vorn.Row([
            vorn.PopupMenuButton([
                vorn.PopupMenuItem("Copy", icon=vorn.Icons.COPY, on_click=said("Copy chosen")),
                vorn.PopupMenuItem("Paste", icon=vorn.Icons.CONTENT_PASTE, on_click=said("Paste chosen")),
                vorn.PopupMenuItem(),
                vorn.PopupMenuItem("Word wrap", checked=True,
                                   on_click=lambda e: setattr(e.control, "checked", e.data)),
            ], tooltip="More",
               popup_animation_style=vorn.AnimationStyle(duration=220, reverse_duration=120,
                                                         curve=vorn.AnimationCurve.EASE_OUT_BACK,
                                                         reverse_curve=vorn.AnimationCurve.EASE_IN)),
            vorn.ContextMenu(
                vorn.Container(vorn.Text("Right-click me"), padding=16, bgcolor="blueGrey50", border_radius=8),
                secondary_items=[vorn.PopupMenuItem("Rename", on_click=said("Rename chosen")),
                                 vorn.PopupMenuItem("Delete", icon=vorn.Icons.DELETE, on_click=said("Delete chosen"))]),
        ], spacing=16),
        menu_bar(said),
        vorn.Row([
            vorn.Dropdown([vorn.DropdownOption(key, text=text, leading_icon=vorn.Icons.CIRCLE if key == "red" else None,
                                               style=chosen)
                           for key, text in (("red", "Red"), ("green", "Green"), ("blue", "Blue"))],
                          label="Color", value="green", on_select=lambda e: setattr(status, "value", f"Color {e.data}")),
            vorn.Dropdown([vorn.DropdownOption(text=name) for name in ("Apple", "Banana", "Cherry", "Mango")],
                          label="Fruit", editable=True, enable_filter=True, hint_text="Type to filter",
                          on_select=lambda e: setattr(status, "value", f"Fruit {e.data}")),
            vorn.DropdownM2([vorn.DropdownOption(str(n)) for n in (1, 2, 3)], value="1", width=120,
                            on_change=lambda e: setattr(status, "value", f"Number {e.data}")),
        ], spacing=16, wrap=True),
        vorn.Row([
            vorn.CupertinoSegmentedButton([vorn.Text("Day"), vorn.Text("Week"), vorn.Text("Month")], selected_index=0,
                                          on_change=lambda e: setattr(status, "value", f"Segment {e.data}")),
            vorn.CupertinoSlidingSegmentedButton([vorn.Text("Map"), vorn.Text("Transit"), vorn.Text("Satellite")],
                                                 on_change=lambda e: setattr(status, "value", f"Slide {e.data}")),
        ], spacing=16, wrap=True),
        vorn.Row([
            vorn.Container(vorn.CupertinoPicker([vorn.Text(f) for f in ("Apple", "Banana", "Cherry", "Mango")],
                                                selected_index=1, looping=True,
                                                on_change=lambda e: setattr(status, "value", f"Picker {e.data}")),
                           width=160, height=160),
            vorn.Container(vorn.CupertinoDatePicker(datetime.datetime(2026, 12, 15, 9, 30), date_picker_mode="date",
                                                    on_change=lambda e: setattr(status, "value", f"Date {e.data}")),
                           width=320, height=160),
            vorn.Container(vorn.CupertinoTimerPicker(90, on_change=lambda e: setattr(status, "value", f"{e.data} s")),
                           width=320, height=160),
        ], spacing=16, wrap=True),
        vorn.CupertinoContextMenu(
            vorn.Container(vorn.Text("Long-press or right-click me"), padding=16, bgcolor="amber100", border_radius=8),
            actions=[vorn.CupertinoContextMenuAction("Share", trailing_icon=vorn.CupertinoIcons.SHARE, default=True,
                                                     on_click=said("Share pressed")),
                     vorn.CupertinoContextMenuAction("Delete", destructive=True, on_click=said("Delete pressed"))]),
        status,
    )


def menu_bar(said) -> vorn.Control:
    """A menu bar with submenus and keyboard shortcuts (active while the window has the focus)."""
    return vorn.MenuBar([
        vorn.SubmenuButton("File", controls=[
            vorn.MenuItemButton("New", leading=vorn.Icon(vorn.Icons.ADD), shortcut="Ctrl+N", on_click=said("New")),
            vorn.MenuItemButton("Save", leading=vorn.Icon(vorn.Icons.SAVE), shortcut="Ctrl+S", on_click=said("Saved")),
            vorn.SubmenuButton("Export", menu_style={"side": {"color": "primary", "width": 1}, "min_size": {"width": 200, "height": 0}},
                               controls=[
                vorn.MenuItemButton("PDF", shortcut={"key": "E", "control": True, "shift": True},
                                    on_click=said("Exported as PDF")),
                vorn.MenuItemButton("Image", on_click=said("Exported as image")),
            ]),
        ]),
        vorn.SubmenuButton("Edit", style=vorn.ButtonStyle(bgcolor={vorn.ControlState.SELECTED: "secondaryContainer"}),
                           controls=[
            vorn.MenuItemButton("Undo", shortcut="Ctrl+Z", on_click=said("Undone")),
            vorn.MenuItemButton("Redo", shortcut="Ctrl+Shift+Z", on_click=said("Redone")),
        ]),
        vorn.MenuItemButton("Help", on_click=said("Help"),
                            style=vorn.ButtonStyle(overlay_color={vorn.ControlState.HOVERED: "primaryContainer"})),
    ])


def input_section() -> vorn.Control:
    """Text input: Material fields in their frames, the iOS-style field, autocomplete and search."""
    echo = vorn.Text("Type in a field")

    async def open_search(e: vorn.Event):
        await e.control.open_view()

    def typed(e: vorn.Event):
        echo.value = f"{e.control.label or 'Field'}: {len(e.data)} characters"

    return section(
        "Text input",
        vorn.TextField(label="Outlined", hint_text="Type here", helper="Helper text", on_change=typed),
        vorn.TextField(label="Filled", filled=True, border="underline", prefix_icon=vorn.Icons.SEARCH,
                       on_change=typed),
        vorn.TextField(label="Password", password=True, can_reveal_password=True, on_change=typed),
        vorn.TextField(label="Digits only", input_filter=vorn.InputFilter("^[0-9]*$"), max_length=6,
                       counter="{value_length}/{max_length}", on_change=typed),
        vorn.TextField(label="Price", prefix="$ ", suffix=" USD", keyboard_type="number", on_change=typed),
        vorn.TextField(label="Notes", multiline=True, min_lines=2, max_lines=4, align_label_with_hint=True,
                       on_change=typed),
        vorn.TextField(label="With an error", error="This field is required", value="x"),
        vorn.CupertinoTextField(placeholder_text="iOS-style", clear_button_visibility_mode="editing",
                                on_change=typed),
        vorn.AutoComplete(suggestions=[vorn.AutoCompleteSuggestion(value=v)
                                       for v in ("Apple", "Apricot", "Banana", "Cherry", "Pear")]),
        vorn.SearchBar(bar_hint_text="Search (tap, then type)", on_tap=open_search,
                       controls=[vorn.ListTile(f"Suggestion {n}") for n in range(1, 31)]),
        echo,
    )


def dialogs_section(page: vorn.Page) -> vorn.Control:
    """Dialogs and overlays: alerts, a question answered in one line, snack bars, a banner and
    the sheets."""
    status = vorn.Text("No answer yet")

    alert = vorn.AlertDialog(
        icon=vorn.Icons.DELETE, title="Delete the draft?", content=vorn.Text("It cannot be brought back."),
        on_dismiss=lambda e: setattr(status, "value", "Alert closed"))
    alert.actions = [vorn.TextButton("Cancel", on_click=lambda e: page.close(alert)),
                     vorn.TextButton("Delete", on_click=lambda e: page.close(alert))]
    ios_alert = vorn.CupertinoAlertDialog(
        title="Allow notifications?", content=vorn.Text("You can change this in Settings."),
        actions=[vorn.CupertinoDialogAction("Don't allow", on_click=lambda e: page.close(ios_alert)),
                 vorn.CupertinoDialogAction("Allow", default=True, on_click=lambda e: page.close(ios_alert))])
    snack = vorn.SnackBar("Draft saved", action="Undo", behavior="floating", width=360,
                          on_action=lambda e: setattr(status, "value", "Undone"))
    banner = vorn.Banner("You are offline: changes are kept on this computer.", leading=vorn.Icons.WIFI_OFF)
    banner.actions = [vorn.TextButton("Dismiss", on_click=lambda e: page.close(banner))]
    sheet = vorn.BottomSheet(vorn.Container(vorn.Text("A modal bottom sheet: drag it down or click outside."),
                                            padding=24),
                             show_drag_handle=True, draggable=True)
    action_sheet = vorn.CupertinoBottomSheet(vorn.CupertinoActionSheet(
        title="Photo", message="Where from?",
        actions=[vorn.CupertinoActionSheetAction("Camera", on_click=lambda e: page.close(action_sheet)),
                 vorn.CupertinoActionSheetAction("Library", on_click=lambda e: page.close(action_sheet))],
        cancel=vorn.CupertinoActionSheetAction("Cancel", default=True, on_click=lambda e: page.close(action_sheet))))

    async def ask(e):
        answer = await vorn.ask(page, "Keep the new layout?", actions=["Revert", "Keep"])
        status.value = f"Answer: {answer}"

    async def pick_date(e):
        day = await vorn.pick_date(page, value=datetime.date.today(), help_text="Pick a delivery day")
        status.value = f"Date: {day.astimezone().date() if day else 'cancelled'}"

    async def pick_range(e):
        picked = await vorn.pick_date_range(page, entry_mode="input")
        status.value = "Range: " + (" to ".join(str(d.astimezone().date()) for d in picked) if picked else "cancelled")

    # A picker kept on the page: it remembers its value, also when cancelled.
    alarm = vorn.TimePicker(value=datetime.time(7, 30), hour_format="h24",
                            on_change=lambda e: setattr(status, "value", f"Alarm at {e.data:%H:%M}"))

    def opener(label, dialog):
        return vorn.OutlinedButton(label, on_click=lambda e: page.open(dialog))

    return section(
        "Dialogs",
        vorn.Row([opener("Alert", alert), opener("iOS alert", ios_alert),
                  vorn.FilledButton("Ask", on_click=ask)], spacing=8),
        vorn.Row([opener("Snack bar", snack), opener("Banner", banner), opener("Bottom sheet", sheet),
                  opener("Action sheet", action_sheet)], spacing=8),
        vorn.Row([vorn.OutlinedButton("Date", on_click=pick_date), vorn.OutlinedButton("Date range", on_click=pick_range),
                  opener("Time", alarm)], spacing=8),
        status,
    )


def ios_pages(page: vorn.Page) -> vorn.Control:
    """Two views with iOS-style bars pushed over the gallery: between them the bar stays in place
    and carries its title (the back chevron or Alt+Left pops them again)."""

    def view(route: str, title: str, previous: str, *controls: vorn.Control) -> vorn.View:
        return vorn.View(route=route, appbar=vorn.CupertinoAppBar(title, previous_page_title=previous,
                                                                  automatic_background_visibility=False),
                         controls=list(controls))

    def push(e: vorn.Event):
        more = vorn.FilledButton("Deeper", on_click=lambda e: (page.views.append(
            view("/ios/more", "More", "Details", vorn.Text("The bar carried its title across"))), page.update()))
        page.views.append(view("/ios", "Details", "Gallery", vorn.Text("An iOS-style page"), more))
        page.update()

    def popped(e: vorn.ViewPopEvent):
        if len(page.views) > 1:
            page.views.pop()
            page.update()

    page.on_view_pop = popped
    return vorn.OutlinedButton("iOS-style pages", on_click=push)


def navigation_section(page: vorn.Page) -> vorn.Control:
    """Navigation: a pagelet framed like a view, with an app bar, a navigation bar that switches
    the content, a drawer opened from Python, a docked button in a notched bottom bar, a rail, and
    iOS-style pages pushed on top."""
    pages = ["Home", "Search", "Settings"]
    body = vorn.Text(pages[0], size=20)

    def switched(e: vorn.Event):
        body.value = pages[bar.selected_index]

    async def open_drawer(e: vorn.Event):
        await frame.show_drawer()

    bar = vorn.NavigationBar(
        [vorn.NavigationBarDestination(icon=vorn.Icons.HOME, label="Home"),
         vorn.NavigationBarDestination(icon=vorn.Icons.SEARCH, label="Search"),
         vorn.NavigationBarDestination(icon=vorn.Icons.SETTINGS, label="Settings")],
        on_change=switched)
    drawer = vorn.NavigationDrawer([
        vorn.Text("Mail", size=14),
        vorn.NavigationDrawerDestination(icon=vorn.Icons.INBOX, label="Inbox"),
        vorn.NavigationDrawerDestination(icon=vorn.Icons.SEND, label="Sent"),
    ])
    frame = vorn.Pagelet(
        vorn.Container(body, alignment=vorn.Alignment.CENTER),
        appbar=vorn.AppBar("Pagelet", toolbar_text_style=vorn.TextStyle(size=12, weight="bold"),
                           actions=[vorn.Text("3 new"), vorn.IconButton(vorn.Icons.MENU, on_click=open_drawer)]),
        navigation_bar=bar, drawer=drawer, width=380, height=420,
        floating_action_button=vorn.FloatingActionButton(icon=vorn.Icons.ADD))
    docked = vorn.Pagelet(
        vorn.Text("A notched bottom bar"), width=380, height=240,
        bottom_appbar=vorn.BottomAppBar(shape={"_type": "circular"}),
        floating_action_button=vorn.FloatingActionButton(icon=vorn.Icons.ADD),
        floating_action_button_location="centerDocked")
    rail = vorn.NavigationRail(
        [vorn.NavigationRailDestination(icon=vorn.Icons.FAVORITE, label="First"),
         vorn.NavigationRailDestination(icon=vorn.Icons.BOOKMARK, label="Second")],
        selected_index=0, height=240)
    return section("Navigation", vorn.Row([frame, docked, rail], vertical_alignment="start"), ios_pages(page))


def gestures_section() -> vorn.Control:
    """Gestures and canvas: a pad that reports taps and drags, a drawing, drag and drop, a
    dismissible row, a zoomable box and a keyboard listener."""
    from vorn import canvas as cv

    said = vorn.Text("Tap, double tap, long press or drag in the pad")

    def report(text):
        def handler(e):
            said.value = text(e)
        return handler

    pad = vorn.GestureDetector(
        vorn.Container(vorn.Text("pad"), width=200, height=90, bgcolor="primaryContainer", border_radius=8,
                       alignment=vorn.Alignment.CENTER),
        on_tap=report(lambda e: f"tap at {e.local_position.x:.0f}, {e.local_position.y:.0f}"),
        on_double_tap=report(lambda e: "double tap"),
        on_long_press_start=report(lambda e: "long press"),
        on_secondary_tap=report(lambda e: "right click"),
        on_pan_update=report(lambda e: f"drag by {e.local_delta.x:.0f}, {e.local_delta.y:.0f}"),
        on_scale_update=report(lambda e: f"scale {e.data['s']:.2f} (ctrl+wheel)"),
        drag_interval=30, mouse_cursor=vorn.MouseCursor.CLICK)
    drawing = vorn.Canvas(width=220, height=120, shapes=[
        cv.Rect(10, 10, 90, 60, border_radius=8, paint=cv.Paint(color="tertiaryContainer")),
        cv.Circle(150, 45, 30, paint=cv.Paint(color="primary", style=cv.PaintingStyle.STROKE, stroke_width=3,
                                              stroke_dash_pattern=[6, 4])),
        cv.Arc(120, 60, 60, 60, 0, 3.1416, use_center=True, paint=cv.Paint(color="secondary")),
        cv.Path([cv.Path.MoveTo(10, 110), cv.Path.QuadraticTo(60, 60, 110, 110), cv.Path.LineTo(110, 115)],
                paint=cv.Paint(color="error", style=cv.PaintingStyle.STROKE, stroke_width=2)),
        cv.Text(165, 100, "canvas", alignment=vorn.Alignment(0, 0), style=vorn.TextStyle(size=12)),
    ])
    dropped = vorn.Text("Drop the chip on the box")
    drag = vorn.Row([
        vorn.Draggable(vorn.Container(vorn.Text("Drag me"), padding=8, bgcolor="secondaryContainer",
                                      border_radius=8), group="chips"),
        vorn.DragTarget(vorn.Container(dropped, width=180, height=50, bgcolor="surfaceContainer",
                                       alignment=vorn.Alignment.CENTER, border_radius=8),
                        group="chips", on_accept=report(lambda e: "dropped!")),
    ], spacing=16)
    swipe = vorn.Dismissible(
        vorn.Container(vorn.Text("Swipe me away"), padding=12, bgcolor="surfaceContainerHigh", width=260),
        background=vorn.Container(bgcolor="errorContainer"),
        on_dismiss=report(lambda e: f"dismissed {e.data['direction']}"))
    viewer = vorn.InteractiveViewer(
        vorn.Container(vorn.Text("wheel to zoom, drag to pan"), bgcolor="secondaryContainer",
                       alignment=vorn.Alignment.CENTER),
        width=220, height=100, max_scale=4, boundary_margin=40)
    keys = vorn.KeyboardListener(
        vorn.Container(vorn.Text("Click here and press keys"), padding=8, bgcolor="surfaceContainer"),
        on_key_down=report(lambda e: f"key {e.data['key']}"))
    return section("Gestures and canvas", said, vorn.Row([pad, drawing], spacing=16, wrap=True), drag, swipe,
                   vorn.Row([viewer, keys], spacing=16, wrap=True))


def expansion_section() -> vorn.Control:
    """Expansion: a tile that opens to show more, and a list of panels."""
    state = vorn.Text("Closed")

    def changed(e: vorn.Event):
        state.value = "Open" if e.control.expanded else "Closed"

    panels = vorn.ExpansionPanelList(
        [vorn.ExpansionPanel(vorn.ListTile(f"Panel {i + 1}"), content=vorn.ListTile(f"What panel {i + 1} holds"),
                             can_tap_header=True)
         for i in range(3)])
    return section(
        "Expansion",
        vorn.ExpansionTile("Details", subtitle="Tap to open", leading=vorn.Icons.INFO,
                           controls=[vorn.ListTile("First detail"), vorn.ListTile("Second detail")],
                           on_change=changed),
        state,
        panels,
    )


def tables_markdown_section() -> vorn.Control:
    """Tables and Markdown: a table sorted by the app when a heading is tapped, and this project's
    README rendered with its code blocks highlighted."""
    fruits = [("Apples", 12, 1.20), ("Pears", 7, 0.90), ("Plums", 30, 0.40), ("Quinces", 3, 2.50)]
    chosen = vorn.Text("Nothing selected")
    table = vorn.DataTable(
        columns=[vorn.DataColumn("Fruit"), vorn.DataColumn("Stock", numeric=True, tooltip="Crates in the store"),
                 vorn.DataColumn("Price", numeric=True, tooltip="Price per kilogram")],
        show_checkbox_column=True, sort_column_index=0, sort_ascending=True)

    def selection(e: vorn.Event):
        names = [row.cells[0].content for row in table.rows if row.selected]
        chosen.value = "Selected: " + (", ".join(names) or "nothing")

    def fill():
        table.rows = [vorn.DataRow([vorn.DataCell(name), vorn.DataCell(str(stock)), vorn.DataCell(f"{price:.2f}")],
                                   on_select_change=selection)
                      for name, stock, price in fruits]

    def sort(e: vorn.Event):
        fruits.sort(key=lambda fruit: fruit[e.data["ci"]], reverse=not e.data["asc"])
        fill()

    for column in table.columns:
        column.on_sort = sort
    fill()

    readme = Path(__file__).resolve().parents[2] / "README.md"
    text = readme.read_text(encoding="utf-8") if readme.exists() else "# Vorn\n\nThe README is not next to this app."
    return section(
        "Tables and Markdown",
        table,
        chosen,
        vorn.Markdown(text, extension_set="gitHubFlavored", code_theme="atom-one-light", selectable=True,
                      auto_follow_links=True),
    )


def main(page: vorn.Page):
    page.title = "Vorn gallery"
    page.theme_mode = "light"
    status = vorn.Text("Nothing pressed yet")
    page.views[0].scroll = "auto"
    page.add(
        vorn.Text("Vorn gallery", size=28, weight="bold"),
        layout_section(),
        decoration_section(),
        text_section(),
        display_section(),
        buttons_section(status),
        toggles_section(),
        counter_section(),
        services_section(page),
        window_section(page),
        lists_section(),
        menus_section(),
        input_section(),
        dialogs_section(page),
        navigation_section(page),
        gestures_section(),
        expansion_section(),
        tables_markdown_section(),
    )


if __name__ == "__main__":
    vorn.app(main)

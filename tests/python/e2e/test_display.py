"""Display controls and wrappers in the real client: images from bytes, a file and SVG markup, a
card's surface and an avatar are drawn where Python put them, an image that cannot be loaded shows
its error content, a mask colors its content; a click goes through a TransparentPointer to what
lies behind it, and an AnimatedSwitcher shows the new content after a change."""

import asyncio
import struct
import zlib

from support import async_test, decode_png, launch

import vorn


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">'
       '<rect width="40" height="40" fill="#0000ff"/></svg>')


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


@async_test
async def test_images_card_and_avatar(tmp_path):
    path = tmp_path / "green.png"
    path.write_bytes(png(40, 40, (0, 255, 0)))

    def main(page):
        page.enable_screenshots = True
        page.views[0].padding = 0
        page.views[0].spacing = 0
        page.add(
            vorn.Row([
                vorn.Image(png(40, 40, (255, 0, 0))),
                vorn.Image(path),
                vorn.Image(SVG),
                vorn.Image("/no/such/file.png", width=40, height=40,
                           error_content=vorn.Container(bgcolor="#ff00ff", width=40, height=40)),
            ], spacing=0),
            vorn.Card(vorn.Container(width=100, height=40), bgcolor="#ffff00", margin=0,
                      shape=vorn.RoundedRectangleBorder(radius=0)),
            vorn.CircleAvatar("AB", bgcolor="#00ffff", radius=20),
            # The software renderer of these runs has no shaders: the masked content shows plain.
            vorn.ShaderMask(vorn.Container(width=100, height=40, bgcolor="#00ff00"),
                            shader=vorn.LinearGradient(colors=["#ff8000", "#ff8000"])),
        )

    running = await launch(main, tmp_path)
    try:
        session = await running.session()
        expected = [((20, 20), (255, 0, 0)), ((60, 20), (0, 255, 0)), ((100, 20), (0, 0, 255)),
                    ((140, 20), (255, 0, 255)), ((50, 60), (255, 255, 0)), ((20, 100), (0, 255, 255)),
                    ((50, 140), (0, 255, 0))]
        rows = None
        for _ in range(30):
            await asyncio.sleep(0.2)
            _, _, rows = decode_png(await session.page.take_screenshot(pixel_ratio=1.0))
            if all(near(rows[y][x][:3], rgb) for (x, y), rgb in expected):
                break
        for (x, y), rgb in expected:
            assert near(rows[y][x][:3], rgb), ((x, y), rows[y][x], rgb, running.log())
    finally:
        await running.stop()


def test_click_through_and_switch(vorn_app):
    clicks = []

    def main(page):
        shown = vorn.AnimatedSwitcher(vorn.Text("first"), duration=100, reverse_duration=100)

        def switch(e):
            shown.content = vorn.Text("second")

        page.add(
            vorn.Stack([
                vorn.Container(width=120, height=60, bgcolor="#ff0000", on_click=lambda e: clicks.append("behind")),
                vorn.TransparentPointer(vorn.Container(vorn.Text("Front"), width=120, height=60,
                                                       on_click=lambda e: clicks.append("front"))),
            ]),
            shown,
            vorn.Button("Switch", on_click=switch),
        )

    app = vorn_app(main)
    app.tap("Front")
    assert sorted(clicks) == ["behind", "front"], app.log()
    app.tap("Switch")
    assert app.find_by_text("second").count == 1, app.log()
    assert app.find_by_text("first").count == 0

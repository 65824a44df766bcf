"""The server against a fake client speaking the wire protocol."""

import asyncio
import logging
import socket

import pytest
from fake_client import FakeClient, async_test, find

import vorn


def counter_app(page):
    count = vorn.Text("0", key="count")

    def clicked(e):
        count.value = str(int(count.value) + 1)
        count.payload = e.data

    page.add(count, vorn.Button("Add", key="add", on_click=clicked))


@async_test
async def test_registration_answers_with_the_page():
    seen = {}

    def main(page):
        seen["route"], seen["width"], seen["window_width"] = page.route, page.width, page.window.width
        counter_app(page)

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    body = await client.register(route="/start")
    assert body["error"] is None and isinstance(body["session_id"], str)
    patch = body["page_patch"]
    assert patch["window"]["_i"] == 2
    assert find(patch, key="count")["value"] == "0"
    assert find(patch, key="add")["on_click"] is True
    assert seen == {"route": "/start", "width": 800.0, "window_width": 800.0}
    await client.expect_nothing()
    client.close()
    await server.close()


@pytest.mark.parametrize("transport", ["tcp", "unix", "web"])
@async_test
async def test_event_runs_the_handler_and_sends_a_patch(transport, tmp_path):
    path = str(tmp_path / "backend.sock") if transport == "unix" else None
    server = await vorn.serve(counter_app, port=0 if path is None else None, uds_path=path)
    client = await FakeClient.connect(server.port, path=path, web=transport == "web")
    patch = (await client.register())["page_patch"]
    count, button = find(patch, key="count"), find(patch, key="add")
    client.send(3, {"target": button["_i"], "name": "click", "data": {"x": 1}})
    assert await client.recv() == [2, {"id": count["_i"], "patch": [[0], [0, 0, "value", "1"],
                                                                       [0, 0, "payload", {"x": 1}]]}]
    client.close()
    await server.close()


@async_test
async def test_coroutine_handlers_and_events_without_handlers():
    def main(page):
        text = vorn.Text("idle", key="t")

        async def clicked(e):
            await asyncio.sleep(0.01)
            text.value = f"clicked {e.control.key}"

        page.add(text, vorn.Button("b", key="b", on_click=clicked), vorn.Button("plain", key="plain"))

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    patch = (await client.register())["page_patch"]
    client.send(3, {"target": find(patch, key="plain")["_i"], "name": "click", "data": None})
    client.send(3, {"target": 9999, "name": "click", "data": None})
    await client.expect_nothing()
    client.send(3, {"target": find(patch, key="b")["_i"], "name": "click", "data": None})
    assert (await client.recv())[1]["patch"][1] == [0, 0, "value", "clicked b"]
    client.close()
    await server.close()


@async_test
async def test_values_written_by_the_client_are_not_echoed():
    def main(page):
        field = vorn.TextField("", key="field")
        echo = vorn.Text("", key="echo")

        def changed(e):
            echo.value = field.value

        field.on_change = changed
        page.add(field, echo)

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    patch = (await client.register())["page_patch"]
    field, echo = find(patch, key="field")["_i"], find(patch, key="echo")["_i"]
    client.send(4, {"id": field, "props": {"value": "hello"}})
    client.send(3, {"target": field, "name": "change", "data": "hello"})
    assert await client.recv() == [2, {"id": echo, "patch": [[0], [0, 0, "value", "hello"]]}]
    await client.expect_nothing()
    client.close()
    await server.close()


@async_test
async def test_invoke_gives_result_error_and_timeout():
    pages = []
    server = await vorn.serve(lambda page: (pages.append(page), page.add(vorn.TextField(key="f"))), port=0)
    client = await FakeClient.connect(server.port)
    await client.register()
    field = pages[0].controls[0]

    async def answer(result=None, error=None):
        action, body = await client.recv()
        assert action == 5 and body["control_id"] == field.control_id and body["name"] == "focus"
        assert body["args"] == {"select": True} and body["timeout"] == 2
        # An answer whose id cannot be one is dropped; the connection and the call live on.
        client.send(5, {"call_id": [body["call_id"]], "result": "wrong"})
        client.send(5, {"control_id": body["control_id"], "call_id": body["call_id"],
                        "result": result, "error": error})

    results = await asyncio.gather(field.invoke("focus", {"select": True}, timeout=2), answer(result=[1, "ok"]))
    assert results[0] == [1, "ok"]
    with pytest.raises(vorn.InvokeError, match="Unknown TextField method: focus"):
        await asyncio.gather(field.invoke("focus", {"select": True}, timeout=2),
                             answer(error="Unknown TextField method: focus"))
    with pytest.raises(TimeoutError):
        await field.invoke("focus", {"select": True}, timeout=0.2)
    client.close()
    await server.close()


@async_test
async def test_handler_errors_are_logged_and_the_session_lives_on(caplog):
    def main(page):
        text = vorn.Text("0", key="t")

        def clicked(e):
            if e.data == "fail":
                raise RuntimeError("boom in handler")
            text.value = "fine"

        page.add(text, vorn.Button("b", key="b", on_click=clicked))

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    patch = (await client.register())["page_patch"]
    button = find(patch, key="b")["_i"]
    with caplog.at_level(logging.ERROR, logger="vorn"):
        client.send(3, {"target": button, "name": "click", "data": "fail"})
        await client.expect_nothing()
    assert "boom in handler" in caplog.text and "Traceback" in caplog.text
    client.send(3, {"target": button, "name": "click", "data": "ok"})
    assert (await client.recv())[1]["patch"][1] == [0, 0, "value", "fine"]
    client.close()
    await server.close()


@async_test
async def test_sessions_have_their_own_pages():
    server = await vorn.serve(counter_app, port=0)
    first, second = await FakeClient.connect(server.port), await FakeClient.connect(server.port)
    p1, p2 = (await first.register())["page_patch"], (await second.register())["page_patch"]
    first.send(3, {"target": find(p1, key="add")["_i"], "name": "click", "data": None})
    assert (await first.recv())[1]["patch"][1] == [0, 0, "value", "1"]
    await second.expect_nothing()
    second.send(3, {"target": find(p2, key="add")["_i"], "name": "click", "data": None})
    assert (await second.recv())[1]["patch"][1] == [0, 0, "value", "1"]
    assert len(server.sessions) == 2
    first.close()
    second.close()
    await server.close()


@async_test
async def test_a_failing_main_is_reported():
    def fails_at_once(page):
        raise ValueError("no page today")

    async def fails_later(page):
        page.add(vorn.Text("first"))
        await asyncio.sleep(0)
        raise ValueError("broke after the first page")

    server = await vorn.serve(fails_at_once, port=0)
    client = await FakeClient.connect(server.port)
    body = await client.register()
    assert "no page today" in body["error"]
    client.close()
    await server.close()

    server = await vorn.serve(fails_later, port=0)
    client = await FakeClient.connect(server.port)
    assert (await client.register())["error"] is None
    action, body = await client.recv()
    assert action == 6 and "broke after the first page" in body["message"]
    client.close()
    await server.close()


@async_test
async def test_a_password_never_reaches_tracebacks_or_crash_texts(caplog):
    # Handlers that quote the password in their errors: the handler's traceback in the log, the
    # crash text sent to the client and the log of the crash show the mask instead.
    def changed(e):
        raise ValueError(f"rejected {e.data}")

    async def main(page):
        field = vorn.TextField(password=True, key="pw", on_change=changed)
        page.add(field)
        await asyncio.sleep(0)
        page.update()
        await asyncio.sleep(0.2)
        raise RuntimeError(f"gave up on {field.value}")

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    with caplog.at_level(logging.ERROR, logger="vorn"):
        field = find((await client.register())["page_patch"], key="pw")["_i"]
        client.send(4, {"id": field, "props": {"value": "typed-s3cret"}})
        client.send(3, {"target": field, "name": "change", "data": "typed-s3cret"})
        action, body = await client.recv()
        while action != 6:
            action, body = await client.recv()
    assert "gave up on ********" in body["message"]
    assert "rejected ********" in caplog.text and "gave up on ********" in caplog.text
    assert "typed-s3cret" not in caplog.text and "typed-s3cret" not in body["message"]
    client.close()
    await server.close()


@async_test
async def test_disconnect_stops_the_page_and_fails_waiting_calls():
    state = {}

    async def main(page):
        text = vorn.Text("0")
        page.add(text)
        state["page"] = page
        try:
            while True:
                await asyncio.sleep(0.01)
                text.value = str(int(text.value) + 1)
                page.update()
        finally:
            state["stopped"] = True

    server = await vorn.serve(main, port=0)
    client = await FakeClient.connect(server.port)
    await client.register()
    await client.recv()  # the loop is running
    call = asyncio.ensure_future(state["page"].invoke("take_screenshot", None, timeout=5))
    await asyncio.sleep(0.05)
    client.close()
    with pytest.raises(ConnectionError):
        await call
    await asyncio.sleep(0.05)
    assert state.get("stopped") and not server.sessions
    await server.close()


@async_test
async def test_bad_messages_are_dropped():
    server = await vorn.serve(counter_app, port=0)
    client = await FakeClient.connect(server.port)
    client.send(99, {})
    client.writer.write(b"\x05")  # a value that is not [action, body]
    client.send(3, "not a map")
    patch = (await client.register())["page_patch"]
    client.send(3, {"target": find(patch, key="add")["_i"], "name": "click", "data": None})
    assert (await client.recv())[0] == 2
    client.close()
    await server.close()


@async_test
async def test_plain_http_request_is_refused():
    server = await vorn.serve(counter_app, port=0)
    reader, writer = await asyncio.open_connection("127.0.0.1", server.port)
    writer.write(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    assert (await reader.read(100)).startswith(b"HTTP/1.1 426")
    writer.close()
    await server.close()


@async_test
async def test_unix_socket_path_replaces_only_a_stale_socket(tmp_path):
    stale = tmp_path / "stale.sock"
    left = socket.socket(socket.AF_UNIX)
    left.bind(str(stale))  # a socket file left by a backend that was killed
    left.close()
    server = await vorn.serve(counter_app, uds_path=str(stale))
    client = await FakeClient.connect(None, path=str(stale))
    assert (await client.register())["error"] is None
    client.close()
    await server.close()

    # Anything else at the path is not ours to delete.
    notes = tmp_path / "notes.txt"
    notes.write_text("keep")
    with pytest.raises(OSError):
        await vorn.serve(counter_app, uds_path=str(notes))
    assert notes.read_text() == "keep"


HANDSHAKE = (b"GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n")


@pytest.mark.parametrize("origin, accepted", [
    (None, True),                              # the client sends none
    ("http://localhost:8550", True),
    ("http://127.0.0.1", True),
    ("https://[::1]:3000", True),
    ("https://evil.example", False),           # a web page elsewhere, through the user's browser
    ("http://localhost.evil.example", False),
    ("null", False),
    ("file://", False),
])
@async_test
async def test_cross_origin_web_socket_handshakes_are_refused(origin, accepted):
    server = await vorn.serve(counter_app, port=0)
    reader, writer = await asyncio.open_connection("127.0.0.1", server.port)
    head = HANDSHAKE + (b"Origin: %s\r\n" % origin.encode() if origin else b"") + b"\r\n"
    writer.write(head)
    answer = await reader.read(200)
    assert answer.startswith(b"HTTP/1.1 101" if accepted else b"HTTP/1.1 403"), answer
    if not accepted:
        assert not server.sessions
    writer.close()
    await server.close()


@async_test
async def test_socket_path_from_the_packaged_client_is_preferred(tmp_path, monkeypatch):
    path = str(tmp_path / "ui.sock")
    monkeypatch.setenv("VORN_SERVER_SOCKET_PATH", path)
    monkeypatch.setenv("VORN_SERVER_PORT", "0")
    server = await vorn.serve(counter_app)
    assert server.address == path and server.port is None  # no loopback port to take or reach
    client = await FakeClient.connect(None, path=path)
    assert (await client.register())["error"] is None
    client.close()
    await server.close()

"""run and pack, with a stand-in client script where the real client is not needed."""

import hashlib
import importlib.util
import marshal
import os
import subprocess
import sys
import textwrap
import time
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[3]
PYTHON_DIR = ROOT / "python"
COUNTER = ROOT / "examples" / "counter"

# Stands in for the client: connects to the address it is given, registers, clicks the first
# button, answers a screenshot request, and writes what it saw to $FAKE_CLIENT_LOG.
FAKE_CLIENT = textwrap.dedent("""\
    import os, socket, sys, json
    sys.path.insert(0, {python_dir!r})
    from vorn import codec
    address, pid_file, assets = sys.argv[1:4]
    if os.environ.get("FAKE_CLIENT_STARTED"):
        open(os.environ["FAKE_CLIENT_STARTED"], "w").close()
    host, port = address[len("tcp://"):].rsplit(":", 1)
    sock = socket.create_connection((host, int(port)))
    decoder = codec.StreamDecoder()
    inbox = []
    def recv():
        while not inbox:
            data = sock.recv(65536)
            if not data:
                return None
            inbox.extend(decoder.feed(data))
        return inbox.pop(0)
    def find(node, type_name):
        if isinstance(node, dict):
            if node.get("_c") == type_name:
                return node
            node = list(node.values())
        if isinstance(node, list):
            for item in node:
                found = find(item, type_name)
                if found:
                    return found
    sock.sendall(codec.packb([1, {{"session_id": None, "page_name": "", "page": {{"route": "/"}}}}]))
    log = {{"argv": sys.argv[1:], "messages": []}}
    page = recv()[1]["page_patch"]
    log["text"] = find(page, "Text")["value"]
    button = find(page, "Button")
    if button:
        sock.sendall(codec.packb([3, {{"target": button["_i"], "name": "click", "data": None}}]))
    while True:
        message = recv()
        if message is None:
            break
        log["messages"].append(message)
        if message[0] == 5:
            body = message[1]
            sock.sendall(codec.packb([5, {{"control_id": body["control_id"], "call_id": body["call_id"],
                                          "result": b"\\x89PNG fake", "error": None}}]))
        if message[0] == 2 and os.environ.get("FAKE_CLIENT_EXIT_AFTER_PATCH"):
            break
    with open(os.environ["FAKE_CLIENT_LOG"], "w") as f:
        json.dump(log, f, default=repr)
""")


@pytest.fixture
def fake_client(tmp_path):
    script = tmp_path / "fake-client"
    script.write_text(f"#!{sys.executable}\n" + FAKE_CLIENT.format(python_dir=str(PYTHON_DIR)))
    script.chmod(0o755)
    return script


def run_cli(*args, env=None, timeout=60):
    full_env = dict(os.environ, PYTHONPATH=str(PYTHON_DIR), **(env or {}))
    return subprocess.run([sys.executable, "-m", "vorn", *args], env=full_env, capture_output=True,
                          text=True, timeout=timeout)


def test_run_starts_the_backend_and_the_client(fake_client, tmp_path):
    log = tmp_path / "log.json"
    result = run_cli("run", str(COUNTER / "main.py"), "--client", str(fake_client), "--debug",
                     env={"FAKE_CLIENT_LOG": str(log), "FAKE_CLIENT_EXIT_AFTER_PATCH": "1"})
    assert result.returncode == 0, result.stderr
    import json
    seen = json.loads(log.read_text())
    assert seen["argv"][0].startswith("tcp://127.0.0.1:") and seen["argv"][-1] == "--debug"
    assert seen["argv"][2] == str(COUNTER / "assets")
    assert seen["text"] == "0"
    assert seen["messages"][0][0] == 2 and seen["messages"][0][1]["patch"][1][3] == "1"


def test_run_with_screenshot_saves_the_png_and_ends(fake_client, tmp_path):
    log, png = tmp_path / "log.json", tmp_path / "shots" / "run.png"
    result = run_cli("run", str(COUNTER / "main.py"), "--client", str(fake_client), "--screenshot", str(png),
                     env={"FAKE_CLIENT_LOG": str(log), "VORN_SCREENSHOT_DELAY": "0"})
    assert result.returncode == 0, result.stderr
    assert png.read_bytes() == b"\x89PNG fake"
    assert str(png) in result.stdout


def test_run_starts_the_client_while_the_app_is_still_starting(fake_client, tmp_path):
    # The app takes connections only once the client runs: started one after the other, they
    # would wait for each other.
    started = tmp_path / "client-started"
    app = tmp_path / "main.py"
    app.write_text(textwrap.dedent(f"""\
        import os, sys, time
        for _ in range(400):
            if os.path.exists({str(started)!r}):
                break
            time.sleep(0.05)
        else:
            sys.exit(7)
        exec(open({str(COUNTER / "main.py")!r}).read())
    """))
    log = tmp_path / "log.json"
    result = run_cli("run", str(app), "--client", str(fake_client),
                     env={"FAKE_CLIENT_LOG": str(log), "FAKE_CLIENT_EXIT_AFTER_PATCH": "1",
                          "FAKE_CLIENT_STARTED": str(started)})
    assert result.returncode == 0, result.stderr
    assert '"text": "0"' in log.read_text()


@pytest.mark.parametrize("app, client, code, message", [
    ("raise SystemExit(4)\n", None, 4, "the app did not start its backend (it ended with exit code 4)"),
    ("import time\ntime.sleep(60)\n", None, 1, "the app did not start its backend in time"),
    (None, "import sys\nsys.exit(5)\n", 5, "the client ended with exit code 5"),
    (None, "", 1, "cannot start the client"),
])
def test_run_reports_which_side_failed_to_start(fake_client, tmp_path, app, client, code, message):
    app_file = COUNTER / "main.py"
    if app is not None:
        app_file = tmp_path / "broken.py"
        app_file.write_text(app)
    if client is not None:
        fake_client = tmp_path / "broken-client"
        # An empty script names an interpreter that does not exist.
        fake_client.write_text(f"#!{sys.executable}\n" + client if client else "#!/nonexistent/python\n")
        fake_client.chmod(0o755)
    result = run_cli("run", str(app_file), "--client", str(fake_client),
                     env={"FAKE_CLIENT_LOG": str(tmp_path / "log.json"), "VORN_START_TIMEOUT": "2"})
    assert result.returncode == code and message in result.stderr, result.stderr


def test_pack_makes_an_archive_the_embedded_program_can_run(fake_client, tmp_path):
    app = tmp_path / "my app"
    (app / "assets").mkdir(parents=True)
    (app / "main.py").write_text((COUNTER / "main.py").read_text())
    (app / "helper.py").write_text("X = 1\n")
    (app / "assets" / "logo.txt").write_text("logo")
    (app / "__pycache__").mkdir()
    (app / "__pycache__" / "helper.cpython-311.pyc").write_bytes(b"stale")
    dist = app / "dist"  # inside the app folder: must not pack itself
    result = run_cli("pack", str(app), "-o", str(dist), "--client", str(fake_client))
    assert result.returncode == 0, result.stderr
    # the executable and the unpack folder go by the app's name
    assert os.access(dist / "my_app", os.X_OK) and not (dist / "vorn").exists()
    assert (dist / "app" / "app.name").read_text() == "my_app\n"
    data = (dist / "app" / "app.zip").read_bytes()
    assert (dist / "app" / "app.zip.hash").read_text().strip() == hashlib.sha256(data).hexdigest()
    with zipfile.ZipFile(dist / "app" / "app.zip") as archive:
        names = set(archive.namelist())
        assert {"main.pyc", "helper.py", "assets/logo.txt", "vorn/__init__.py", "vorn/session.py",
                "vorn/controls/base.py", "vorn/icons.py", "msgpack/__init__.py", "msgpack/fallback.py"} <= names
        assert "main.py" not in names and not any(n.startswith("dist/") for n in names)
        assert not any(n.endswith(".so") for n in names)
        # bytecode compiled from the packed sources, never a cache found in the app's folder
        for module in ("helper.py", "vorn/session.py", "msgpack/fallback.py"):
            cached = archive.read(importlib.util.cache_from_source(module))
            assert cached[:4] == importlib.util.MAGIC_NUMBER and cached != b"stale"
        assert {n for n in names if "__pycache__" in n} == {importlib.util.cache_from_source(n)
                                                            for n in names if n.endswith(".py")}
        # the compiled entry is a code object of this interpreter holding the app's main()
        pyc = archive.read("main.pyc")
        assert pyc[:4] == importlib.util.MAGIC_NUMBER
        assert "main" in marshal.loads(pyc[16:]).co_names
        archive.extractall(tmp_path / "unpacked")
    # the unpacked folder alone (no site packages: -S) gives the library and its msgpack
    check = subprocess.run([sys.executable, "-S", "-c",
                            "import os, sys; sys.path.insert(0, '.'); import vorn, main, msgpack, vorn.codec as c; "
                            "print(main.main.__name__, msgpack.__file__.startswith(os.getcwd()), c.unpackb(c.packb([1])))"],
                           cwd=tmp_path / "unpacked", capture_output=True, text=True,
                           env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"})
    assert check.stdout.split() == ["main", "True", "[1]"], check.stderr
    for out in (dist, app / "dist2"):  # again, and beside the first package: neither packs a package
        again = run_cli("pack", str(app), "-o", str(out), "--client", str(fake_client))
        assert again.returncode == 0
        assert (out / "app" / "app.zip").read_bytes() == data
    named = run_cli("pack", str(app), "-o", str(tmp_path / "named"), "--name", "../Tally Counter",
                    "--client", str(fake_client))
    assert named.returncode == 0 and os.access(tmp_path / "named" / "Tally_Counter", os.X_OK)


@pytest.mark.parametrize("files, message", [({}, "has no main.py"), ({"main.py": "def (:\n"}, "does not compile")])
def test_pack_refuses_a_bad_app(fake_client, tmp_path, files, message):
    app = tmp_path / "app"
    app.mkdir()
    for name, text in files.items():
        (app / name).write_text(text)
    result = run_cli("pack", str(app), "-o", str(tmp_path / "dist"), "--client", str(fake_client))
    assert result.returncode != 0 and message in result.stderr


# Stands in for a client that reconnects: registers, writes the first Text's value to
# $FAKE_CLIENT_LOG, waits for the connection to end, reconnects; ends after two pages.
RECONNECTING_CLIENT = textwrap.dedent("""\
    import os, socket, sys, time
    sys.path.insert(0, {python_dir!r})
    from vorn import codec
    host, port = sys.argv[1][len("tcp://"):].rsplit(":", 1)
    for page in range(2):
        while True:
            try:
                sock = socket.create_connection((host, int(port)))
                break
            except OSError:
                time.sleep(0.05)
        sock.sendall(codec.packb([1, {{"session_id": None, "page_name": "", "page": {{"route": "/"}}}}]))
        decoder, messages = codec.StreamDecoder(), []
        while True:
            data = sock.recv(65536)
            if not data:
                break
            for message in decoder.feed(data):
                if message[0] == 1:
                    text = message[1]["page_patch"]["views"][0]["controls"][0]["value"]
                    with open(os.environ["FAKE_CLIENT_LOG"], "a") as log:
                        log.write(text + "\\n")
                    if page == 1:
                        sys.exit(0)
""")

APP = """import vorn
vorn.app(lambda page: page.add(vorn.Text({text!r})))
"""


def test_reload_restarts_the_app_when_a_file_changes(tmp_path):
    client = tmp_path / "reconnecting-client"
    client.write_text(f"#!{sys.executable}\n" + RECONNECTING_CLIENT.format(python_dir=str(PYTHON_DIR)))
    client.chmod(0o755)
    app = tmp_path / "app"
    app.mkdir()
    main = app / "main.py"
    main.write_text(APP.format(text="one"))
    log = tmp_path / "log.txt"
    process = subprocess.Popen([sys.executable, "-m", "vorn", "run", "--reload", str(main), "--client", str(client)],
                               env=dict(os.environ, PYTHONPATH=str(PYTHON_DIR), FAKE_CLIENT_LOG=str(log)),
                               stderr=subprocess.PIPE, text=True)
    try:
        for _ in range(600):
            if log.exists() and log.read_text() == "one\n":
                break
            assert process.poll() is None, process.stderr.read()
            time.sleep(0.05)
        (app / "helper.py").write_text("X = 1\n")  # any Python file of the folder counts
        main.write_text(APP.format(text="two"))
        assert process.wait(60) == 0
    finally:
        if process.poll() is None:
            process.kill()
    assert log.read_text() == "one\ntwo\n"
    assert "changed; restarting the app" in process.stderr.read()

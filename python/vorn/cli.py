"""Command line: ``vorn run APP.py [--reload]``, ``vorn pack APP_DIR -o DIST`` and
``vorn reference`` (also as ``python3 -m vorn ...``)."""

from __future__ import annotations

import argparse
import asyncio
import hashlib
import importlib.util
import io
import os
import py_compile
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path
from typing import Optional

PACKAGE_DIR = Path(__file__).resolve().parent
# Entries get a fixed time stamp so that the same files give the same archive and hash.
_ZIP_TIME = (1980, 1, 1, 0, 0, 0)
_SKIP_DIRS = {"__pycache__", ".git", ".venv", "venv", "node_modules"}
# The pure-Python packages the library needs at run time; a packaged app carries them.
BUNDLED = ("msgpack",)


def _is_script(path: Path) -> bool:
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"#!"
    except OSError:
        return True


def find_client(explicit: Optional[str] = None) -> Path:
    """The client executable: the option, else $VORN_CLIENT, else build/vorn of this checkout,
    else a "vorn" on the PATH that is not this command line's own script."""
    candidates = [explicit, os.environ.get("VORN_CLIENT"), PACKAGE_DIR.parent.parent / "build" / "vorn"]
    for candidate in candidates:
        if candidate and Path(candidate).is_file() and os.access(candidate, os.X_OK):
            return Path(candidate)
    on_path = shutil.which("vorn")
    if on_path and not _is_script(Path(on_path)):
        return Path(on_path)
    raise SystemExit("vorn: cannot find the client; build it (make build) or set VORN_CLIENT")


def _stop(process: subprocess.Popen, grace: float = 3.0) -> None:
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _watched(folder: Path) -> dict:
    """Modification times of the app's Python files."""
    stamps = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in _SKIP_DIRS and not d.startswith(".")]
        for name in files:
            if name.endswith(".py"):
                path = os.path.join(root, name)
                try:
                    stamps[path] = os.stat(path).st_mtime_ns
                except OSError:
                    pass
    return stamps


class _Reloader:
    """Restarts the backend whenever a Python file of the app's folder changes. The listening
    socket belongs to this process and is handed to each backend, so the client's reconnects
    wait in its queue while the next backend starts instead of being refused."""

    def __init__(self, command, cwd: Path, env: dict, listener: socket.socket):
        self.command, self.cwd, self.env = command, cwd, env
        self.listener = listener
        self.stamps = _watched(cwd)
        self.backend = self._start()

    def _start(self) -> subprocess.Popen:
        return subprocess.Popen(self.command, cwd=self.cwd, env=self.env, pass_fds=(self.listener.fileno(),))

    def poll(self) -> None:
        stamps = _watched(self.cwd)
        if stamps == self.stamps:
            return
        changed = sorted(set(stamps.items()) ^ set(self.stamps.items()))
        self.stamps = stamps
        print(f"vorn: {os.path.relpath(changed[0][0], self.cwd)} changed; restarting the app", file=sys.stderr,
              flush=True)
        _stop(self.backend)
        self.backend = self._start()

    def close(self) -> None:
        _stop(self.backend)


def run(args) -> int:
    app_file = Path(args.app).resolve()
    if not app_file.is_file():
        raise SystemExit(f"vorn: no such app file: {args.app}")
    if args.reload and args.screenshot:
        raise SystemExit("vorn: --reload and --screenshot do not go together")
    client = find_client(args.client)
    # Stopped with SIGTERM, the client and the program are stopped too (by the finally blocks).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    # The listening socket is made here and handed to the program, so that the program and the
    # client start at the same time: the client's connection waits in the socket's queue until
    # the program takes it.
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    env = dict(os.environ)
    env["VORN_SERVER_PORT"] = str(port)
    env["VORN_SERVER_FD"] = str(listener.fileno())
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(PACKAGE_DIR.parent), env.get("PYTHONPATH")]))
    if args.debug:
        env["VORN_DEBUG"] = "1"
    if args.screenshot:
        env["VORN_SCREENSHOT"] = str(Path(args.screenshot).resolve())
    command = [sys.executable, str(app_file)]
    try:
        if args.reload:
            return _run_reloading(args, client, command, app_file, env, listener)
        return _run_once(args, client, command, app_file, env, listener)
    finally:
        listener.close()


def _run_once(args, client: Path, command, app_file: Path, env: dict, listener: socket.socket) -> int:
    ready_in, ready_out = os.pipe()  # the program writes to it once it takes connections
    env["VORN_READY_FD"] = str(ready_out)
    try:
        backend = subprocess.Popen(command, cwd=app_file.parent, env=env, pass_fds=(listener.fileno(), ready_out))
    finally:
        os.close(ready_out)
    try:
        with tempfile.TemporaryDirectory(prefix="vorn-run-") as tmp:
            try:
                front = _start_client(args, client, listener.getsockname()[1], app_file, tmp)
            except OSError as error:
                print(f"vorn: cannot start the client {client}: {error}", file=sys.stderr)
                return 1
            started = False
            start_deadline = time.monotonic() + float(os.environ.get("VORN_START_TIMEOUT", "30"))
            deadline = time.monotonic() + float(os.environ.get("VORN_SCREENSHOT_TIMEOUT", "60"))
            try:
                while True:
                    if not started and select.select([ready_in], [], [], 0)[0]:
                        started = os.read(ready_in, 1) == b"1"
                    if backend.poll() is not None:
                        if not started:
                            print(f"vorn: the app did not start its backend (it ended with exit code "
                                  f"{backend.returncode}); does it call vorn.app(main)?", file=sys.stderr)
                            return backend.returncode or 1
                        # The backend ended first (a finished screenshot run, or a crash).
                        return backend.returncode
                    if front.poll() is not None:
                        if front.returncode != 0:
                            print(f"vorn: the client ended with exit code {front.returncode}", file=sys.stderr)
                        return front.returncode
                    if not started and time.monotonic() > start_deadline:
                        print("vorn: the app did not start its backend in time; does it call vorn.app(main)?",
                              file=sys.stderr)
                        return 1
                    if args.screenshot and time.monotonic() > deadline:
                        print("vorn: no screenshot: the client did not show the page in time", file=sys.stderr)
                        return 3
                    time.sleep(0.05)
            finally:
                _stop(front)
    except KeyboardInterrupt:
        return 130
    finally:
        os.close(ready_in)
        _stop(backend)


def _start_client(args, client: Path, port: int, app_file: Path, tmp: str) -> subprocess.Popen:
    command = [str(client), f"tcp://127.0.0.1:{port}", str(Path(tmp) / "client.pid"),
               str(app_file.parent / "assets")]
    if args.debug:
        command.append("--debug")
    client_env = {k: v for k, v in os.environ.items() if k not in ("VORN_SERVER_PORT", "VORN_SERVER_FD")}
    return subprocess.Popen(command, env=client_env)


def _run_reloading(args, client: Path, command, app_file: Path, env: dict, listener: socket.socket) -> int:
    reloader = _Reloader(command, app_file.parent, env, listener)
    try:
        with tempfile.TemporaryDirectory(prefix="vorn-run-") as tmp:
            front = _start_client(args, client, listener.getsockname()[1], app_file, tmp)
            try:
                while front.poll() is None:
                    time.sleep(0.2)
                    reloader.poll()
                return front.returncode
            finally:
                _stop(front)
    except KeyboardInterrupt:
        return 130
    finally:
        reloader.close()


def _app_files(app_dir: Path, skip: Path):
    for root, dirs, files in os.walk(app_dir):
        root_path = Path(root)
        # Skips the output folder and any earlier package, so a package never holds another.
        dirs[:] = sorted(d for d in dirs if d not in _SKIP_DIRS and not d.startswith(".")
                         and (root_path / d).resolve() != skip
                         and not (root_path / d / "app" / "app.zip.hash").is_file())
        for name in sorted(files):
            if name.startswith(".") or name.endswith((".pyc", ".pyo")):
                continue
            yield root_path / name


def build_archive(app_dir: Path, skip: Optional[Path] = None) -> bytes:
    """The app's ZIP: its files, main.pyc compiled from main.py, and this package as vorn/."""
    main_py = app_dir / "main.py"
    if not main_py.is_file():
        raise SystemExit(f"vorn: {app_dir} has no main.py")
    entries: dict[str, bytes] = {}
    for path in _app_files(app_dir, (skip or app_dir / "\0").resolve()):
        arcname = path.relative_to(app_dir).as_posix()
        if arcname != "main.py":
            entries[arcname] = path.read_bytes()
    with tempfile.TemporaryDirectory() as tmp:
        pyc = Path(tmp) / "main.pyc"
        try:
            py_compile.compile(str(main_py), cfile=str(pyc), dfile="main.py", doraise=True,
                               invalidation_mode=py_compile.PycInvalidationMode.UNCHECKED_HASH)
        except py_compile.PyCompileError as error:
            raise SystemExit(f"vorn: main.py does not compile:\n{error.msg}")
        entries["main.pyc"] = pyc.read_bytes()
    for arcname, path in bundled_files():
        entries.setdefault(arcname, path.read_bytes())
    entries.update(_compiled(entries))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, _ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, entries[name])
    return out.getvalue()


def _compiled(entries: dict) -> dict:
    """The modules' bytecode, where this interpreter's imports look for it (__pycache__, named with
    its tag): the first start of a packed app then compiles nothing. Unchecked, as the unpacked
    folder never changes without a new archive; another interpreter ignores them. A module that
    does not compile is left to fail where it is imported."""
    compiled = {}
    with tempfile.TemporaryDirectory() as tmp:
        for arcname, data in entries.items():
            if not arcname.endswith(".py"):
                continue
            source = Path(tmp) / "module.py"
            source.write_bytes(data)
            cached = importlib.util.cache_from_source(arcname)
            try:
                py_compile.compile(str(source), cfile=str(Path(tmp) / "module.pyc"), dfile=arcname, doraise=True,
                                   invalidation_mode=py_compile.PycInvalidationMode.UNCHECKED_HASH)
            except py_compile.PyCompileError:
                continue
            compiled[cached] = (Path(tmp) / "module.pyc").read_bytes()
    return compiled


def bundled_files():
    """(archive name, file) of this package and of its pure-Python dependencies. Compiled
    extension modules are left out: msgpack then runs on its pure-Python implementation, which
    works with whatever interpreter the client embeds."""
    packages = [PACKAGE_DIR] + [Path(importlib.import_module(name).__file__).parent for name in BUNDLED]
    for folder in packages:
        for path in sorted(folder.rglob("*.py")):
            if "__pycache__" not in path.parts:
                yield f"{folder.name}/{path.relative_to(folder).as_posix()}", path


def app_name(text: str) -> str:
    """The name a packaged app goes by (its executable, and its folder in the user's data
    directory): letters, digits, ".", "_" and "-" only."""
    name = re.sub(r"[^A-Za-z0-9._-]+", "_", text).strip("._-")
    # "app" is the package's archive folder beside the executable.
    return name if name and name != "app" else "vorn_app"


def pack(args) -> int:
    app_dir = Path(args.app_dir).resolve()
    if not app_dir.is_dir():
        raise SystemExit(f"vorn: no such app folder: {args.app_dir}")
    dist = Path(args.output).resolve()
    name = app_name(args.name or app_dir.name)
    client = find_client(args.client)
    data = build_archive(app_dir, skip=dist)
    (dist / "app").mkdir(parents=True, exist_ok=True)
    shutil.copy2(client, dist / name)
    (dist / "app" / "app.zip").write_bytes(data)
    (dist / "app" / "app.zip.hash").write_text(hashlib.sha256(data).hexdigest() + "\n")
    (dist / "app" / "app.name").write_text(name + "\n")
    print(f"Packed {app_dir.name} into {dist / name} (app.zip: {len(data)} bytes)")
    return 0


def screenshot_hook(path: str):
    """Takes a screenshot of the first page, writes it to path and ends the backend."""

    async def hook(session) -> None:
        page = session.page
        page.enable_screenshots = True
        session.update()
        await asyncio.sleep(float(os.environ.get("VORN_SCREENSHOT_DELAY", "1.0")))
        code = 0
        try:
            png = await page.take_screenshot()
        except Exception as error:
            print(f"vorn: the client could not take a screenshot: {error}", file=sys.stderr)
            code = 3
        else:
            if not png:
                print("vorn: the client gave no screenshot", file=sys.stderr)
                code = 3
            else:
                Path(path).parent.mkdir(parents=True, exist_ok=True)
                Path(path).write_bytes(png)
                print(f"Screenshot saved to {path}", flush=True)
        if session.server is not None:
            session.server.stop(code)

    return hook


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="vorn", description="Run or package a Vorn app.")
    commands = parser.add_subparsers(dest="command", required=True)
    p_run = commands.add_parser("run", help="run an app in the client (developer mode)")
    p_run.add_argument("app", help="the app's Python file, e.g. main.py")
    p_run.add_argument("--debug", action="store_true", help="print the client's diagnostics")
    p_run.add_argument("--client", help="the client executable (default: $VORN_CLIENT or build/vorn)")
    p_run.add_argument("--screenshot", metavar="PNG",
                       help="save a screenshot of the first page to PNG and exit")
    p_run.add_argument("--reload", action="store_true",
                       help="restart the app whenever a Python file of its folder changes")
    p_pack = commands.add_parser("pack", help="make a packaged app")
    p_pack.add_argument("app_dir", help="the app's folder, holding main.py")
    p_pack.add_argument("-o", "--output", required=True, help="the folder to write the package to")
    p_pack.add_argument("--client", help="the client executable (default: $VORN_CLIENT or build/vorn)")
    p_pack.add_argument("--name", help="the app's name (default: the folder's name); names the executable")
    p_ref = commands.add_parser("reference", help="write the reference of the control classes")
    p_ref.add_argument("-o", "--output", help="the Markdown file to write (default: standard output)")
    args = parser.parse_args(argv)
    if args.command == "reference":
        from .reference import write
        return write(args.output)
    return run(args) if args.command == "run" else pack(args)

"""The same small apps in Vorn and in the toolkits a Python developer would pick instead (PyQt6
widgets, PyQt6 with QML, Tkinter), side by side in one run on one X server (Xvfb: the rendering
goes through llvmpipe or each toolkit's own software painting; there is no GPU).

Everything is watched from outside the apps in the same way (peers/screen.py): a drawing reported
by the X server's damage extension whose probe pixels (the label) changed. Times:
- first frame: from starting the process to the first drawing that shows the label;
- whole page: from starting the process to the first drawing of the whole page. The peers build
  every control before their window's first frame, so for them it is the first frame. Vorn builds
  a big page in steps after its first screenful: the client writes the moment it draws the first
  frame with nothing left to build ("page_built" in the file VORN_TIMELINE names, on the same
  monotonic clock as ours). `RATIO buttons_10k_first_frame_vs_pyqt6_qml` compares whole pages;
  the first screenful is printed beside it;
- label change: from the app's stamp just before it changes the label to the first drawing that
  shows the change; ticks every 40 ms, and 1,000 changes back to back (to the one showing "done");
- click: from the pointer's press (XTest) to the first drawing showing the handler's text;
- memory: the resident size of the app's processes once its first page has settled;
- the renderer's own frame interval: the time between drawings while a spinner runs (Vorn only).
Vorn runs packaged (one process, the program on a private socket), and with `vorn run` for the
start and the click (the program then is a second process on loopback TCP). "vorn" renders as the
client chooses for this machine; "vorn_opengl" and "vorn_software" are the packaged app held to
OpenGL (VORN_RENDERER=gpu; through llvmpipe without a GPU) and to Qt Quick's software scene graph.

The peers come from Debian's packages; the set-up (scripts/bench-peers-deps.sh) installs them when
it can, and a peer that cannot be had is skipped with the reason. Rounds go peer after peer inside
each round, so that no peer always runs on a warmer or busier machine. PEERS_ROUNDS sets the
number of rounds (default 3), PEERS_SCENARIOS a subset of the scenarios ("hello buttons ticks burst
click spin").
"""

from __future__ import annotations

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
PEERS_DIR = HERE / "peers"
sys.path.insert(0, str(PEERS_DIR))
sys.path.insert(0, str(ROOT / "python"))

PYTHON = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
SETTLE_S = 0.4  # no drawing for this long: the screen has settled
CLICKS = 10
SCENARIOS = ("hello", "buttons", "ticks", "burst", "click", "spin")


def main() -> int:
    if not os.environ.get("VORN_PEERS_XVFB"):
        # A private X server without a window manager, whatever display this runs under: the
        # windows then sit where the apps put them, undecorated, and nothing else draws.
        if shutil.which("xvfb-run") is None:
            print("bench_peers: skipped: no xvfb-run")
            return 0
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        env["VORN_PEERS_XVFB"] = "1"
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", PYTHON, __file__], env=env)
    import common
    from screen import Screen

    rounds = int(os.environ.get("PEERS_ROUNDS", "3"))
    scenarios = os.environ.get("PEERS_SCENARIOS", " ".join(SCENARIOS)).split()
    with tempfile.TemporaryDirectory(prefix="vorn-peers-") as tmp:
        peers = available_peers(Path(tmp))
        try:
            screen = Screen()
        except OSError as error:
            print(f"bench_peers: skipped: {error}")
            return 0
        results: dict = {}
        for r in range(rounds):
            for scenario in scenarios:
                order = [p for p in peers if scenario in p.scenarios]
                if not order:
                    continue
                shift = r % len(order)
                for peer in order[shift:] + order[:shift]:
                    try:
                        figures = run_scenario(screen, peer, scenario, Path(tmp), common)
                    except Failed as error:
                        print(f"  {peer.name} {scenario} round {r + 1}: {error}", flush=True)
                        continue
                    for metric, value in figures.items():
                        results.setdefault((scenario, metric), {}).setdefault(peer.name, []).extend(
                            value if isinstance(value, list) else [value])
        screen.close()
        report(results, [p.name for p in peers])
    return 0


# --- the apps under test ------------------------------------------------------------------------

class Peer:
    def __init__(self, name, command, env=None, scenarios=SCENARIOS[:-1]):
        self.name, self.command, self.env, self.scenarios = name, command, env or {}, scenarios


def _imports(modules: str) -> str:
    """Why the interpreter cannot import the modules (empty when it can)."""
    probe = subprocess.run([PYTHON, "-c", f"import {modules}"], capture_output=True, text=True)
    return "" if probe.returncode == 0 else (probe.stderr.strip().splitlines() or ["failed"])[-1]


def available_peers(tmp: Path) -> list[Peer]:
    wanted = {"pyqt6_widgets": "PyQt6.QtWidgets", "pyqt6_qml": "PyQt6.QtQml, PyQt6.QtQuick",
              "tkinter": "tkinter"}
    if any(_imports(modules) for modules in wanted.values()):
        setup = subprocess.run(["bash", str(ROOT / "scripts" / "bench-peers-deps.sh")], capture_output=True,
                               text=True)
        if setup.returncode != 0:
            print("bench_peers: installing the peers failed:\n" + setup.stdout[-2000:] + setup.stderr[-2000:])
    peers = []
    client = _vorn_client()
    if client is None:
        print("SKIP vorn: no client (build it, or set VORN_CLIENT)")
    else:
        packaged = _pack(client, tmp)
        if packaged is not None:
            home = _private_home(tmp)
            peers.append(Peer("vorn", [str(packaged)], home))
            peers.append(Peer("vorn_opengl", [str(packaged)], dict(home, VORN_RENDERER="gpu")))
            peers.append(Peer("vorn_software", [str(packaged)], dict(home, QT_QUICK_BACKEND="software")))
        peers.append(Peer("vorn_dev", [PYTHON, "-m", "vorn", "run", str(PEERS_DIR / "app_vorn.py"),
                                       "--client", str(client)],
                          {"PYTHONPATH": str(ROOT / "python")}, scenarios=("hello", "click", "spin")))
    files = {"pyqt6_widgets": "app_qt_widgets.py", "pyqt6_qml": "app_qt_qml.py", "tkinter": "app_tk.py"}
    for name, modules in wanted.items():
        problem = _imports(modules)
        if problem:
            print(f"SKIP {name}: {problem}")
        else:
            peers.append(Peer(name, [PYTHON, str(PEERS_DIR / files[name])]))
    return peers


def _vorn_client():
    from vorn.cli import find_client
    try:
        return find_client(None)
    except SystemExit:
        return None


def _pack(client: Path, tmp: Path):
    app = tmp / "peerapp"
    app.mkdir()
    shutil.copy(PEERS_DIR / "app_vorn.py", app / "main.py")
    shutil.copy(PEERS_DIR / "common.py", app / "common.py")
    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"), VORN_CLIENT=str(client))
    packed = subprocess.run([PYTHON, "-m", "vorn", "pack", str(app), "-o", str(tmp / "dist")], env=env,
                            capture_output=True, text=True)
    if packed.returncode != 0:
        print("SKIP vorn (packaged): packing failed:\n" + packed.stderr[-2000:])
        return None
    return tmp / "dist" / "peerapp"


def _private_home(tmp: Path) -> dict:
    # The packaged app unpacks into the user's data folder: a private one, kept for all rounds.
    home = tmp / "home"
    (home / "run").mkdir(parents=True, exist_ok=True)
    os.chmod(home / "run", 0o700)
    return {"HOME": str(home), "XDG_DATA_HOME": str(home / "data"), "XDG_CACHE_HOME": str(home / "cache"),
            "XDG_CONFIG_HOME": str(home / "config"), "XDG_RUNTIME_DIR": str(home / "run")}


# --- one run --------------------------------------------------------------------------------------

class Failed(Exception):
    pass


def _wait(screen, condition, timeout: float, what: str):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = condition(screen.events())
        if found is not None:
            return found
        time.sleep(0.005)
    raise Failed(f"no {what} within {timeout:.0f} s")


def _settled(screen, timeout: float = 15) -> None:
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        events = screen.events()
        if not events or time.monotonic() - events[-1][0] >= SETTLE_S:
            return
        time.sleep(0.05)


def _tree_rss_mb(pid: int) -> float:
    """Resident size of the process and everything it started."""
    children: dict = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    total, stack = 0, [pid]
    while stack:
        current = stack.pop()
        stack.extend(children.get(current, ()))
        try:
            for line in Path(f"/proc/{current}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def _stamps(path: Path) -> list[float]:
    try:
        return [float(line) for line in path.read_text().split()]
    except OSError:
        return []


def run_scenario(screen, peer: Peer, scenario: str, tmp: Path, common) -> dict:
    log = tmp / f"{peer.name}-{scenario}.log"
    log.unlink(missing_ok=True)
    marks = tmp / f"{peer.name}-{scenario}.timeline"
    marks.unlink(missing_ok=True)
    output = tmp / f"{peer.name}-{scenario}.out"
    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
    env.update(peer.env, PEER_SCENARIO=scenario, PEER_LOG=str(log), VORN_TIMELINE=str(marks))
    screen.watch((common.LABEL_X, common.LABEL_Y, 200, common.FONT_PX + 12))
    start = time.monotonic()
    with open(output, "w") as out:
        process = subprocess.Popen(peer.command, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
    try:
        try:
            shown = _wait(screen, lambda events: next((t for t, _, ink in events if ink), None), 180, "first frame")
            figures = {}
            if scenario == "spin":
                return _frame_interval(screen)
            _settled(screen)
            if scenario in ("hello", "buttons"):
                figures["first_frame_ms"] = (shown - start) * 1000
                figures["rss_mb"] = _tree_rss_mb(process.pid)
                built = _page_built(marks) if peer.name.startswith("vorn") else shown
                figures["page_ms"] = (max(built, shown) - start) * 1000
            elif scenario == "click":
                figures.update(_clicks(screen, common))
            else:
                figures.update(_changes(screen, scenario, log, common))
            return figures
        except Failed as error:
            if process.poll() is not None:
                error = Failed(f"{error}; it ended with {process.returncode}:\n{output.read_text()[-1500:]}")
            raise error
    finally:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        # The next app starts on a screen without this one's window.
        _settled(screen, 5)


def _page_built(marks: Path, timeout: float = 180) -> float:
    """When the client drew its first frame with nothing of the page left to build."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            for line in marks.read_text().splitlines():
                name, _, at = line.partition(" ")
                if name == "page_built":
                    return float(at)
        except OSError:
            pass
        time.sleep(0.05)
    raise Failed(f"the client marked no built page within {timeout:.0f} s")


def _go(screen, common) -> float:
    return screen.click(common.BUTTON_X + common.BUTTON_W // 2, common.BUTTON_Y + common.BUTTON_H // 2)


def _clicks(screen, common) -> dict:
    latencies = []
    for _ in range(CLICKS):
        before, _ = screen.current()
        pressed = _go(screen, common)
        shown = _wait(screen, lambda events: next((t for t, d, _ in events if t > pressed and d != before), None),
                      10, "frame after the click")
        latencies.append((shown - pressed) * 1000)
        _settled(screen)
    return {"click_ms": latencies}


def _frame_interval(screen) -> dict:
    """The pace of frames while a spinner runs: the renderer's own frame interval."""
    time.sleep(1.0)
    begin = time.monotonic()
    time.sleep(2.0)
    times = []
    for t, _, _ in screen.events():
        # A frame may reach the screen in several puts: drawings within 2 ms are one frame.
        if t > begin and (not times or t - last > 0.002):
            times.append(t)
        last = t
    if len(times) < 10:
        raise Failed(f"only {len(times)} frames in 2 s while spinning")
    return {"frame_interval_ms": [(b - a) * 1000 for a, b in zip(times, times[1:])]}


def _changes(screen, scenario: str, log: Path, common) -> dict:
    before, _ = screen.current()
    pressed = _go(screen, common)
    if scenario == "burst":
        final = _wait(screen, lambda events: _final(events, pressed), 60, "end of the burst")
        stamps = _stamps(log)
        if not stamps:
            raise Failed("the app stamped no change")
        return {"burst_ms": (final - stamps[0]) * 1000}
    expected = common.TICKS
    _wait(screen, lambda events: True if len(_stamps(log)) >= expected else None,
          expected * common.TICK_MS / 1000 * 4 + 10, "end of the ticks")
    _settled(screen)
    stamps, events = _stamps(log), [e for e in screen.events() if e[0] > pressed]
    latencies, seen = [], {before}
    for stamp in stamps:
        # The first drawing after the stamp that shows a label not seen before.
        shown = next((t for t, d, _ in events if t > stamp and d not in seen), None)
        if shown is None:
            continue
        seen.update(d for t, d, _ in events if t <= shown)
        latencies.append((shown - stamp) * 1000)
    if len(latencies) < expected // 2:
        raise Failed(f"only {len(latencies)} of {expected} changes reached the screen")
    return {"tick_ms": latencies}


def _final(events, pressed):
    """The time of the first drawing showing the burst's last label, once the screen has settled."""
    after = [e for e in events if e[0] > pressed]
    if not after or time.monotonic() - after[-1][0] < SETTLE_S:
        return None
    last = after[-1][1]
    return next(t for t, d, _ in after if d == last)


# --- report ---------------------------------------------------------------------------------------

def _summary(values: list) -> str:
    ordered = sorted(values)
    return f"{statistics.median(ordered):9.1f} [{ordered[0]:.1f}-{ordered[-1]:.1f}]"


def report(results: dict, names: list) -> None:
    rows = [("hello", "first_frame_ms"), ("hello", "page_ms"), ("hello", "rss_mb"), ("buttons", "first_frame_ms"),
            ("buttons", "page_ms"), ("buttons", "rss_mb"), ("ticks", "tick_ms"), ("burst", "burst_ms"), ("click", "click_ms"),
            ("spin", "frame_interval_ms")]
    print("median [min-max] over all rounds (ticks and clicks: over every change)")
    print(f"{'':32}" + "".join(f"{name:>26}" for name in names))
    for key in rows:
        cells = results.get(key, {})
        print(f"{key[0] + ' ' + key[1]:32}" + "".join(
            f"{_summary(cells[name]) if name in cells else '-':>26}" for name in names))

    def median(scenario, metric, peer):
        values = results.get((scenario, metric), {}).get(peer)
        return statistics.median(values) if values else None

    for (scenario, metric), cells in sorted(results.items()):
        for peer, values in sorted(cells.items()):
            unit = "MB" if metric.endswith("_mb") else "ms"
            print(f"BENCH peers_{peer}_{scenario}_{metric} {statistics.median(values):.2f} {unit}")

    def ratio(name, ours, theirs):
        if ours is not None and theirs:
            print(f"RATIO {name} {ours / theirs:.2f}")
        else:
            print(f"SKIP RATIO {name}: a side has no figure")

    ratio("hello_first_frame_vs_pyqt6_widgets", median("hello", "first_frame_ms", "vorn"),
          median("hello", "first_frame_ms", "pyqt6_widgets"))
    # The whole page against the peers' first frame, which holds their whole page; our first
    # screenful comes sooner and is printed beside it.
    ratio("buttons_10k_first_frame_vs_pyqt6_qml", median("buttons", "page_ms", "vorn"),
          median("buttons", "page_ms", "pyqt6_qml"))
    ratio("buttons_10k_first_screenful_vs_pyqt6_qml", median("buttons", "first_frame_ms", "vorn"),
          median("buttons", "first_frame_ms", "pyqt6_qml"))
    rss = median("buttons", "rss_mb", "vorn")
    if rss is not None:
        print(f"BENCH buttons_10k_rss_mb {rss:.1f} MB")
    ratio("label_update_latency_vs_pyqt6_widgets", median("ticks", "tick_ms", "vorn"),
          median("ticks", "tick_ms", "pyqt6_widgets"))
    click = median("click", "click_ms", "vorn_dev")
    frame = median("spin", "frame_interval_ms", "vorn_dev")
    if click is not None:
        print(f"BENCH click_roundtrip_ms {click:.2f} ms")
    if frame is not None:
        print(f"BENCH renderer_frame_interval_ms {frame:.2f} ms")
    for scenario, metric in (("hello", "first_frame_ms"), ("buttons", "first_frame_ms"), ("buttons", "page_ms"),
                             ("ticks", "tick_ms"),
                             ("burst", "burst_ms"), ("click", "click_ms")):
        ratio(f"vorn_software_vs_opengl_{scenario}_{metric[:-3]}", median(scenario, metric, "vorn_software"),
              median(scenario, metric, "vorn_opengl"))


if __name__ == "__main__":
    sys.exit(main())

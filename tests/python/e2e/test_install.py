"""The package as a user installs it: into a fresh virtual environment, then `vorn run`."""

import json
import os
import subprocess
import sys

import pytest
from support import ROOT, client_env, client_path, decode_png

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "unit"))
from test_cli import FAKE_CLIENT  # noqa: E402

COUNTER = ROOT / "examples" / "counter" / "main.py"


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A venv that sees the system's packages (msgpack, setuptools) and has vorn installed from
    the checkout, without any package index."""
    folder = tmp_path_factory.mktemp("venv") / "env"
    made = subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(folder)],
                          capture_output=True, text=True, timeout=120)
    if made.returncode != 0 and "ensurepip" in made.stdout + made.stderr:
        pytest.skip("python3-venv is not installed (make deps)")
    assert made.returncode == 0, made.stderr
    installed = subprocess.run([str(folder / "bin" / "pip"), "install", "--no-build-isolation", "--no-index", "-q",
                                "-e", str(ROOT / "python")], capture_output=True, text=True, timeout=300,
                               env=without_pythonpath())
    assert installed.returncode == 0, installed.stdout + installed.stderr
    return folder


def without_pythonpath(**extra):
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(extra)
    return env


def test_installed_package_runs_the_counter(venv, tmp_path):
    where = subprocess.run([str(venv / "bin" / "python"), "-c", "import vorn; print(vorn.__file__)"],
                           capture_output=True, text=True, env=without_pythonpath())
    assert where.stdout.strip() == str(ROOT / "python" / "vorn" / "__init__.py"), where.stderr
    # the console script, a click and its patch, with a stand-in client
    fake = tmp_path / "fake-client"
    fake.write_text(f"#!{sys.executable}\n" + FAKE_CLIENT.format(python_dir=str(ROOT / "python")))
    fake.chmod(0o755)
    log = tmp_path / "log.json"
    clicked = subprocess.run([str(venv / "bin" / "vorn"), "run", str(COUNTER), "--client", str(fake)],
                             capture_output=True, text=True, timeout=120,
                             env=without_pythonpath(FAKE_CLIENT_LOG=str(log), FAKE_CLIENT_EXIT_AFTER_PATCH="1"))
    assert clicked.returncode == 0, clicked.stderr
    seen = json.loads(log.read_text())
    assert seen["text"] == "0" and seen["messages"][0][1]["patch"][1][3] == "1"
    # and the real client shows the page
    png = tmp_path / "counter.png"
    shown = subprocess.run([str(venv / "bin" / "vorn"), "run", str(COUNTER), "--client", client_path(),
                            "--screenshot", str(png)], capture_output=True, text=True, timeout=180,
                           env=without_pythonpath(**{k: v for k, v in client_env().items() if k.startswith("QT_")}))
    assert shown.returncode == 0, shown.stderr
    width, height, _ = decode_png(png.read_bytes())
    assert width > 100 and height > 100

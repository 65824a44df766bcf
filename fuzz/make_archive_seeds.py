"""Writes a small corpus of app archives for fuzz_app_archive into the folder given.

Without seeds the fuzzer spends its time finding the zip signatures; these give it a well-formed
app to mutate and one archive for each case the unpacker must refuse or confine.
"""

import io
import stat
import sys
import warnings
import zipfile
from pathlib import Path


def archive(entries, compression=zipfile.ZIP_DEFLATED):
    """entries: (name, bytes) or (ZipInfo, bytes)."""
    out = io.BytesIO()
    with warnings.catch_warnings(), zipfile.ZipFile(out, "w", compression) as zf:
        warnings.simplefilter("ignore")  # the duplicate-name seed is deliberate
        for name, data in entries:
            zf.writestr(name, data)
    return out.getvalue()


def symlink_entry(name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3  # unix, so the mode bits below are read
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    return info, target.encode()


def seeds():
    app = [
        ("main.py", b"import vorn\n\ndef main(page):\n    page.add(vorn.Text('hi'))\n\nvorn.run(main)\n"),
        ("assets/icon.svg", b"<svg xmlns='http://www.w3.org/2000/svg'/>"),
        ("pkg/__init__.py", b""),
        ("pkg/util.py", b"VALUE = 1\n" * 20),
    ]
    yield "app_deflated.zip", archive(app)
    yield "app_stored.zip", archive(app, zipfile.ZIP_STORED)
    yield "empty.zip", archive([])
    yield "dirs_only.zip", archive([("a/", b""), ("a/b/", b"")])
    yield "traversal.zip", archive([("../escape.py", b"x"), ("/abs.py", b"y"), ("a/../../up.py", b"z")])
    yield "symlink.zip", archive([symlink_entry("link", "/etc/passwd"), ("main.py", b"")])
    # Highly compressible: the ratio check starts to matter.
    yield "ratio.zip", archive([("zeros.bin", bytes(4 * 1024 * 1024))])
    yield "duplicate_names.zip", archive([("main.py", b"1"), ("main.py", b"2")])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_archive_seeds.py <folder>")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()

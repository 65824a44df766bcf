"""Named moments of a start, for benchmarks: with VORN_TIMELINE naming a file, each moment is
appended to it as "<name> <seconds on the monotonic clock>" (the client writes its own moments
to the same file, on the same clock)."""

import os
import time

_PATH = os.environ.get("VORN_TIMELINE")


def mark(name: str) -> None:
    if _PATH:
        with open(_PATH, "a", encoding="ascii") as out:
            out.write(f"{name} {time.monotonic():.6f}\n")

"""update() of large pages, through the session (diff and encoding), from the assignment to the
bytes handed to the connection:
- one changed property on a page of 15,000 controls (rows of a text and a check box in a list);
- one changed label on a page of 10,000 texts.
Reference in the same run: sending each page whole (the registration answer), which is what any
walk of the whole page costs at least."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))

import vorn  # noqa: E402
from vorn.session import Session  # noqa: E402

ROWS = 5000  # a row, its text and its check box: 15,000 controls
TEXTS = 10000


def rows_page():
    sent = []
    session = Session(lambda page: None, sent.append)
    texts = []
    rows = []
    for i in range(ROWS):
        text = vorn.Text(f"item {i}", size=14)
        texts.append(text)
        rows.append(vorn.Row([text, vorn.Checkbox(value=i % 2 == 0)], spacing=4))
    session.page.add(vorn.ListView(rows))
    return session, texts, sent


def texts_page():
    sent = []
    session = Session(lambda page: None, sent.append)
    texts = [vorn.Text(f"line {i}") for i in range(TEXTS)]
    session.page.add(*texts)
    return session, texts, sent


def timed(function, rounds):
    samples = []
    for i in range(rounds):
        start = time.perf_counter()
        function(i)
        samples.append((time.perf_counter() - start) * 1000)
    return statistics.median(samples)


def measure(session, texts, sent, rounds=200):
    """(one change, whole page) in milliseconds."""

    def whole(_):
        session.registered = False
        session.update()

    full_ms = timed(whole, 5)

    def one_change(i):
        texts[(i * 7919) % len(texts)].value = f"changed {i}"
        session.update()

    sent.clear()
    one_ms = timed(one_change, rounds)
    assert len(sent) == rounds, "every round sends exactly one patch"
    return one_ms, full_ms


def main():
    one_ms, full_ms = measure(*rows_page())
    print(f"BENCH python_update_one_change_15k_ms {one_ms:.4f} ms")
    print(f"BENCH python_send_page_15k_ms {full_ms:.2f} ms")
    print(f"RATIO python_update_one_change_vs_whole_page {one_ms / full_ms:.5f}")
    one_ms, full_ms = measure(*texts_page())
    print(f"BENCH python_update_one_label_10k_texts_ms {one_ms:.4f} ms")
    print(f"BENCH python_send_page_10k_texts_ms {full_ms:.2f} ms")
    print(f"RATIO python_update_one_label_vs_whole_page_10k_texts {one_ms / full_ms:.5f}")


if __name__ == "__main__":
    main()

"""The comparison's app in Tkinter."""

import sys
import tkinter as tk

sys.path.insert(0, __import__("os").path.dirname(__file__))
from common import (BURST, BUTTON_H, BUTTON_W, BUTTON_X, BUTTON_Y, BUTTONS, FONT_PX, HEIGHT,  # noqa: E402
                    LABEL_X, LABEL_Y, SCENARIO, TICK_MS, TICKS, WIDTH, Stamps, first_text)

stamps = Stamps()
root = tk.Tk()
root.geometry(f"{WIDTH}x{HEIGHT}+0+0")
label = tk.Label(root, text=first_text(), font=("DejaVu Sans", -FONT_PX), anchor="w")
label.place(x=LABEL_X, y=LABEL_Y)


def tick(i=0):
    stamps.stamp()
    label.config(text=f"tick {i}")
    if i + 1 < TICKS:
        root.after(TICK_MS, tick, i + 1)


def go():
    if SCENARIO == "ticks":
        tick()
    elif SCENARIO == "burst":
        stamps.stamp()
        for i in range(BURST - 1):
            label.config(text=f"n {i}")
        label.config(text="done")
    else:
        stamps.clicks += 1
        stamps.stamp()
        label.config(text=f"clicked {stamps.clicks}")


tk.Button(root, text="Go", command=go).place(x=BUTTON_X, y=BUTTON_Y, width=BUTTON_W, height=BUTTON_H)
if SCENARIO == "buttons":
    # A scrolling column of buttons: a frame inside a canvas.
    canvas = tk.Canvas(root, highlightthickness=0)
    canvas.place(x=0, y=BUTTON_Y + BUTTON_H + 10, width=WIDTH, height=HEIGHT - BUTTON_Y - BUTTON_H - 10)
    column = tk.Frame(canvas)
    for i in range(BUTTONS):
        tk.Button(column, text=f"Button {i}").pack(anchor="w")
    canvas.create_window(0, 0, window=column, anchor="nw")
    column.update_idletasks()
    canvas.configure(scrollregion=canvas.bbox("all"))
root.mainloop()

"""The comparison's app in PyQt6 widgets."""

import sys

from PyQt6.QtCore import QTimer
from PyQt6.QtGui import QFont
from PyQt6.QtWidgets import QApplication, QLabel, QPushButton, QScrollArea, QVBoxLayout, QWidget

sys.path.insert(0, __import__("os").path.dirname(__file__))
from common import (BURST, BUTTON_H, BUTTON_W, BUTTON_X, BUTTON_Y, BUTTONS, FONT_PX, HEIGHT,  # noqa: E402
                    LABEL_X, LABEL_Y, SCENARIO, TICK_MS, TICKS, WIDTH, Stamps, first_text)

stamps = Stamps()
app = QApplication(sys.argv)
window = QWidget()
window.setGeometry(0, 0, WIDTH, HEIGHT)
label = QLabel(first_text(), window)
font = QFont("DejaVu Sans")
font.setPixelSize(FONT_PX)
label.setFont(font)
label.setGeometry(LABEL_X, LABEL_Y, WIDTH - 2 * LABEL_X, FONT_PX + 16)
ticks = {"i": 0}
timer = QTimer()
timer.setInterval(TICK_MS)


def tick():
    stamps.stamp()
    label.setText(f"tick {ticks['i']}")
    ticks["i"] += 1
    if ticks["i"] >= TICKS:
        timer.stop()


timer.timeout.connect(tick)


def go():
    if SCENARIO == "ticks":
        tick()
        timer.start()
    elif SCENARIO == "burst":
        stamps.stamp()
        for i in range(BURST - 1):
            label.setText(f"n {i}")
        label.setText("done")
    else:
        stamps.clicks += 1
        stamps.stamp()
        label.setText(f"clicked {stamps.clicks}")


button = QPushButton("Go", window)
button.setGeometry(BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H)
button.clicked.connect(go)
if SCENARIO == "buttons":
    area = QScrollArea(window)
    area.setGeometry(0, BUTTON_Y + BUTTON_H + 10, WIDTH, HEIGHT - BUTTON_Y - BUTTON_H - 10)
    column = QWidget()
    layout = QVBoxLayout(column)
    for i in range(BUTTONS):
        layout.addWidget(QPushButton(f"Button {i}"))
    area.setWidget(column)
window.show()
sys.exit(app.exec())

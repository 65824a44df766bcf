"""The comparison's app in PyQt6 with QML (Qt Quick Controls)."""

import sys

from PyQt6.QtCore import QObject, QUrl, pyqtSlot
from PyQt6.QtGui import QGuiApplication
from PyQt6.QtQml import QQmlApplicationEngine

sys.path.insert(0, __import__("os").path.dirname(__file__))
from common import (BURST, BUTTON_H, BUTTON_W, BUTTON_X, BUTTON_Y, BUTTONS, FONT_PX, HEIGHT,  # noqa: E402
                    LABEL_X, LABEL_Y, SCENARIO, TICK_MS, TICKS, WIDTH, Stamps, first_text)

QML = f"""
import QtQuick
import QtQuick.Controls
Window {{
    x: 0; y: 0; width: {WIDTH}; height: {HEIGHT}; visible: true
    property int ticks: 0
    Text {{ id: label; objectName: "label"; x: {LABEL_X}; y: {LABEL_Y}; font.pixelSize: {FONT_PX}
           font.family: "DejaVu Sans"; text: {first_text()!r} }}
    Button {{ x: {BUTTON_X}; y: {BUTTON_Y}; width: {BUTTON_W}; height: {BUTTON_H}; text: "Go"
             onClicked: go() }}
    Timer {{ id: timer; interval: {TICK_MS}; repeat: true
            onTriggered: {{ stamps.stamp(); label.text = "tick " + ticks; ticks += 1;
                           if (ticks >= {TICKS}) stop() }} }}
    property int clicks: 0
    function go() {{ if ({SCENARIO!r} === "ticks") tick(); else if ({SCENARIO!r} === "burst") burst();
                     else {{ clicks += 1; stamps.stamp(); label.text = "clicked " + clicks }} }}
    function tick() {{ stamps.stamp(); label.text = "tick " + ticks; ticks += 1; timer.start() }}
    function burst() {{ stamps.stamp(); for (var i = 0; i < {BURST - 1}; ++i) label.text = "n " + i;
                       label.text = "done" }}
    ScrollView {{ visible: {str(SCENARIO == "buttons").lower()}; x: 0; y: {BUTTON_Y + BUTTON_H + 10}
                 width: {WIDTH}; height: {HEIGHT - BUTTON_Y - BUTTON_H - 10}
        Column {{ Repeater {{ model: {BUTTONS if SCENARIO == "buttons" else 0}
                              Button {{ text: "Button " + index }} }} }} }}
}}
"""


class Bridge(QObject):
    def __init__(self):
        super().__init__()
        self.log = Stamps()

    @pyqtSlot()
    def stamp(self):
        self.log.stamp()


app = QGuiApplication(sys.argv)
engine = QQmlApplicationEngine()
stamps = Bridge()
engine.rootContext().setContextProperty("stamps", stamps)
engine.loadData(QML.encode())
if not engine.rootObjects():
    sys.exit(1)
sys.exit(app.exec())

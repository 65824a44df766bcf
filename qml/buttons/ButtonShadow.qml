import QtQuick

// The soft shadow under an elevated button, offset down by its elevation.
Rectangle {
    property real elevation: 1
    radius: height / 2
    opacity: 0.18
    transform: Translate { y: elevation }
}

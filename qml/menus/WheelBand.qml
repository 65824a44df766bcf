import QtQuick

// A plain rounded fill: the selection band of the iOS-style wheel pickers, or their background.
Rectangle {
    radius: 0
    color: "transparent"
}

import QtQuick

// The line between two items of a list with spacing and a divider thickness.
Rectangle {
    color: "#cac4d0"
}

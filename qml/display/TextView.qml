import QtQuick

Text {
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: 14
}

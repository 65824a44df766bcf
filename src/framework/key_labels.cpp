/*
 * Turns a key event into the label string the backend expects. keyLabel tries its cases in a fixed
 * order: keypad digits, the name table, modifiers (split by side in modifierLabel), function keys,
 * letters, other character codes upper-cased, and last the event's text. The order matters: a
 * keypad digit checked later would come out as a plain digit.
 */
#include "framework/key_labels.h"

#include <QHash>
#include <QKeyEvent>

namespace {

// Modifier keys by side: the right-hand keys are told apart by their X key symbols.
QString modifierLabel(const QKeyEvent &e)
{
    // A symbol equal to the value passed for that modifier labels the key Right; any other value,
    // including a platform that reports none, labels it Left.
    const quint32 sym = e.nativeVirtualKey();
    const auto side = [sym](quint32 right) { return sym == right ? QStringLiteral(" Right") : QStringLiteral(" Left"); };
    switch (e.key()) {
    case Qt::Key_Shift:
        return QStringLiteral("Shift") + side(0xffe2);
    case Qt::Key_Control:
        return QStringLiteral("Control") + side(0xffe4);
    case Qt::Key_Alt:
        return QStringLiteral("Alt") + side(0xffea);
    // AltGr and the Super keys carry their side in the key code itself, so no symbol is read.
    case Qt::Key_AltGr:
        return QStringLiteral("Alt Right");
    case Qt::Key_Meta:
        return QStringLiteral("Meta") + side(0xffe8);
    case Qt::Key_Super_L:
        return QStringLiteral("Meta Left");
    case Qt::Key_Super_R:
        return QStringLiteral("Meta Right");
    default:
        return {};
    }
}

} // namespace

QString keyLabel(const QKeyEvent &e)
{
    static const QHash<int, QString> names = {
        {Qt::Key_Return, "Enter"},         {Qt::Key_Enter, "Numpad Enter"},  {Qt::Key_Escape, "Escape"},
        {Qt::Key_Space, "Space"},          {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Tab, "Tab"},
        {Qt::Key_Backtab, "Tab"},          {Qt::Key_Delete, "Delete"},       {Qt::Key_Insert, "Insert"},
        {Qt::Key_Home, "Home"},            {Qt::Key_End, "End"},             {Qt::Key_PageUp, "Page Up"},
        {Qt::Key_PageDown, "Page Down"},   {Qt::Key_Left, "Arrow Left"},     {Qt::Key_Right, "Arrow Right"},
        {Qt::Key_Up, "Arrow Up"},          {Qt::Key_Down, "Arrow Down"},     {Qt::Key_CapsLock, "Caps Lock"},
        {Qt::Key_NumLock, "Num Lock"},     {Qt::Key_ScrollLock, "Scroll Lock"}, {Qt::Key_Print, "Print Screen"},
        {Qt::Key_Pause, "Pause"},          {Qt::Key_Menu, "Context Menu"},
    };
    const int key = e.key();
    // Example: keypad 7 arrives as Qt::Key_7 with KeypadModifier, giving offset 7 and "Numpad 7";
    // without the modifier the same code falls through to the character case and gives "7".
    if (e.modifiers().testFlag(Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return QStringLiteral("Numpad ") + QChar('0' + (key - Qt::Key_0));
    if (auto it = names.constFind(key); it != names.cend())
        return *it;
    if (isModifierKey(key))
        return modifierLabel(e);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar('A' + (key - Qt::Key_A));
    // Qt gives character keys their Unicode value and special keys codes from 0x01000000 up, so a
    // code below that is the character itself; upper-casing gives letters outside A–Z their
    // capital form.
    if (key < 0x01000000 && key > 0)
        return QString(QChar(key)).toUpper();
    return e.text();
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

#pragma once

// The label of a logical key as the backend expects it: upper-case letters, the printed
// character of other character keys, names for the rest ("Enter", "Arrow Left", "Shift Left").

#include <QString>

class QKeyEvent;

QString keyLabel(const QKeyEvent &event);
bool isModifierKey(int key);

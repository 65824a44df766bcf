#pragma once

class QQuickItem;

// True for the item that LayoutItem::setAbsorbsPointer() puts under a box: a surface with no
// input of its own, so a pointer area around it may take the presses it gets.
bool isPointerSink(const QQuickItem *item);

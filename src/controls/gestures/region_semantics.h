#pragma once

// What assistive tools learn about the region of a pointer-reading view (a tappable detector, a
// draggable, a dismissible item, a zoomable viewer): its item takes the QML context of a small
// semantics node look, made on first need, and carries the record and actions given. Without a
// record the region is left out (its children stay visible to the tools).

#include "framework/accessibility.h"

#include <optional>

class QQuickItem;
class RenderContext;

class RegionSemantics {
public:
    RegionSemantics(RenderContext *context, QQuickItem *item) : m_context(context), m_item(item) {}
    void set(const std::optional<accessibility::Semantics> &semantics, accessibility::Actions actions = {});

private:
    RenderContext *m_context;
    QQuickItem *m_item;
    QQuickItem *m_node = nullptr;
};

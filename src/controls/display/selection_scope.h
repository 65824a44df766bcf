#pragma once

// The link between a selection area and the texts inside it: texts under a SelectionArea are
// selectable and report their selection to it; the area keeps one selection at a time and
// reports it.

#include <QString>

class ControlWidget;
class QQuickItem;

class SelectionScope {
public:
    virtual ~SelectionScope() = default;
    // The selection of a text changed (empty: nothing selected there).
    virtual void textSelectionChanged(QQuickItem *text, const QString &selected) = 0;
};

// The view of the nearest SelectionArea around a widget, or null.
SelectionScope *selectionScopeOf(const ControlWidget *widget);

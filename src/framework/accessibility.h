#pragma once

// What a screen reader learns about a control and what it may do with it.
//
// Every interactive view describes the item that takes focus and input (usually its QML look)
// with one Semantics record and, where it can be driven, one Actions record. The helper writes
// them into Qt Quick's accessibility of that item (the attached `Accessible` object), which is
// what Qt's accessibility bridge publishes (AT-SPI on Linux):
//
//   accessibility::describe(look, {.role = QAccessible::CheckBox, .name = label,
//                                  .checkState = Qt::Checked});
//   accessibility::setActions(look, {.toggle = [this] { toggle(); }});
//
// Role, name and description are read from the record as given; states that the record leaves
// unset are cleared, so a later call with fewer states does not leave old ones behind. The item
// must be a QML look (made by RenderContext::createVisual), because the attached object is
// resolved through the look's QML context.
//
// Roles of template looks: Qt 6.4 takes the role of a QtQuick.Templates control from the template
// itself (Button, a checkable AbstractButton is a CheckBox, RadioButton, Slider), not from the
// attached object; a look picks the template whose role it needs, and the record's role is
// still written for plain items and later Qt versions.
//
// Values: for the value roles (Slider, SpinBox, ScrollBar, ProgressBar, Dial) Qt reads the
// number from the item's own "value" property and the range from "minimumValue",
// "maximumValue" and "stepSize"; a look that has such a role declares those properties. A value
// set by an assistive tool arrives as a write of "value" on the look (handle it like a user
// change there).
//
// Actions: an action with a handler is offered under Qt's standard name (press, toggle,
// increase, decrease); the handler runs on the UI thread when a tool invokes it. Handlers are
// replaced by the next setActions() call; an empty handler withdraws the action. Exceptions never
// leave a handler (they are logged).

#include <QAccessible>
#include <QString>

#include <functional>
#include <optional>

class QQuickItem;

namespace accessibility {

struct Semantics {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    // Checkable controls (check box, radio, switch, toggle button): the check state; Qt::
    // PartiallyChecked is the third state of a tristate check box. Unset: not checkable.
    std::optional<Qt::CheckState> checkState;
    std::optional<bool> selected; // selectable items (chips, segments): selected or not
    bool pressed = false;
    bool focusable = true;
    // Hidden from assistive tools (a label already merged into its toggle's name).
    bool ignored = false;
};

struct Actions {
    std::function<void()> press;
    std::function<void()> toggle;
    std::function<void()> increase;
    std::function<void()> decrease;
    std::function<void()> scrollUp;
    std::function<void()> scrollDown;
    std::function<void()> scrollLeft;
    std::function<void()> scrollRight;
};

// Writes the semantics into the item's accessibility. Returns false when the item has no QML
// context (nothing is written then).
bool describe(QQuickItem *item, const Semantics &semantics);
// Lets an item made in C++ (a layout item holding other items) carry semantics of its own: it
// takes the QML context of a look, whose imports name the attached object. Its child items are
// then its children for assistive tools.
void adoptContext(QQuickItem *item, QQuickItem *look);
// Hides an item (a label text) from assistive tools.
void ignore(QQuickItem *item);
void setActions(QQuickItem *item, Actions actions);

} // namespace accessibility

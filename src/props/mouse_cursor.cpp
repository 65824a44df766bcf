/*
 * Maps cursor names to Qt cursor shapes with one fixed table, matched after lower-casing the
 * input. The widget-state parser runs that same lookup for each state's value. The two control
 * getters read the "mouse_cursor" property and pass it to the plain or the per-state parser.
 */
#include "props/mouse_cursor.h"

#include "props/control_value.h"

#include <QLatin1StringView>

using namespace Qt::Literals::StringLiterals;

std::optional<Qt::CursorShape> parseMouseCursor(const Value &value)
{
    // One table row: a lower-case name and the shape it yields. Several names share a shape, so a
    // shape cannot be turned back into a single name.
    struct Entry {
        QLatin1StringView name;
        Qt::CursorShape shape;
    };
    // Substitutes where Qt has no shape of that name: alias -> link drag, cell -> cross,
    // context menu and disappearing -> arrow, vertical text -> I-beam, zoom -> cross,
    // one-sided resizes -> the two-sided resize of their axis.
    static const Entry table[] = {
        {"alias"_L1, Qt::DragLinkCursor},
        {"allscroll"_L1, Qt::SizeAllCursor},
        {"basic"_L1, Qt::ArrowCursor},
        {"cell"_L1, Qt::CrossCursor},
        {"click"_L1, Qt::PointingHandCursor},
        {"contextmenu"_L1, Qt::ArrowCursor},
        {"copy"_L1, Qt::DragCopyCursor},
        {"disappearing"_L1, Qt::ArrowCursor},
        {"forbidden"_L1, Qt::ForbiddenCursor},
        {"grab"_L1, Qt::OpenHandCursor},
        {"grabbing"_L1, Qt::ClosedHandCursor},
        {"help"_L1, Qt::WhatsThisCursor},
        {"move"_L1, Qt::SizeAllCursor},
        {"nodrop"_L1, Qt::ForbiddenCursor},
        {"none"_L1, Qt::BlankCursor},
        {"precise"_L1, Qt::CrossCursor},
        {"progress"_L1, Qt::BusyCursor},
        {"resizecolumn"_L1, Qt::SplitHCursor},
        {"resizedown"_L1, Qt::SizeVerCursor},
        {"resizedownleft"_L1, Qt::SizeBDiagCursor},
        {"resizedownright"_L1, Qt::SizeFDiagCursor},
        {"resizeleft"_L1, Qt::SizeHorCursor},
        {"resizeleftright"_L1, Qt::SizeHorCursor},
        {"resizeright"_L1, Qt::SizeHorCursor},
        {"resizerow"_L1, Qt::SplitVCursor},
        {"resizeup"_L1, Qt::SizeVerCursor},
        {"resizeupdown"_L1, Qt::SizeVerCursor},
        {"resizeupleft"_L1, Qt::SizeFDiagCursor},
        {"resizeupleftdownright"_L1, Qt::SizeFDiagCursor},
        {"resizeupright"_L1, Qt::SizeBDiagCursor},
        {"resizeuprightdownleft"_L1, Qt::SizeBDiagCursor},
        {"text"_L1, Qt::IBeamCursor},
        {"verticaltext"_L1, Qt::IBeamCursor},
        {"wait"_L1, Qt::WaitCursor},
        {"zoomin"_L1, Qt::CrossCursor},
        {"zoomout"_L1, Qt::CrossCursor},
    };
    // Values that are not strings, including null and numbers, give nothing instead of raising.
    if (!value.isString())
        return std::nullopt;
    // Lower-casing makes "resizeUpDown" match "resizeupdown". It follows that every table name
    // must be written in lower case, or it can never match.
    const QString name = value.toString().toLower();
    // Linear scan over the table; the names are distinct, so at most one row matches.
    for (const Entry &e : table)
        if (name == e.name)
            return e.shape;
    return std::nullopt;
}

std::optional<WidgetStateFromJSON<Qt::CursorShape>> parseWidgetStateMouseCursor(const Value &value)
{
    // Each state's entry goes through the same name lookup as a plain cursor.
    return getWidgetStateProperty<Qt::CursorShape>(value, [](const Value &v) { return parseMouseCursor(v); });
}

std::optional<Qt::CursorShape> getMouseCursor(const Control &control)
{
    // Both getters read the same "mouse_cursor" property. The getter a caller picks decides
    // whether a per-state map is read there or only a single name.
    return parseMouseCursor(controlValue(control, "mouse_cursor"));
}

std::optional<WidgetStateFromJSON<Qt::CursorShape>> getWidgetStateMouseCursor(const Control &control)
{
    return parseWidgetStateMouseCursor(controlValue(control, "mouse_cursor"));
}

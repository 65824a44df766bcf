#pragma once

// What the bars, the rail and the drawer share: their destinations (a pressable tile with an
// icon in a selection indicator and a label, reached by Tab, moved between with the arrow
// keys, selected with Enter or a click), the selection write-back, glyphs by name and plain
// text leaves.

#include "controls/buttons/button_support.h"
#include "framework/control_view.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "props/borders.h"
#include "props/icons.h"

#include <functional>
#include <memory>
#include <vector>

class RenderContext;

namespace nav {

// A box of a fixed height (a bar), whatever height its parent offers; -1: as offered.
class BarBox : public BoxLayout {
    Q_OBJECT
public:
    using BoxLayout::BoxLayout;
    void setFixedHeight(qreal height)
    {
        if (height != m_fixedHeight) {
            m_fixedHeight = height;
            markNeedsLayout();
        }
    }

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        return BoxLayout::performLayout(m_fixedHeight >= 0 ? c.tighten(std::nullopt, m_fixedHeight) : c);
    }

private:
    qreal m_fixedHeight = -1;
};

// A material glyph by name, for the buttons the bars make themselves (back, menu).
std::optional<IconGlyph> materialGlyph(const char *name);
QVariantMap glyphProps(const std::optional<IconGlyph> &glyph, qreal size, const QColor &color);
QVariantMap textProps(const QString &text, qreal size, int weight, const QColor &color, const QString &family);

// A leaf showing a look (TextView for texts and glyphs), kept by the caller.
class Leaf {
public:
    Leaf(RenderContext *context, QQuickItem *parent) : m_context(context), m_parent(parent) {}
    ~Leaf() { delete m_leaf; }
    VisualLeaf *show(const QVariantMap &props);
    void drop()
    {
        delete m_leaf;
        m_leaf = nullptr;
    }

private:
    RenderContext *m_context;
    QQuickItem *m_parent;
    VisualLeaf *m_leaf = nullptr;
};

struct DestinationLook {
    Axis direction = Axis::Vertical; // icon over label, or side by side
    QSizeF indicatorSize{64, 32};
    qreal indicatorRadius = 16;
    bool indicator = true;
    bool fillIndicator = false;      // the indicator is the whole tile (drawer)
    QColor indicatorColor, selectedIconColor, iconColor, selectedLabelColor, labelColor;
    qreal iconSize = 24;
    qreal labelSize = 12;
    int labelWeight = 500;
    qreal spacing = 4;
    QMarginsF padding;
    QMarginsF labelPadding;          // around each label
    QSizeF minSize;
    qreal tileRadius = -1;           // of the hover and press layer; -1: a stadium
    QColor overlayColor;             // hover and press layers are this color
    int indicatorMs = 0;             // a newly selected tile's indicator grows from its icon this long
};

// One destination as its control gives it.
struct Destination {
    ControlPtr control;     // for icon and label controls
    Value icon, selectedIcon;
    QString label;
    ControlPtr labelControl; // a control as the label (rails), instead of the text
    bool showLabel = true;
    bool enabled = true;
    bool selected = false;
    QString tooltip;
    QColor background = Qt::transparent; // the tile's own color while not selected
};

// A destination child of a bar, rail or drawer: its icons and text label, enabled unless it or
// its owner is disabled. Marks it to rebuild the owner when it changes.
Destination destinationOf(const ControlPtr &child, const Control &owner, bool selected);

// The destinations of one bar, rail or drawer, kept across builds by position.
class DestinationRow {
public:
    using WidgetFor = std::function<ControlWidget *(const QByteArray &slot, const ControlPtr &child)>;
    DestinationRow(ControlView *view, QQuickItem *parent, WidgetFor widgetFor);
    ~DestinationRow();

    // Brings the tiles up to date; onSelect(i) runs for a click or Enter on an enabled tile.
    // Arrows along `keyAxis` move the focus between tiles.
    QList<LayoutItem *> update(const QList<Destination> &destinations, const DestinationLook &look, Axis keyAxis,
                               std::function<void(int)> onSelect);
    // The pressable look of tile i (tests and focus).
    QQuickItem *look(int i) const;

private:
    struct Tile;
    ControlView *m_view;
    QQuickItem *m_parent;
    WidgetFor m_widgetFor;
    std::vector<std::unique_ptr<Tile>> m_tiles;
    std::function<void(int)> m_onSelect;
};

// The corner radius an "indicator_shape" (else the theme's shape) gives an indicator of the
// height (a stadium or a circle: half the height); the fallback when neither names a shape.
qreal indicatorRadius(const Value &shape, const ColorScheme *scheme, std::optional<OutlinedBorder> themed,
                      qreal height, qreal fallback);

// The border of an iOS-style bar on the side facing the page (bottom of a top bar, top of a tab
// bar): the "border" map's side there, else the theme's hairline.
void applyBarBorder(QQuickItem *surface, const Value &border, const ColorScheme *scheme, bool dark, bool onTop);

// The pattern every selection control follows: store the index, write "selected_index" back
// (sent to the backend, the control rebuilds) and send "change" with it.
void select(Control &control, int index);

} // namespace nav

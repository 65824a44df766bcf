// ExpansionPanelList: panels on a raised surface, each a header with an expand arrow over a body
// that opens below it. Open panels stand apart from their neighbours by "spacing"; collapsed
// neighbours are split by a divider. A toggle by the user writes the panel's "expanded" (the
// list rebuilds and the panel moves) and sends "change" with the panel's index on the list.

#include "controls/expansion/expansion_controls.h"
#include "controls/expansion/expansion_layout.h"
#include "controls/menus/tile_layout.h"
#include "controls/navigation/nav_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"

#include <QCursor>
#include <QPointer>

namespace {

// Open and close time for every panel in both directions, used with an in-out cubic curve.
constexpr int kExpandMs = 200;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

class ExpansionPanelListControl : public ItemControlView<FlexLayout> {
public:
    using ItemControlView::ItemControlView;
    // Panels are plain pointers held in m_panels. Each Panel's destructor frees its motion and its
    // outer box.
    ~ExpansionPanelListControl() override { qDeleteAll(m_panels); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ExpansionPanelList build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool enabled = !c.disabled();
        const qreal elevation = ui::number(c.get("elevation")).value_or(2.0);
        const qreal spacing = ui::number(c.get("spacing")).value_or(16.0);
        const QColor divider = ui::color(c.get("divider_color"), &s).value_or(s.outlineVariant);
        const QColor arrowColor = enabled ? ui::color(c.get("expanded_icon_color"), &s).value_or(s.onSurfaceVariant)
                                          : withAlpha(s.onSurface, 0.38);
        m_headerPadding = ui::insets(c.get("expanded_header_padding"), QMarginsF(0, 16, 0, 16));

        QList<ControlPtr> shown;
        for (const ControlPtr &child : c.children("controls")) {
            // This is set on every child, hidden ones included, before visibility filters the
            // list.
            child->setNotifyParent(true);
            if (child->visible())
                shown.append(child);
        }
        // Panels by control id: a panel that stays keeps its motion.
        QHash<qint64, Panel *> kept;
        QList<Panel *> order;
        for (const ControlPtr &child : shown) {
            // take() removes a reused panel from the old map, so what is left after this loop
            // belongs to controls that are no longer shown.
            Panel *panel = m_panels.take(child->id());
            if (!panel)
                panel = makePanel();
            panel->control = child;
            kept.insert(child->id(), panel);
            order.append(panel);
        }
        // Each leftover panel's header and content slots are reconciled to empty before the panel
        // is deleted.
        for (Panel *gone : std::as_const(m_panels)) {
            reconcile(slot("header", gone->id), {});
            reconcile(slot("content", gone->id), {});
            delete gone;
        }
        // m_order follows the order of the visible children, and m_panels maps the same panels by
        // control id.
        m_panels = kept;
        m_order = order;

        for (int i = 0; i < order.size(); ++i) {
            Panel &p = *order[i];
            const Control &pc = *p.control;
            p.id = pc.id();
            const bool expanded = pc.getBool("expanded");
            // A new panel starts in its state with no animation. An existing panel animates only
            // when the property differs from the motion's target, so a rebuild that happens
            // mid-move does not restart it.
            if (!p.built) {
                p.built = true;
                p.motion->jumpTo(expanded);
            } else if (expanded != p.motion->expanded()) {
                p.motion->moveTo(expanded, {kExpandMs, kExpandMs, QEasingCurve::InOutCubic, QEasingCurve::InOutCubic});
            }

            // Header: the header control (or a placeholder) with the arrow button at its end.
            LayoutItem *header = partOf(p, "header", QStringLiteral("Header Placeholder"), p.headerText);
            // The glyph is rebuilt on each build with the current color; show() turns it by the
            // motion value.
            p.arrowLeaf = p.arrowGlyph->show(nav::glyphProps(nav::materialGlyph("expand_more"), 24, arrowColor));
            p.arrowBox->setChild(p.arrowLeaf);
            p.arrowSurface->setProperty("enabled", enabled);
            p.arrowSurface->setCursor(QCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor));
            const bool tapHeader = pc.getBool("can_tap_header");
            p.headerSurface->setProperty("clickable", tapHeader);
            p.headerSurface->setProperty("enabled", enabled);
            p.headerSurface->setCursor(QCursor(tapHeader && enabled ? Qt::PointingHandCursor : Qt::ArrowCursor));
            p.headerSurface->setProperty("splashColor", ui::color(pc.get("splash_color"), &s).value_or(withAlpha(s.onSurface, 0.10)));
            p.headerSurface->setProperty("pressedColor", ui::color(pc.get("highlight_color"), &s).value_or(Qt::transparent));
            p.headerSurface->setProperty("hoverColor", withAlpha(s.onSurface, 0.08));
            p.headerSurface->setProperty("focusColor", withAlpha(s.onSurface, 0.10));
            // Only the title slot (the header part) and the trailing slot (the arrow box) are
            // filled.
            p.header->setParts(nullptr, header, nullptr, nullptr, p.arrowBox);
            accessibility::describe(p.arrowSurface, {.role = QAccessible::Button,
                                                     .name = expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand")});
            // The action captures the id, not the panel, so toggle() looks the panel up again and
            // does nothing once it is gone.
            accessibility::setActions(p.arrowSurface, {.press = [this, id = p.id] { toggle(id); }});

            // Body: the content control (or a placeholder).
            p.body->setChild(partOf(p, "content", QStringLiteral("Body Placeholder"), p.bodyText));
            p.layout->setParts(p.header, p.body);

            // Surface: the panel color with the list's elevation; a divider under a collapsed
            // panel that meets another one.
            p.paint = {};
            p.paint.decoration.color = ui::color(pc.get("bgcolor"), &s).value_or(s.surface);
            p.paint.decoration.shadows = boxpainter::elevationShadows(elevation, s.shadow);
            p.divider = divider;
            p.spacing = spacing;
        }
        // Panels stack vertically, each stretched to the list's width.
        m_item->setParams({.direction = Axis::Vertical, .crossAlignment = CrossAxisAlignment::Stretch,
                           .mainSizeMin = true, .rtl = widget()->isRtl()});
        QList<LayoutItem *> boxes;
        for (Panel *p : std::as_const(order))
            boxes.append(p->outer);
        m_item->setLayoutChildren(boxes);
        // This runs only after every panel is in m_order, because show() also updates the
        // neighbours' gaps from their motion values.
        for (Panel *p : std::as_const(order))
            show(*p);
    }

private:
    struct Panel {
        ~Panel()
        {
            // The texts live inside the panel's items: let go of them first.
            arrowGlyph.reset();
            headerText.reset();
            bodyText.reset();
            // The motion has no QObject parent (see makePanel), so it is deleted here. Items whose
            // QObject ancestor is outer go with it.
            delete motion;
            delete outer;
        }
        qint64 id = 0;
        ControlPtr control;
        BoxLayout *outer = nullptr;      // the gap around an open panel
        ExpansionLayout *layout = nullptr;
        TileLayout *header = nullptr;
        QQuickItem *headerSurface = nullptr;
        BoxLayout *arrowBox = nullptr;
        QQuickItem *arrowSurface = nullptr;
        std::unique_ptr<nav::Leaf> arrowGlyph, headerText, bodyText;
        VisualLeaf *arrowLeaf = nullptr;
        BoxLayout *body = nullptr;
        BoxDecorationItem *surface = nullptr;
        ExpansionMotion *motion = nullptr;
        BoxPaint paint;
        QColor divider;
        qreal spacing = 16;
        bool built = false;
    };

    // The reconcile key for one part of one panel: part "header" and id 42 give "header:42".
    static QByteArray slot(const char *part, qint64 id) { return QByteArray(part) + ':' + QByteArray::number(id); }

    Panel *makePanel()
    {
        auto *p = new Panel;
        // The QObject ownership chain is list item → outer → layout → header and body, with
        // arrowBox under header.
        p->outer = new BoxLayout;
        p->outer->setParent(m_item);
        p->layout = new ExpansionLayout;
        p->layout->setParent(p->outer);
        p->outer->setChild(p->layout);
        p->surface = new BoxDecorationItem;
        p->layout->setBackground(p->surface);
        p->header = new TileLayout;
        p->header->setParent(p->layout);
        // One relay serves both the header surface and the arrow surface. A click from either
        // toggles the panel by its current id; the header reacts only when build() sets it
        // clickable from "can_tap_header".
        auto *relay = new EventRelay([this, p](const QString &name, const QVariant &) {
            if (name == QLatin1String("click"))
                toggle(p->id);
        }, p->header);
        p->headerSurface = context()->createVisual(QStringLiteral("TileSurface"), p->header,
                                                   {{"relay", QVariant::fromValue<QObject *>(relay)}});
        p->header->setSurface(p->headerSurface);
        p->arrowBox = new BoxLayout;
        p->arrowBox->setParent(p->header);
        // The minimum size gives the arrow a 48 × 48 tap area whatever the glyph size.
        p->arrowBox->setMinSize({48, 48});
        p->arrowSurface = context()->createVisual(QStringLiteral("TileSurface"), p->arrowBox,
                                                  {{"relay", QVariant::fromValue<QObject *>(relay)},
                                                   {"clickable", true},
                                                   {"radius", -1},
                                                   {"hoverColor", withAlpha(theme().scheme.onSurface, 0.08)},
                                                   {"focusColor", withAlpha(theme().scheme.onSurface, 0.10)},
                                                   {"splashColor", withAlpha(theme().scheme.onSurface, 0.10)}});
        p->arrowBox->setBackground(p->arrowSurface);
        // Separate leaves hold the arrow glyph, the placeholder header text and the placeholder
        // body text, each hosted by the item it belongs to.
        p->arrowGlyph = std::make_unique<nav::Leaf>(context(), p->arrowBox);
        p->headerText = std::make_unique<nav::Leaf>(context(), p->header);
        p->body = new BoxLayout;
        p->body->setParent(p->layout);
        p->bodyText = std::make_unique<nav::Leaf>(context(), p->body);
        // Every step of the motion, including jumpTo(), re-runs show() for this panel.
        p->motion = new ExpansionMotion([this, p](qreal) { show(*p); }, nullptr);
        return p;
    }

    // The control in a panel's property, or a list tile text in its place.
    LayoutItem *partOf(Panel &p, const char *part, const QString &placeholder, std::unique_ptr<nav::Leaf> &text)
    {
        const Value v = p.control->get(part);
        // Only a control value counts; any other value in the property falls back to the
        // placeholder.
        ControlPtr child = v.isControl() ? v.control() : nullptr;
        // A hidden or absent control reconciles the slot to empty, which also removes a widget
        // left from an earlier build.
        const QList<ControlWidget *> widgets = reconcile(slot(part, p.id), child && child->visible() ? QList<ControlPtr>{child} : QList<ControlPtr>{});
        if (!widgets.isEmpty()) {
            // The placeholder text is dropped while a real widget fills the part.
            text->drop();
            return widgets.first();
        }
        const TextStyle body = theme().material.textTheme.style(TextTheme::BodyLarge);
        // The placeholder uses the BodyLarge size (16 when unset) at weight 400 in onSurface.
        VisualLeaf *leaf = text->show(nav::textProps(placeholder, body.fontSize.value_or(16), 400, theme().scheme.onSurface,
                                                     theme().fontFamily));
        return leaf;
    }

    // Brings one panel to its motion's step: body share, arrow turn, header padding, the gap
    // around it and the divider below it.
    void show(Panel &p)
    {
        const qreal t = p.motion->value();
        // Everything scales with t. At t = 0.5 a top padding of 16 becomes 8 and the arrow turns
        // 90 degrees.
        p.layout->setFactor(t);
        if (p.arrowLeaf)
            p.arrowLeaf->setRotation(t * 180);
        TileLayout::Params hp;
        hp.padding = QMarginsF(m_headerPadding.left() * t, m_headerPadding.top() * t, m_headerPadding.right() * t,
                               m_headerPadding.bottom() * t);
        hp.minHeight = 48;
        hp.minVerticalPadding = 0;
        hp.trailingGap = 0;
        hp.alignment = ListTileTitleAlignment::Center;
        hp.rtl = widget()->isRtl();
        p.header->setParams(hp);
        // A panel missing from m_order gives -1 and skips the gap updates. The neighbours are
        // redone too, because their gaps depend on this panel's value.
        const int i = m_order.indexOf(&p);
        for (int k : {i - 1, i, i + 1})
            if (i >= 0 && k >= 0 && k < m_order.size())
                showGaps(*m_order[k], k);
    }

    // The gap around an open panel (half the spacing on each side it meets another panel) and
    // the divider between two closed ones.
    void showGaps(Panel &p, int i)
    {
        auto open = [&](int k) { return k >= 0 && k < m_order.size() ? m_order[k]->motion->value() : 0.0; };
        const qreal t = p.motion->value();
        // Each inner side gets half the spacing, scaled by the larger of this panel's value and
        // the neighbour's, so both sides of a seam get the same share. With spacing 16, panel i at
        // 0.5 and panel i+1 at 0: after = 8 × 0.5 = 4, and the neighbour's before is also 4, for a
        // gap of 8.
        const qreal before = i > 0 ? p.spacing / 2 * std::max(t, open(i - 1)) : 0;
        const qreal after = i + 1 < m_order.size() ? p.spacing / 2 * std::max(t, open(i + 1)) : 0;
        p.outer->setPadding(QMarginsF(0, before, 0, after));
        BoxPaint paint = p.paint;
        // A divider appears only where the gap below is exactly 0, that is, where this panel and
        // the next are both fully closed. The last panel never gets one.
        if (i + 1 < m_order.size() && after == 0) {
            Border border;
            border.bottom = BorderSide{p.divider, 1, BorderStyle::Solid, -1};
            paint.decoration.border = border;
        }
        // Comparing first skips setPaint on steps that leave the paint unchanged.
        if (paint != p.surface->paint())
            p.surface->setPaint(paint);
    }

    void toggle(qint64 id)
    {
        const ControlPtr c = control();
        if (c->disabled())
            return;
        // indexOf(nullptr) gives -1 for an unknown id, so the check below returns early for it.
        const int index = m_order.indexOf(m_panels.value(id));
        Panel *p = m_panels.value(id);
        if (!p || index < 0)
            return;
        const ControlPtr panel = p->control;
        // The new value flips the motion's target rather than the stored property, so a second tap
        // mid-move reverses it. No moveTo() happens here: build() starts the motion once it sees
        // the changed property.
        panel->updateProperties(ValueMap{{"expanded", !p->motion->expanded()}}, true, true);
        // The index counts visible panels only, in their shown order.
        c->triggerEvent(QStringLiteral("change"), index);
    }

    QHash<qint64, Panel *> m_panels;
    QList<Panel *> m_order;
    QMarginsF m_headerPadding;
};

} // namespace

std::unique_ptr<ControlView> createExpansionPanelListControl(ControlWidget *widget)
{
    return std::make_unique<ExpansionPanelListControl>(widget);
}

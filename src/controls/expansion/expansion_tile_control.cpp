// ExpansionTile: a Material 3 list tile whose tap opens or closes the children below it. The
// arrow turns with the opening; colors and shapes follow the state. A toggle by the user writes
// "expanded" back and sends "change"; a new "expanded" from the backend drives the tile after
// the frame.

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
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/animations.h"
#include "props/borders.h"
#include "props/enums.h"
#include "props/geometry.h"
#include "props/text_style.h"
#include "props/theme.h"
#include "props/theme_types.h"

#include <QCursor>
#include <QPointer>

namespace {

// Blends linearly per channel, alpha included. Black to white at t = 0.25 gives 0.25 in each color
// channel.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

class ExpansionTileControl : public ItemControlView<ExpansionLayout> {
public:
    explicit ExpansionTileControl(ControlWidget *widget)
        : ItemControlView(widget), m_arrow(context(), m_item)
    {
        m_header = new TileLayout;
        m_header->setParent(m_item);
        // The relay is parented to m_item, and any "click" it carries toggles the tile.
        m_relay = new EventRelay([this](const QString &name, const QVariant &) {
            if (name == QLatin1String("click"))
                toggle();
        }, m_item);
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_header,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)}, {"clickable", true}});
        m_header->setSurface(m_surface);
        m_background = new BoxDecorationItem;
        m_item->setBackground(m_background);
        m_body = new BoxLayout;
        m_body->setParent(m_item);
        m_column = new FlexLayout;
        m_column->setParent(m_body);
        m_body->setChild(m_column);
        // Every animation step, including jumpTo(), repaints through show(t).
        m_motion = new ExpansionMotion([this](qreal t) { show(t); }, m_item);
        // After a close settles, the rebuild finds nothing that keeps the children, so build()
        // reconciles them away.
        QObject::connect(m_motion, &ExpansionMotion::settled, m_item, [this] {
            // Closed children are dropped unless they keep their state.
            if (!m_motion->expanded() && !control()->getBool("maintain_state"))
                this->widget()->rebuild();
        });
    }

    ~ExpansionTileControl() override { delete m_motion; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ExpansionTile build: %1").arg(c.id()));
        const Value title = c.get("title");
        // The title must be a string or a visible control; otherwise the build throws.
        if (!title.isString() && !(title.isControl() && title.control()->visible()))
            throw VornError(QStringLiteral("ExpansionTile.title must be provided and visible"));
        const auto cross = getCrossAxisAlignment(c, "expanded_cross_axis_alignment", CrossAxisAlignment::Center)
                               .value_or(CrossAxisAlignment::Center);
        if (cross == CrossAxisAlignment::Baseline)
            throw VornError(QStringLiteral(
                "CrossAxisAlignment.BASELINE is not supported since the expanded controls are aligned in a column, not "
                "a row. Try aligning the controls differently."));

        // The state: the first build takes "expanded" as it is; a later change from the backend
        // moves the tile after this frame.
        const bool expanded = c.getBool("expanded");
        if (!m_built) {
            m_built = true;
            // m_last holds the last "expanded" acted on, so later builds with the same value do
            // nothing.
            m_last = expanded;
            m_motion->jumpTo(expanded);
        } else if (expanded != m_last) {
            m_last = expanded;
            // The move is queued to run after this build. The guard turns it into a no-op if the
            // item is destroyed first.
            QPointer<QQuickItem> guard(m_item);
            QMetaObject::invokeMethod(m_item, [this, guard, expanded] {
                if (guard)
                    m_motion->moveTo(expanded, timing());
            }, Qt::QueuedConnection);
        }
        // This follows the motion's target, not the property, so while a queued move is pending
        // this build still uses the old state's colors.
        const bool open = m_motion->expanded();

        const ColorScheme &s = theme().scheme;
        m_theme = theme().material.component("expansion_tile_theme");
        const ComponentTheme listTheme = theme().material.component("list_tile_theme");
        // The control's property wins, then the expansion_tile_theme entry, then the given
        // default.
        auto color = [&](QByteArrayView key, const QColor &def) {
            return ui::color(c.get(key), &s).value_or(m_theme.get<QColor>(key).value_or(def));
        };
        m_colors.text = color("text_color", s.onSurface);
        m_colors.collapsedText = color("collapsed_text_color", s.onSurface);
        m_colors.icon = color("icon_color", s.primary);
        m_colors.collapsedIcon = color("collapsed_icon_color", s.onSurfaceVariant);
        m_colors.bg = color("bgcolor", Qt::transparent);
        m_colors.collapsedBg = color("collapsed_bgcolor", Qt::transparent);
        m_shape = parseOutlinedBorder(c.get("shape"), &s, m_theme.get<OutlinedBorder>("shape"));
        m_collapsedShape = parseOutlinedBorder(c.get("collapsed_shape"), &s, m_theme.get<OutlinedBorder>("collapsed_shape"));

        const bool enabled = !c.disabled();
        // When disabled, text and icon both use onSurface at 38% alpha.
        const QColor textColor = enabled ? (open ? m_colors.text : m_colors.collapsedText) : disabled(s);
        const QColor iconColor = enabled ? (open ? m_colors.icon : m_colors.collapsedIcon) : disabled(s);
        widget()->setContentColor(textColor);

        // The header: a list tile with the arrow on the side of the affinity.
        const TextTheme &type = theme().material.textTheme;
        // An explicit bool "dense" overrides the list tile theme.
        const bool dense = c.get("dense").isBool() ? c.getBool("dense") : listTheme.get<bool>("dense").value_or(false);
        TextStyle titleStyle = type.style(TextTheme::BodyLarge);
        titleStyle.color = textColor;
        TextStyle subtitleStyle = type.style(TextTheme::BodyMedium);
        subtitleStyle.color = enabled ? s.onSurfaceVariant : disabled(s);
        if (dense) {
            titleStyle.fontSize = 13;
            subtitleStyle.fontSize = 12;
        }
        const auto affinity = parseListTileControlAffinity(c.get("affinity"))
                                  .value_or(ListTileControlAffinity::Trailing);
        const bool showTrailing = c.getBool("show_trailing_icon", true);
        LayoutItem *leading = buildIconOrWidget("leading", iconColor, 24);
        LayoutItem *arrow = nullptr;
        // The arrow shows with Leading affinity and no leading item, or with any other affinity
        // when the trailing icon is shown and "trailing" is nil. With Trailing affinity and
        // show_trailing_icon false, there is no arrow.
        if ((affinity == ListTileControlAffinity::Leading && !leading)
            || (affinity != ListTileControlAffinity::Leading && showTrailing && c.get("trailing").isNil())) {
            arrow = m_arrowLeaf = m_arrow.show(nav::glyphProps(nav::materialGlyph("expand_more"), 24, iconColor));
        } else {
            m_arrow.drop();
            m_arrowLeaf = nullptr;
        }
        if (affinity == ListTileControlAffinity::Leading && !leading)
            leading = arrow;
        LayoutItem *trailing = showTrailing ? buildIconOrWidget("trailing", iconColor, 24) : nullptr;
        // Reconciling to empty removes any trailing widget left from an earlier build.
        if (!showTrailing)
            reconcile("trailing", {});
        if (affinity != ListTileControlAffinity::Leading && !trailing)
            trailing = arrow;
        LayoutItem *titleItem = buildTextOrWidget("title", &titleStyle);
        LayoutItem *subtitleItem = buildTextOrWidget("subtitle", &subtitleStyle);
        for (LayoutItem *text : {titleItem, subtitleItem})
            if (auto *leaf = qobject_cast<VisualLeaf *>(text))
                leaf->setWrapsWidth(true);
        m_header->setParts(leading, titleItem, subtitleItem, nullptr, trailing);

        const VisualDensity density = getVisualDensity(c).value_or(
            listTheme.get<VisualDensity>("visual_density").value_or(theme().material.visualDensity));
        TileLayout::Params p;
        const bool hasSubtitle = !c.get("subtitle").isNil();
        p.minHeight = ui::number(c.get("min_tile_height"))
                          .value_or((dense ? (hasSubtitle ? 64 : 48) : (hasSubtitle ? 72 : 56)) + density.vertical * 4);
        p.padding = c.get("tile_padding").isNil()
                        ? m_theme.get<QMarginsF>("tile_padding").value_or(QMarginsF(16, 0, 24, 0))
                        : ui::insets(c.get("tile_padding"));
        p.rtl = widget()->isRtl();
        // In RTL, left and right are swapped, so the default 16 / 24 becomes 24 on the left and 16
        // on the right.
        if (p.rtl)
            p.padding = QMarginsF(p.padding.right(), p.padding.top(), p.padding.left(), p.padding.bottom());
        p.alignment = ListTileTitleAlignment::Center;
        m_header->setParams(p);

        const QColor layer = s.onSurface;
        auto withAlpha = [](QColor col, qreal a) {
            col.setAlphaF(a);
            return col;
        };
        m_surface->setProperty("enabled", enabled);
        m_surface->setProperty("hoverColor", withAlpha(layer, 0.08));
        m_surface->setProperty("focusColor", withAlpha(layer, 0.10));
        m_surface->setProperty("splashColor", withAlpha(layer, 0.10));
        m_surface->setCursor(QCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor));
        const QString name = title.isString() ? title.toString() : QString();
        accessibility::describe(m_surface, {.role = QAccessible::ListItem, .name = name,
                                            .description = open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed")});
        accessibility::setActions(m_surface, {.press = [this] { toggle(); }});

        // The children: kept while open, opening (a new "expanded" moves the tile after this
        // build) or moving, and while closed with "maintain_state".
        const bool keep = open || expanded || m_motion->isMoving() || c.getBool("maintain_state");
        const QList<ControlWidget *> kids = keep ? buildWidgets("controls") : reconcile("controls", {});
        FlexLayout::Params column;
        column.direction = Axis::Vertical;
        column.crossAlignment = cross;
        column.mainSizeMin = true;
        column.rtl = widget()->isRtl();
        m_column->setParams(column);
        // The children stand in a vertical column whose cross alignment comes from
        // expanded_cross_axis_alignment.
        m_column->setLayoutChildren(QList<LayoutItem *>(kids.cbegin(), kids.cend()));
        const QMarginsF padding = c.get("controls_padding").isNil()
                                      ? m_theme.get<QMarginsF>("controls_padding").value_or(QMarginsF())
                                      : ui::insets(c.get("controls_padding"));
        m_body->setPadding(padding);
        Alignment align = parseAlignment(c.get("expanded_alignment"))
                              .value_or(m_theme.get<Alignment>("expanded_alignment").value_or(Alignment::center()));
        m_body->setAlignment(LayoutAlignment{align.x, align.y});
        // With no kept children, the body is taken out of the layout entirely.
        m_item->setParts(m_header, keep ? m_body : nullptr);
        const auto clip = parseClip(c.get("clip_behavior"))
                              .value_or(m_theme.get<ThemeEnum>("clip_behavior").value_or(ThemeEnum{}).as<ClipBehavior>());
        // The body's own clip follows clip_behavior; the whole layout also clips while partly
        // open.
        m_body->setClip(clip != ClipBehavior::None);
        // Reapplies the current motion value so the factor, colors and shape match the freshly
        // built parts.
        show(m_motion->value());
    }

private:
    static QColor disabled(const ColorScheme &s)
    {
        QColor c = s.onSurface;
        c.setAlphaF(0.38);
        return c;
    }

    ExpansionMotion::Timing timing() const
    {
        // The control's animation_style wins, then the theme's, then an empty style that leaves
        // Timing's defaults.
        const AnimationStyle style = getAnimationStyle(*control(), "animation_style")
                                         .value_or(m_theme.get<AnimationStyle>("expansion_animation_style")
                                                       .value_or(AnimationStyle{}));
        ExpansionMotion::Timing t;
        if (style.duration)
            t.durationMs = int(style.duration->milliseconds());
        // The reverse duration falls back to the forward one, which itself defaults to 200 ms.
        t.reverseDurationMs = style.reverseDuration ? int(style.reverseDuration->milliseconds()) : t.durationMs;
        if (style.curve)
            t.curve = *style.curve;
        // The reverse curve likewise falls back to the forward curve.
        t.reverseCurve = style.reverseCurve.value_or(t.curve);
        return t;
    }

    // One step of the opening: the body's share, the arrow's turn, the state's colors and shape.
    void show(qreal t)
    {
        m_item->setFactor(t);
        if (m_arrowLeaf) {
            m_arrowLeaf->setRotation(t * 180);
            // The icon color follows t only when enabled; a disabled tile keeps the color set in
            // build().
            if (!control()->disabled())
                m_arrowLeaf->visual()->setProperty("color", mix(m_colors.collapsedIcon, m_colors.icon, t));
        }
        BoxPaint paint;
        paint.decoration.color = mix(m_colors.collapsedBg, m_colors.bg, t);
        // The shape switches at the halfway point instead of blending.
        const auto &shape = t >= 0.5 ? m_shape : m_collapsedShape;
        if (shape)
            paint.shape = *shape;
        if (paint != m_background->paint())
            m_background->setPaint(paint);
    }

    void toggle()
    {
        const ControlPtr c = control();
        if (c->disabled())
            return;
        // Based on the motion's target, so a tap mid-move reverses it.
        const bool expanded = !m_motion->expanded();
        // Recording the value here keeps the rebuild below from queueing a second move for the
        // same change.
        m_last = expanded;
        c->updateProperties(ValueMap{{"expanded", expanded}}, true, false);
        c->triggerEvent(QStringLiteral("change"), expanded);
        // The move starts at once, then the rebuild keeps the children, since the motion is now
        // running or the tile is open.
        m_motion->moveTo(expanded, timing());
        widget()->rebuild();
    }

    struct Colors {
        QColor text, collapsedText, icon, collapsedIcon, bg, collapsedBg;
    } m_colors;
    std::optional<OutlinedBorder> m_shape, m_collapsedShape;
    ComponentTheme m_theme;
    TileLayout *m_header;
    QQuickItem *m_surface;
    EventRelay *m_relay;
    BoxDecorationItem *m_background;
    BoxLayout *m_body;
    FlexLayout *m_column;
    nav::Leaf m_arrow;
    VisualLeaf *m_arrowLeaf = nullptr;
    ExpansionMotion *m_motion;
    // Set by the first build, which jumps straight to the state.
    bool m_built = false;
    bool m_last = false;
};

} // namespace

std::unique_ptr<ControlView> createExpansionTileControl(ControlWidget *widget)
{
    return std::make_unique<ExpansionTileControl>(widget);
}

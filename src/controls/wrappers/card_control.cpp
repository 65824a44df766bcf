// Card: a Material 3 surface around one optional child, in the elevated, filled or outlined
// variant, drawn by the box painter (surface color with the tint of its elevation, shadows of
// the elevation, the shape and its border), inside its margin.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/colors.h"
#include "props/geometry.h"
#include "props/theme.h"

namespace {

enum class Variant { Elevated, Filled, Outlined };

// How much of the tint color lies over a surface at an elevation (Material 3 tonal elevation).
qreal tintOpacity(qreal elevation)
{
    // Pairs of elevation and tint opacity, in rising elevation; the opacity between two
    // neighbouring levels is read off the straight line joining them.
    static constexpr std::pair<qreal, qreal> kLevels[] = {{0, 0}, {1, 0.05}, {3, 0.08}, {6, 0.11}, {8, 0.12}, {12, 0.14}};
    // Zero or negative elevation gets no tint. An elevation below 1 still interpolates from the
    // first pair, so 0.5 gives 0.025.
    if (elevation <= 0)
        return 0;
    for (size_t i = 1; i < std::size(kLevels); ++i) {
        const auto [e1, o1] = kLevels[i];
        if (elevation <= e1) {
            const auto [e0, o0] = kLevels[i - 1];
            // For elevation 2, the pair {3, 0.08} is the first at or above it. The result is 0.05
            // + (0.08 - 0.05) * (2 - 1) / (3 - 1) = 0.065.
            return o0 + (o1 - o0) * (elevation - e0) / (e1 - e0);
        }
    }
    // Any elevation above the last level, 12, keeps that level's opacity.
    return 0.14;
}

// Blends each colour channel linearly from bottom towards top by opacity, keeping the bottom's
// alpha. Opacity 0 returns the bottom colour and 1 returns the top's red, green and blue.
QColor over(const QColor &top, qreal opacity, const QColor &bottom)
{
    return QColor::fromRgbF(bottom.redF() + (top.redF() - bottom.redF()) * opacity,
                            bottom.greenF() + (top.greenF() - bottom.greenF()) * opacity,
                            bottom.blueF() + (top.blueF() - bottom.blueF()) * opacity, bottom.alphaF());
}

// The outer box only pads by the margin. The inner surface box carries the painted background, the
// clip and the content. A second painter above the content draws the border when it goes in front.
class CardControl : public ItemControlView<BoxLayout> {
public:
    explicit CardControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_surface = new BoxLayout(m_item);
        m_background = new BoxDecorationItem;
        m_surface->setBackground(m_background);
        m_item->setChild(m_surface);
        m_foreground = new BoxDecorationItem(m_surface);
        // A high z puts the foreground painter above the content items of the surface, so the
        // border is drawn over them.
        m_foreground->setZ(1000);
        // The foreground is a child item that is not laid out, so it follows the surface's size
        // through its width and height signals.
        auto follow = [this] { m_foreground->setSize(m_surface->size()); };
        QObject::connect(m_surface, &QQuickItem::widthChanged, m_foreground, follow);
        QObject::connect(m_surface, &QQuickItem::heightChanged, m_foreground, follow);
    }

    QList<QByteArray> ownProperties() const override { return {"margin"}; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Card build: %1").arg(c.id()));
        const ColorScheme &scheme = theme().scheme;
        const ComponentTheme cardTheme = theme().material.component("card_theme");
        const QString variantName = c.getString("variant", QStringLiteral("elevated")).toLower();
        const Variant variant = variantName == QLatin1String("filled")     ? Variant::Filled
                                : variantName == QLatin1String("outlined") ? Variant::Outlined
                                                                           : Variant::Elevated;

        // Colour precedence: the variant's default, then the card theme's colour, then the
        // control's own bgcolor.
        QColor color = variant == Variant::Filled     ? scheme.surfaceContainerHighest
                       : variant == Variant::Outlined ? scheme.surface
                                                      : scheme.surfaceContainerLow;
        color = cardTheme.get<QColor>("color").value_or(color);
        if (auto own = ui::color(c.get("bgcolor"), &scheme))
            color = *own;
        // Own shadow_color first, then the theme's, then the scheme's shadow.
        const QColor shadow = ui::color(c.get("shadow_color"), &scheme)
                                  .value_or(cardTheme.get<QColor>("shadow_color").value_or(scheme.shadow));
        // Unless the control or the theme sets it, only the elevated variant has elevation 1;
        // filled and outlined have 0.
        const qreal elevation = ui::number(c.get("elevation"))
                                    .value_or(cardTheme.get<double>("elevation").value_or(variant == Variant::Elevated ? 1 : 0));
        // A card on the plain surface color takes on the tint of its elevation.
        if (color == scheme.surface && scheme.surfaceTint.isValid())
            color = over(scheme.surfaceTint, tintOpacity(elevation), color);

        // The default shape is a rounded rectangle of radius 12, with a 1-pixel outline for the
        // outlined variant. A theme or own shape replaces the whole shape, including that outline.
        OutlinedBorder shape = OutlinedBorder::ofKind(ShapeKind::RoundedRectangle);
        shape.radius = BorderRadius::circular(12);
        if (variant == Variant::Outlined)
            shape.side = BorderSide{scheme.outlineVariant, 1, BorderStyle::Solid, -1};
        shape = cardTheme.get<OutlinedBorder>("shape").value_or(shape);
        if (auto own = parseOutlinedBorder(c.get("shape"), &scheme))
            shape = *own;

        // With no margin set, the theme's margin is used, or 4 on every side.
        const QMarginsF margin = c.get("margin").isNil() ? cardTheme.get<QMarginsF>("margin").value_or(QMarginsF(4, 4, 4, 4))
                                                          : ui::insets(c.get("margin"));
        m_item->setPadding(margin);

        // The border in front of the content (the default) or under it with the surface.
        const bool borderInFront = c.getBool("show_border_on_foreground", true);
        // When the border goes in front, the surface is painted without its side so the border is
        // not drawn twice.
        BoxPaint surface;
        surface.decoration.color = color;
        surface.decoration.shadows = boxpainter::elevationShadows(elevation, shadow);
        surface.shape = shape;
        if (borderInFront)
            surface.shape->side = BorderSide::none();
        m_background->setPaint(surface);
        // The border paint stays empty when the border goes under the content or the shape has no
        // side, so the foreground then draws nothing.
        BoxPaint border;
        if (borderInFront && !shape.side.isNone())
            border.shape = shape;
        m_foreground->setPaint(border);

        const auto clip = parseClip(c.get("clip_behavior"))
                              .value_or(cardTheme.get<ThemeEnum>("clip_behavior").value_or(ThemeEnum{}).as<ClipBehavior>());
        // Every clip behaviour other than None turns clipping on.
        m_surface->setClip(clip != ClipBehavior::None);
        m_surface->setChild(buildWidget("content"));

        // One node for the card and what it holds, unless it is no semantic container.
        if (c.getBool("semantic_container", true)) {
            // The node is created once and kept across builds. It is deleted when
            // semantic_container turns false and is created again if it turns true later.
            if (!m_node)
                m_node = context()->createVisual(QStringLiteral("SemanticsNode"), m_surface);
            accessibility::describe(m_node, {.role = QAccessible::Grouping, .focusable = false});
        } else {
            delete m_node;
            m_node = nullptr;
        }
    }

private:
    BoxLayout *m_surface;
    BoxDecorationItem *m_background;
    BoxDecorationItem *m_foreground;
    // Null whenever the card is not a semantic container.
    QQuickItem *m_node = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createCardControl(ControlWidget *widget)
{
    return std::make_unique<CardControl>(widget);
}

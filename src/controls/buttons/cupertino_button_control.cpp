// The iOS-style button: plain, filled or tinted (by type name), in three sizes; it fades while
// pressed.

#include "controls/buttons/button_support.h"
#include "controls/buttons/buttons_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "props/button_style.h"
#include "props/mouse_cursor.h"

#include <QCursor>

using toggles::withAlpha;

namespace {

enum class Kind { Plain, Filled, Tinted };

// The Material type names map too, since adaptive buttons also reach this view: FilledButton draws
// filled, FilledTonalButton tinted, and any other name plain.
Kind kindFor(const QString &type)
{
    if (type == QLatin1String("CupertinoFilledButton") || type == QLatin1String("FilledButton"))
        return Kind::Filled;
    if (type == QLatin1String("CupertinoTintedButton") || type == QLatin1String("FilledTonalButton"))
        return Kind::Tinted;
    return Kind::Plain;
}

// Padding, minimum height and font size of the three size styles.
struct SizeStyle {
    QMarginsF padding;
    qreal minHeight;
    qreal fontSize;
};

// Any size other than Small or Medium takes the 44-pixel style with a 17-pixel font.
SizeStyle sizeStyle(CupertinoButtonSize size)
{
    switch (size) {
    case CupertinoButtonSize::Small:
        return {{12, 4, 12, 4}, 28, 15};
    case CupertinoButtonSize::Medium:
        return {{16, 6, 16, 6}, 32, 15};
    default:
        return {{20, 10, 20, 10}, 44, 17};
    }
}

class CupertinoButtonControl : public ControlView {
public:
    explicit CupertinoButtonControl(ControlWidget *widget)
        : ControlView(widget),
          m_surface(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &d) {
              // Every input goes through the shared handler, so hover, long press, focus and blur
              // all reach the control.
              buttons::reportButtonInput(*control(), n, d);
          })),
          m_focus(QStringLiteral("CupertinoButton"), m_surface.look)
    {
        m_focus.attach(control());
        m_row = new FlexLayout;
        m_row->setParent(widget);
        if (control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_surface.look, "forceActiveFocus", Qt::QueuedConnection);
    }
    ~CupertinoButtonControl() override
    {
        delete m_surface.box;
        delete m_row;
    }
    LayoutItem *item() const override { return m_surface.box; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoButton build: %1").arg(c.id()));
        // Attaching on each build follows a replaced control; the same control is a no-op.
        m_focus.attach(control());
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        const Kind kind = kindFor(c.type());
        const bool disabled = c.disabled();
        const SizeStyle size = sizeStyle(getCupertinoButtonSize(c));

        // Tinted uses primary at 26% alpha in a dark theme and 12% in a light one.
        QColor bg = kind == Kind::Filled ? s.primary : kind == Kind::Tinted ? withAlpha(s.primary, dark ? 0.26 : 0.12)
                                                                            : QColor(Qt::transparent);
        // bgcolor and color override the kind defaults, but the disabled colors below override
        // them in turn.
        bg = ui::color(c.get("bgcolor"), &s).value_or(bg);
        QColor fg = kind == Kind::Filled ? s.onPrimary : s.primary;
        fg = ui::color(c.get("color"), &s).value_or(fg);
        if (disabled) {
            fg = QColor(dark ? 0x757575 : 0x999999);
            // A disabled plain button keeps its background unless bgcolor or disabled_bgcolor was
            // given; filled and tinted buttons always take the disabled fill.
            if (kind != Kind::Plain || c.has("bgcolor") || c.has("disabled_bgcolor"))
                bg = ui::color(c.get("disabled_bgcolor"), &s)
                         .value_or(dark ? QColor::fromRgba(0x3D767680) : QColor::fromRgba(0x1E767680));
        }

        // Icon, 8 pixels, label; or just one of them; or an empty text.
        const TextStyle label = buttons::labelStyle(size.fontSize, 400, fg);
        LayoutItem *text = buildTextOrWidget("content", &label);
        // The icon is 7 pixels larger than the label font: 22 for the small and medium sizes, 24
        // for the largest.
        LayoutItem *icon = buildIconOrWidget("icon", ui::color(c.get("icon_color"), &s).value_or(fg), size.fontSize + 7);
        // With neither content nor an icon, an empty text leaf stands in so the row is never
        // empty.
        if (!text && !icon)
            text = emptyLabel();
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = 8;
        p.rtl = widget()->isRtl();
        m_row->setParams(p);
        QList<LayoutItem *> kids;
        if (icon)
            kids.append(icon);
        if (text)
            kids.append(text);
        m_row->setLayoutChildren(kids);

        const Value radius = c.get("border_radius");
        // The radius defaults to 8; the row itself is the item faded to opacity_on_click (default
        // 0.4) while pressed; long presses are reported only when on_long_press is true.
        m_surface.set({{"containerColor", bg},
                       {"radius", radius.isNil() ? 8.0 : ui::borderRadius(radius)},
                       {"pressedOpacity", c.getDouble("opacity_on_click", 0.4)},
                       {"fadeTarget", QVariant::fromValue<QObject *>(m_row)},
                       {"focusColor", ui::color(c.get("focus_color"), &s).value_or(withAlpha(s.primary, 0.8))},
                       {"enabled", !disabled},
                       {"longPressReports", c.get("on_long_press").toBool()}});
        if (const auto cursor = getMouseCursor(c))
            m_surface.look->setCursor(*cursor);
        else
            m_surface.look->unsetCursor();
        m_surface.box->setPadding(ui::insets(c.get("padding"), size.padding));
        // Alignment is passed only when set; otherwise nullopt goes to the box.
        m_surface.box->setAlignment(c.has("alignment") ? ui::alignment(c.get("alignment")) : std::nullopt);
        QSizeF minSize(size.minHeight, size.minHeight);
        // min_size replaces the square default only when it has both a numeric width and a numeric
        // height. Example: the medium size gives 32 by 32 unless min_size is complete.
        if (const Value min = c.get("min_size"); min.isMap() && min["width"].isNumber() && min["height"].isNumber())
            minSize = QSizeF(min["width"].toDouble(), min["height"].toDouble());
        m_surface.box->setMinSize(minSize);
        m_surface.box->setChild(m_row);
        accessibility::describe(m_surface.look, {.role = QAccessible::Button, .name = c.get("content").isString()
                                                                                      ? c.getString("content")
                                                                                      : QString()});
    }

private:
    // The empty label is created on first need and reused by later builds.
    LayoutItem *emptyLabel()
    {
        if (!m_empty) {
            m_empty = new VisualLeaf;
            m_empty->setParent(widget());
            m_empty->setVisual(context()->createVisual(QStringLiteral("TextView"), m_empty, {{"text", QString()}}));
        }
        return m_empty;
    }

    buttons::Surface m_surface;
    FocusMethod m_focus;
    FlexLayout *m_row;
    VisualLeaf *m_empty = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createCupertinoButtonControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoButtonControl>(widget);
}

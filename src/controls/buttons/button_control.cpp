// The Material button family: elevated ("Button", "AdaptiveButton"), filled, filled tonal,
// outlined and text buttons. The type name picks the look; the label is text or a control.

#include "framework/control_widget.h"
#include "controls/buttons/buttons_controls.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "props/button_style.h"
#include "props/icons.h"
#include "framework/accessibility.h"
#include "framework/error_control.h"
#include "framework/event_relay.h"

#include <QFont>

namespace {

enum class Kind { Elevated, Filled, Tonal, Outlined, Text };

// Any other type, "Button" and "AdaptiveButton" among them, is Elevated.
Kind kindFor(const QString &type)
{
    if (type == QLatin1String("FilledButton"))
        return Kind::Filled;
    if (type == QLatin1String("FilledTonalButton"))
        return Kind::Tonal;
    if (type == QLatin1String("OutlinedButton"))
        return Kind::Outlined;
    if (type == QLatin1String("TextButton"))
        return Kind::Text;
    return Kind::Elevated;
}

// A MaterialButton visual serves as the background of a BoxLayout item. build() maps the control's
// type, colors, style and disabled state onto the visual's properties, then places a label, an
// icon row, the error view or nothing as the item's single child. Input from the visual comes back
// through the relay to onInput.
class ButtonControl : public ItemControlView<BoxLayout> {
public:
    explicit ButtonControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // The relay carries the visual's input names and data to onInput.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        m_button = context()->createVisual(QStringLiteral("MaterialButton"), m_item,
                                           {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        m_item->setBackground(m_button);
        m_item->setMinSize({64, 40});
        installMethods();
    }
    ~ButtonControl() override
    {
        // The listener is removed from the control that received it, which may no longer be the
        // current one.
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        delete m_label;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Button build: %1").arg(c.id()));
        if (m_methodsOwner != control())
            installMethods(); // rebound to a new node of the same id
        const ColorScheme &s = theme().scheme;
        const Kind kind = kindFor(c.type());
        const bool disabled = c.disabled();

        // The outline stays transparent unless the kind is Outlined or the style gives a border
        // side.
        QColor bg, fg, outline(Qt::transparent);
        qreal elevation = 0;
        switch (kind) {
        case Kind::Elevated:
            bg = s.surfaceContainerLow;
            fg = s.primary;
            elevation = 1;
            break;
        case Kind::Filled:
            bg = s.primary;
            fg = s.onPrimary;
            break;
        case Kind::Tonal:
            bg = s.secondaryContainer;
            fg = s.onSecondaryContainer;
            break;
        case Kind::Outlined:
            bg = Qt::transparent;
            fg = s.primary;
            outline = s.outline;
            break;
        case Kind::Text:
            bg = Qt::transparent;
            fg = s.primary;
            break;
        }
        // "color"/"bgcolor"/"elevation" are the fallbacks inside the style; the style wins.
        if (kind == Kind::Elevated) {
            // Only elevated buttons read "elevation". Other kinds stay at 0 unless the style sets
            // a value.
            fg = ui::color(c.get("color"), &s).value_or(fg);
            bg = ui::color(c.get("bgcolor"), &s).value_or(bg);
            elevation = ui::number(c.get("elevation")).value_or(elevation);
        } else {
            fg = ui::color(c.get("color"), &s).value_or(fg);
            bg = ui::color(c.get("bgcolor"), &s).value_or(bg);
        }
        // A style stored in the internals takes precedence over the public "style" property.
        Value style = c.internals()["style"];
        if (style.isNil())
            style = c.get("style");
        // The style's entries per state; what it leaves open falls back to the kind's colors.
        ButtonStyleDefaults defaults;
        defaults.foregroundColor = fg;
        defaults.backgroundColor = bg;
        defaults.elevation = elevation;
        // The icon form's padding applies only when "icon" is an integer icon code, matching the
        // test in iconRow.
        const QMarginsF materialPadding = paddingFor(kind, c.get("icon").isInt(), widget()->isRtl());
        defaults.padding = materialPadding;
        const std::optional<ButtonStyle> parsed = style.isNil() ? std::nullopt : parseButtonStyle(style, &s, defaults);
        // Resolves a style entry for a set of states. It returns the fallback when the style has
        // no such entry, or when the entry gives no value for those states.
        auto at = [](const auto &entry, WidgetStates states, auto fallback) {
            return entry ? entry->resolve(states).value_or(fallback) : fallback;
        };
        QVariantMap states;
        if (parsed) {
            // The entries resolved with no state are the resting values, and they replace the
            // kind's colors.
            fg = at(parsed->foregroundColor, {}, fg);
            bg = at(parsed->backgroundColor, {}, bg);
            elevation = at(parsed->elevation, {}, elevation);
            // A style side overrides the outline color and width. With no side, the kind's outline
            // remains.
            const BorderSide side = at(parsed->side, {}, BorderSide::none());
            if (!side.isNone()) {
                outline = side.color;
                states.insert("outlineWidth", side.width);
            }
            states.insert("hoveredContainerColor", at(parsed->backgroundColor, WidgetState::Hovered, bg));
            states.insert("pressedContainerColor", at(parsed->backgroundColor, WidgetState::Pressed, bg));
            states.insert("focusedContainerColor", at(parsed->backgroundColor, WidgetState::Focused, bg));
            // Overlays come from the style only when it defines overlayColor. Otherwise the
            // defaults below derive them from fg.
            if (parsed->overlayColor) {
                states.insert("hoveredOverlay", at(parsed->overlayColor, WidgetState::Hovered, QColor(Qt::transparent)));
                states.insert("pressedOverlay", at(parsed->overlayColor, WidgetState::Pressed, QColor(Qt::transparent)));
                states.insert("focusedOverlay", at(parsed->overlayColor, WidgetState::Focused, QColor(Qt::transparent)));
            }
        }
        // Every state gets a value, so nothing of an earlier style lingers.
        auto layer = [&fg](float alpha) {
            QColor c = fg;
            c.setAlphaF(alpha);
            return c;
        };
        // Defaults fill only the keys the style left unset. Container colors equal bg, overlays
        // are fg at 8% alpha for hover and 12% for pressed and focused, and the outline is 1 px.
        // layer reads fg by reference, so it uses the color after the style was applied. For
        // example, an opaque primary fg gives a hovered overlay of primary at alpha 0.08.
        for (const auto &[key, value] : {std::pair{"hoveredContainerColor", QVariant(bg)},
                                         std::pair{"pressedContainerColor", QVariant(bg)},
                                         std::pair{"focusedContainerColor", QVariant(bg)},
                                         std::pair{"hoveredOverlay", QVariant(layer(0.08f))},
                                         std::pair{"pressedOverlay", QVariant(layer(0.12f))},
                                         std::pair{"focusedOverlay", QVariant(layer(0.12f))},
                                         std::pair{"outlineWidth", QVariant(1.0)}}) {
            if (!states.contains(QLatin1String(key)))
                states.insert(QLatin1String(key), value);
        }
        // Disabled: the content becomes onSurface at 38%. Elevated, filled and tonal containers
        // become onSurface at 12%, and outlined buttons use that color for their outline. The
        // shadow goes because elevation drops to 0. The state colors were settled above and keep
        // their enabled values.
        if (disabled) {
            QColor dfg = s.onSurface;
            dfg.setAlphaF(0.38f);
            QColor dbg = s.onSurface;
            dbg.setAlphaF(0.12f);
            fg = dfg;
            if (kind != Kind::Outlined && kind != Kind::Text)
                bg = dbg;
            if (kind == Kind::Outlined)
                outline = dbg;
            elevation = 0;
        }

        // setProperty takes a C string, so each key is converted to Latin-1.
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            m_button->setProperty(it.key().toLatin1().constData(), it.value());
        m_button->setProperty("containerColor", bg);
        m_button->setProperty("contentColor", fg);
        m_button->setProperty("outlineColor", outline);
        // The shadow falls back to black when the scheme has no valid shadow color.
        updateShadow(elevation, s.shadow.isValid() ? s.shadow : QColor(Qt::black));
        m_button->setProperty("enabled", !disabled);
        // The visual reports hover and long presses only while the control's on_hover or
        // on_long_press value is true.
        m_button->setProperty("hoverReports", c.get("on_hover").toBool());
        m_button->setProperty("longPressReports", c.get("on_long_press").toBool());
        accessibility::describe(m_button, {.role = QAccessible::Button,
                                           .name = c.get("content").isString() ? c.getString("content") : QString()});
        // The style's resting padding, if it has one, replaces the Material padding for the kind.
        m_item->setPadding(parsed ? at(parsed->padding, {}, materialPadding) : materialPadding);
        // A text or icon control given as the label draws in the button's content color.
        widget()->setContentColor(fg);

        // Label: a text, a control, or (with an icon but no content) the error view.
        const Value content = c.get("content");
        const bool hasIcon = !c.get("icon").isNil();
        if (content.isControl()) {
            // A control given as content replaces any text label, icon row and error view.
            dropLabel();
            m_item->setChild(buildWidget("content"));
        } else if (content.isNil() && hasIcon) {
            // The icon still shows; the label place holds the error view.
            reconcile("content", {});
            if (m_iconRow)
                m_iconRow->setLayoutChildren({}); // it may hold the label deleted here
            delete m_label;
            m_label = nullptr;
            if (!m_error) {
                m_error = new ErrorControl(context(), QStringLiteral("Error displaying Button"),
                                           QStringLiteral("\"icon\" must be specified together with \"content\""));
                m_error->setParent(m_item);
            }
            // If "icon" is set but is not an icon code, no row is built, and the error view stands
            // alone as the child.
            if (iconRow(s, fg, m_error))
                return;
            dropIcon();
            m_item->setChild(m_error);
        } else if (content.isNil() && kind != Kind::Text) {
            reconcile("content", {});
            dropLabel();
            m_item->setChild(nullptr);
        } else {
            // Reached for plain content, or for a text button with none. A leftover error view is
            // deleted here.
            reconcile("content", {});
            if (m_error) {
                if (m_iconRow)
                    m_iconRow->setLayoutChildren({}); // it may hold the error view deleted here
                delete m_error;
                m_error = nullptr;
            }
            QFont font;
            if (!theme().fontFamily.isEmpty())
                font.setFamily(theme().fontFamily);
            // The label large type role: 14 px medium, 0.1 px tracking.
            font.setPixelSize(14);
            font.setWeight(QFont::Medium);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
            // Property set shared by creation and later updates, so a rebuild changes the existing
            // TextView in place.
            const QVariantMap props{{"text", content.isNil() ? QString() : c.getString("content")},
                                    {"font", font},
                                    {"color", fg},
                                    {"wrapMode", 0}};
            // The label visual is created once and then only updated.
            if (!m_label) {
                m_label = new VisualLeaf;
                m_label->setParent(m_item);
                m_label->setVisual(context()->createVisual(QStringLiteral("TextView"), m_label, props));
            } else {
                QQuickItem *t = m_label->visual();
                for (auto it = props.cbegin(); it != props.cend(); ++it)
                    t->setProperty(it.key().toLatin1().constData(), it.value());
            }
            if (iconRow(s, fg, m_label))
                return;
            dropIcon();
            m_item->setChild(m_label);
        }
    }

private:
    // The icon-and-label form: an 18-pixel glyph, 8 pixels, then the label; false (and nothing
    // changed) when "icon" is not an icon code.
    bool iconRow(const ColorScheme &s, const QColor &fg, LayoutItem *label)
    {
        const Control &c = *control();
        const Value icon = c.get("icon");
        // Callers fall back to placing the label alone when this returns false.
        if (!icon.isInt())
            return false;
        // If the code does not parse as an icon, the glyph text is empty and the font family is
        // the default.
        const auto glyph = parseIconData(icon);
        const QColor iconColor = ui::color(c.get("icon_color"), &s).value_or(fg);
        const QVariantMap iconProps{{"text", glyph ? glyph->text() : QString()},
                                    {"font", QFont(glyph ? glyph->fontFamily() : QString())},
                                    {"color", iconColor},
                                    {"wrapMode", 0}};
        // The glyph and its row are created together and deleted together in dropIcon, so either
        // both exist or neither does.
        if (!m_icon) {
            m_icon = new VisualLeaf;
            m_icon->setParent(m_item);
            m_icon->setVisual(context()->createVisual(QStringLiteral("TextView"), m_icon, iconProps));
            m_iconRow = new FlexLayout;
            m_iconRow->setParent(m_item);
        } else {
            for (auto it = iconProps.cbegin(); it != iconProps.cend(); ++it)
                m_icon->visual()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        // The size is set after the properties are applied, so the glyph is always 18 px whatever
        // font the properties carried.
        QFont iconFont = m_icon->visual()->property("font").value<QFont>();
        iconFont.setPixelSize(18);
        m_icon->visual()->setProperty("font", iconFont);
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = 8;
        p.rtl = widget()->isRtl(); // the icon leads: on the right in right-to-left pages
        m_iconRow->setParams(p);
        // The row's children are reset on each build, because the label may be the text label one
        // time and the error view the next.
        m_iconRow->setLayoutChildren({m_icon, label});
        m_item->setChild(m_iconRow);
        return true;
    }

    // Material 3 padding: 24 at both sides, 16 before an icon; text buttons 12, 16 after the label
    // of their icon form.
    static QMarginsF paddingFor(Kind kind, bool withIcon, bool rtl)
    {
        // Example: a filled button with an icon, left to right, gives margins (16, 0, 24, 0), and
        // (24, 0, 16, 0) right to left. A text button with an icon gives 12 before and 16 after.
        qreal lead = 24, trail = 24;
        if (kind == Kind::Text) {
            lead = 12;
            trail = withIcon ? 16 : 12;
        } else if (withIcon) {
            lead = 16;
        }
        return rtl ? QMarginsF(trail, 0, lead, 0) : QMarginsF(lead, 0, trail, 0);
    }

    void updateShadow(qreal elevation, const QColor &color)
    {
        // An elevation of zero or less removes the shadow entirely instead of drawing it flat.
        if (elevation <= 0) {
            delete m_shadow;
            m_shadow = nullptr;
            return;
        }
        if (!m_shadow) {
            m_shadow = context()->createVisual(QStringLiteral("ButtonShadow"), m_item);
            // A z of -2 keeps the shadow under the button, and the connections keep its size equal
            // to the item's.
            m_shadow->setZ(-2);
            auto follow = [this] { m_shadow->setSize(m_item->size()); };
            QObject::connect(m_item, &QQuickItem::widthChanged, m_shadow, follow);
            QObject::connect(m_item, &QQuickItem::heightChanged, m_shadow, follow);
            follow();
        }
        m_shadow->setProperty("elevation", elevation);
        m_shadow->setProperty("color", color);
    }

    // Replaces any earlier listener, so each button has at most one. Only "focus" is answered with
    // success, and every other name replies with an error text.
    void installMethods()
    {
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        m_methodsOwner = control();
        m_methods = m_methodsOwner->addInvokeMethodListener(
            [this](const QString &name, const Value &, MethodReply reply) {
                if (name == QLatin1String("focus")) {
                    m_button->forceActiveFocus();
                    reply({}, std::nullopt);
                } else {
                    reply({}, QStringLiteral("Unknown Button method: ") + name);
                }
            });
    }

    void dropIcon()
    {
        // The row is emptied before deletion because the label it holds is kept by this method.
        if (m_iconRow)
            m_iconRow->setLayoutChildren({});
        delete m_iconRow;
        m_iconRow = nullptr;
        delete m_icon;
        m_icon = nullptr;
    }

    void dropLabel()
    {
        // Clears the icon row, text label and error view. Every caller then sets the item's child
        // itself.
        dropIcon();
        delete m_label;
        m_label = nullptr;
        delete m_error;
        m_error = nullptr;
    }

    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        // Disabled buttons ignore every input.
        if (c->disabled())
            return;
        if (name == QLatin1String("click")) {
            // Any tap URL is opened before the click event is sent.
            ui::openTapUrl(*c);
            c->triggerEvent(QStringLiteral("click"));
        } else if (name == QLatin1String("hover")) {
            c->triggerEvent(QStringLiteral("hover"), data.toBool());
        } else {
            // Other input names become events of the same name, without data.
            c->triggerEvent(name);
        }
    }

    EventRelay *m_relay = nullptr;
    QQuickItem *m_button = nullptr;
    QQuickItem *m_shadow = nullptr;
    VisualLeaf *m_label = nullptr;
    VisualLeaf *m_icon = nullptr;
    FlexLayout *m_iconRow = nullptr;
    ErrorControl *m_error = nullptr;
    // Stays -1 until installMethods registers a listener. m_methodsOwner records the control that
    // holds it, and build() compares that against the current control.
    int m_methods = -1;
    ControlPtr m_methodsOwner;
};

} // namespace

// Creates one ButtonControl per widget, for every type in the button family.
std::unique_ptr<ControlView> createButtonControl(ControlWidget *widget)
{
    return std::make_unique<ButtonControl>(widget);
}

/*
 * Shared helpers for the toggle controls and the base view that sets a toggle's look beside its
 * label. The free functions turn per-state colors into the four-entry lists the QML looks read,
 * fetch icon marks, and apply a user change to a control before raising its event.
 * LabeledToggleView builds its items once in the constructor; each build then calls setLook and
 * buildRow to refresh them. Input from QML, accessibility actions and list-tile clicks all go
 * through press(), which calls activate() only while the control is enabled.
 */
#include "controls/toggles/toggle_support.h"

#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "layout/flex_layout.h"
#include "props/icons.h"
#include "props/mouse_cursor.h"
#include "props/text_style.h"

#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>

#include <cstring>

namespace toggles {

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the existing alpha instead of replacing it: a color already at 0.5 with alpha 0.12
    // ends at 0.06.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QVariantList stateColors(const std::optional<WidgetStateFromJSON<QColor>> &value, WidgetStates base,
                         const QVariantList &fallback)
{
    if (!value)
        return fallback;
    QVariantList out;
    const WidgetStates extra[] = {{}, WidgetState::Hovered, WidgetState::Focused, WidgetState::Pressed};
    for (int i = 0; i < 4; ++i)
        out.append(value->resolve(base | extra[i], fallback.value(i).value<QColor>()));
    return out;
}

QVariantList stateLayers(const QColor &hover, const QColor &pressed)
{
    return {QColor(Qt::transparent), withAlpha(hover, 0.08), withAlpha(hover, 0.12), withAlpha(pressed, 0.12)};
}

IconGlyph markGlyph(bool cupertino, const char *name)
{
    for (const IconGlyph &g : cupertino ? cupertinoIcons() : materialIcons()) {
        if (std::strcmp(g.name, name) == 0)
            return g;
    }
    // An unknown name yields a placeholder showing '?' instead of failing, so a look still shows
    // something.
    return IconGlyph{name, U'?', 0, false};
}

void writeBack(Control &control, const ValueMap &props, const QString &event, const Value &data)
{
    // Properties go in before the event, so a handler of the event already reads the new value.
    control.updateProperties(props, true, true);
    control.triggerEvent(event, data);
}

QColor systemBlue(bool dark) { return dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff); }
QColor systemGreen(bool dark) { return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x34, 0xc7, 0x59); }

} // namespace toggles

LabeledToggleView::LabeledToggleView(ControlWidget *widget, const QString &look, bool cupertino)
    : ItemControlView(widget), m_cupertino(cupertino),
      m_tile([this] { press(); }) // a disabled toggle is never changed by a tile
{
    // Made before the QML items that take it as their "relay", which route clicks, focus, blur and
    // image errors into onInput.
    m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
    m_tapArea = context()->createVisual(QStringLiteral("InputArea"), m_item,
                                        {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
    m_item->setBackground(m_tapArea);
    m_lookLeaf = new VisualLeaf;
    m_lookLeaf->setParent(m_item);
    m_look = context()->createVisual(look, m_lookLeaf,
                                     {{"relay", QVariant::fromValue<QObject *>(m_relay)}, {"cupertino", cupertino}});
    m_lookLeaf->setVisual(m_look);
    accessibility::setActions(m_look, {.press = [this] { press(); }, .toggle = [this] { press(); }});
    m_row = new FlexLayout;
    m_row->setParent(m_item);
    // A QML Scale built from inline source; ScaledBox puts it on its child's transform at layout
    // time.
    QQmlComponent scale(context()->engine());
    scale.setData("import QtQuick\nScale {}", QUrl());
    m_scaledRow = new ScaledBox(scale.create());
    m_scaledRow->setParent(m_item);
    m_scaledRow->setChild(m_row);
    m_item->setChild(m_scaledRow);
    if (control()->getBool("autofocus"))
        QMetaObject::invokeMethod(m_look, "forceActiveFocus", Qt::QueuedConnection);
}

LabeledToggleView::~LabeledToggleView()
{
    // The look goes first, while the view can still hear its last focus change.
    delete m_look;
    m_look = nullptr;
}

void LabeledToggleView::setLook(const QVariantMap &properties)
{
    // Keys become Latin-1 property names on the QML item; "enabled" is written last, so it
    // overrides any key of that name.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        m_look->setProperty(it.key().toLatin1().constData(), it.value());
    m_look->setProperty("enabled", !control()->disabled());
}

QString LabeledToggleView::buildRow(const TextStyle *style, bool fullWidth, qreal spacing)
{
    const Control &c = *control();
    const bool disabled = c.disabled();
    m_tile.refresh(widget());
    LayoutItem *label = buildTextOrWidget("label", style);
    QString text;
    // A label that is not a ControlWidget is treated as a text leaf; only then is text returned,
    // so a control label gives an empty accessible name.
    if (label && !qobject_cast<ControlWidget *>(label)) {
        auto *leaf = static_cast<VisualLeaf *>(label);
        text = c.getString("label");
        if (disabled)
            leaf->visual()->setProperty("color", toggles::withAlpha(theme().scheme.onSurface, 0.38));
        accessibility::ignore(leaf->visual());
    }
    const bool left = c.getString("label_position").toLower() == QLatin1String("left");
    FlexLayout::Params p;
    p.direction = Axis::Horizontal;
    p.crossAlignment = CrossAxisAlignment::Center;
    // mainSizeMin is cleared only for a full-width row that has a label, letting that row take the
    // width offered.
    p.mainSizeMin = !(fullWidth && label);
    p.spacing = label ? spacing : 0;
    p.rtl = widget()->isRtl();
    m_row->setParams(p);
    m_row->setLayoutChildren(!label ? QList<LayoutItem *>{m_lookLeaf}
                             : left ? QList<LayoutItem *>{label, m_lookLeaf}
                                    : QList<LayoutItem *>{m_lookLeaf, label});
    // The background tap area takes clicks only when a label exists and the control is enabled.
    m_tapArea->setProperty("clickable", !disabled && label);
    if (const auto cursor = getMouseCursor(c))
        m_look->setCursor(*cursor);
    else
        m_look->unsetCursor();
    m_look->setProperty("animate", true);
    if (m_stretches)
        m_scaledRow->setTarget(c.getOptionalDouble("width"), c.getOptionalDouble("height"));
    return text;
}

void LabeledToggleView::press()
{
    if (!control()->disabled())
        activate();
}

void LabeledToggleView::onInput(const QString &name, const QVariant &data)
{
    Control &c = *control();
    if (name == QLatin1String("click")) {
        press();
    } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
        c.triggerEvent(name);
    } else if (name == QLatin1String("image_error")) {
        c.triggerEvent(name, data.toString());
    }
}

void ScaledBox::setTarget(std::optional<qreal> width, std::optional<qreal> height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    markNeedsLayout();
}

QSizeF ScaledBox::performLayout(const LayoutConstraints &c)
{
    LayoutItem *kid = layoutChildren().value(0);
    if (!kid)
        return c.constrain({});
    // The scale is moved onto a new child only when the child changes, so it is appended to a
    // child's "transform" list once.
    if (kid != m_scaled && m_scale) {
        m_scale->setParent(kid);
        QQmlListReference(kid, "transform").append(m_scale);
        m_scaled = kid;
    }
    const bool stretched = m_width || m_height;
    // When stretched the child is measured without limits to get its natural size and then scaled:
    // natural 40 by 24 with "width" 80 and no "height" gives 80 by 24 when the constraints allow
    // it, so xScale 2 and yScale 1; a zero natural size keeps a scale of 1.
    const QSizeF natural = kid->layout(stretched ? LayoutConstraints::unbounded() : c);
    kid->setPosition({0, 0});
    const QSizeF size = stretched ? c.constrain({m_width.value_or(natural.width()), m_height.value_or(natural.height())})
                                  : natural;
    if (m_scale) {
        m_scale->setProperty("xScale", natural.width() > 0 ? size.width() / natural.width() : 1.0);
        m_scale->setProperty("yScale", natural.height() > 0 ? size.height() / natural.height() : 1.0);
    }
    return size;
}

/*
 * Base of every control's view: it holds the widget it draws for, a ChildSlots for child widgets,
 * and a map of text and glyph leaves made for properties. Child properties go through reconcile(),
 * so widgets are kept by control id across builds. buildTextOrWidget() and buildIconOrWidget()
 * switch one property between a child widget, a leaf that is made once and then updated by
 * property writes, and nothing, dropping or emptying whatever the property no longer needs.
 */
#include "framework/control_view.h"

#include "framework/control_widget.h"
#include "framework/error_control.h"
#include "props/icons.h"
#include "props/text_style.h"

ControlView::ControlView(ControlWidget *widget) : m_widget(widget), m_children(widget) {}

ControlView::~ControlView() = default;

// The item becomes a QObject child of the widget, so Qt deletes it with the widget unless it was
// deleted before.
void ControlView::adoptItem(QQuickItem *item) const { item->setParent(m_widget); }

const ControlPtr &ControlView::control() const { return m_widget->control(); }
RenderContext *ControlView::context() const { return m_widget->context(); }
const UiTheme &ControlView::theme() const { return m_widget->theme(); }

ControlWidget *ControlView::buildWidget(QByteArrayView name, bool notifyParent)
{
    // notifyParent is set on the child before reconciling; with no child the slot is reconciled to
    // empty, retiring a widget it held, and value(0) then gives null.
    ControlPtr child = control()->child(name);
    if (child)
        child->setNotifyParent(notifyParent);
    const QList<ControlWidget *> widgets = reconcile(name, child ? QList<ControlPtr>{child} : QList<ControlPtr>{});
    return widgets.value(0);
}

QList<ControlWidget *> ControlView::buildWidgets(QByteArrayView name)
{
    QList<ControlPtr> children = control()->children(name);
    for (const ControlPtr &c : std::as_const(children))
        c->setNotifyParent(false);
    return reconcile(name, children);
}

QList<ControlWidget *> ControlView::reconcile(QByteArrayView slot, const QList<ControlPtr> &controls)
{
    return m_children.reconcile(slot, controls);
}

VisualLeaf *ControlView::leafFor(QByteArrayView name, const QVariantMap &props)
{
    // The map slot is filled in place; the first call creates a TextView visual with all the
    // props, and later calls only write the given props onto that visual.
    VisualLeaf *&leaf = m_leaves[name.toByteArray()];
    if (!leaf) {
        leaf = new VisualLeaf;
        leaf->setParent(m_widget);
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf, props));
    } else {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }
    return leaf;
}

void ControlView::dropLeaf(QByteArrayView name)
{
    // take() on a name with no leaf yields null, and deleting null does nothing.
    delete m_leaves.take(name.toByteArray());
}

LayoutItem *ControlView::buildTextOrWidget(QByteArrayView name, const TextStyle *style, bool required,
                                           const QString &errorText)
{
    const Value v = control()->get(name);
    if (v.isControl()) {
        dropLeaf(name);
        return buildWidget(name);
    }
    // Whenever the value is not a control the slot is emptied, retiring a child widget left from
    // an earlier build.
    reconcile(name, {});
    if (v.isString()) {
        const TextStyle &body = theme().material.textTheme.style(TextTheme::BodyMedium);
        const TextStyle effective = style ? body.merge(*style) : body;
        QFont base;
        base.setPixelSize(14);
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        // The style's own color, else the content color here, else the body style's.
        const QColor color = style && style->color
                                 ? *style->color
                                 : m_widget->contentColor().value_or(effective.color.value_or(theme().scheme.onSurface));
        return leafFor(name, {{"text", v.toString()}, {"font", effective.font(base)}, {"color", color}});
    }
    if (required) {
        // Stored under a separate "#error" key so it never collides with the text leaf of the same
        // property; once made it is kept for later builds.
        const QByteArray key = name.toByteArray() + "#error";
        VisualLeaf *&leaf = m_leaves[key];
        if (!leaf) {
            leaf = new ErrorControl(context(), errorText);
            leaf->setParent(m_widget);
        }
        return leaf;
    }
    // Neither a control nor a text, and not required: the text leaf is dropped and null returned.
    dropLeaf(name);
    return nullptr;
}

LayoutItem *ControlView::buildIconOrWidget(QByteArrayView name, std::optional<QColor> color, qreal size)
{
    const Value v = control()->get(name);
    if (v.isControl()) {
        dropLeaf(name);
        // A component wrapper is unwrapped to its control; a null or invisible child empties the
        // slot and gives null.
        ControlPtr child = Control::unwrapComponent(v.control());
        if (child)
            child->setNotifyParent(false);
        return reconcile(name, child && child->visible() ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
    }
    reconcile(name, {});
    if (v.isInt()) {
        // An int is taken as an icon code; when it does not parse, the leaf is still made with
        // empty text and a font with no family.
        const auto glyph = parseIconData(v);
        QFont font(glyph ? glyph->fontFamily() : QString());
        // The size is rounded and kept at 1 px or more, e.g. 0.4 gives 1 rather than 0.
        font.setPixelSize(std::max(1, qRound(size)));
        return leafFor(name, {{"text", glyph ? glyph->text() : QString()},
                              {"font", font},
                              {"color", color.value_or(m_widget->contentColor().value_or(theme().scheme.onSurface))},
                              {"wrapMode", 0}});
    }
    dropLeaf(name);
    return nullptr;
}

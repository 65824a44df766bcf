#pragma once

// ControlView: the implementation that draws one control type. It owns one content item and
// updates it from the control's properties in build(); child controls are built through
// buildWidget()/buildWidgets(), which keep the widgets of children that stay (child_slots.h).

#include "framework/child_slots.h"
#include "framework/ui_props.h"
#include "layout/layout_item.h"
#include "models/control.h"

#include <QHash>

#include <memory>
#include <optional>

class ControlWidget;
class RenderContext;
struct ControlKey;
struct UiTheme;

class ControlView {
public:
    enum class Decorations { Layout, Base, None };

    explicit ControlView(ControlWidget *widget);
    virtual ~ControlView();
    ControlView(const ControlView &) = delete;
    ControlView &operator=(const ControlView &) = delete;

    // The item that shows this control; created by the constructor, stable for the view's life.
    virtual LayoutItem *item() const = 0;
    // Reads the control and brings the item up to date. May throw VornError: the widget then
    // shows the error view instead.
    virtual void build() = 0;
    virtual Decorations decorations() const { return Decorations::Layout; }
    // An implicit animation of the whole view ("animate"): the wrapper then animates size,
    // margin and alignment with it and reports "animation_end" with the name below.
    virtual std::optional<ui::Animation> implicitAnimation() const { return std::nullopt; }
    virtual const char *implicitAnimationName() const { return nullptr; }
    // Property names the implementation applies itself (the wrapper then skips those steps).
    virtual QList<QByteArray> ownProperties() const { return {}; }

    const ControlPtr &control() const;
    ControlWidget *widget() const { return m_widget; }
    RenderContext *context() const;
    const UiTheme &theme() const;

protected:
    // The visible child control in a property as a widget (kept across builds), or null.
    ControlWidget *buildWidget(QByteArrayView name, bool notifyParent = false);
    // The visible children of a property as widgets, in order (kept across builds by id).
    QList<ControlWidget *> buildWidgets(QByteArrayView name);
    // Reconciles one named slot of children with the given controls (child_slots.h).
    QList<ControlWidget *> reconcile(QByteArrayView slot, const QList<ControlPtr> &controls);
    // Gives an item made by the view to the widget, which then owns it.
    void adoptItem(QQuickItem *item) const;
    // A control in the property: its widget; a text: a plain text in the style (the body style
    // when none is given); otherwise, when required, the error view with errorText; else null.
    LayoutItem *buildTextOrWidget(QByteArrayView name, const struct TextStyle *style = nullptr, bool required = false,
                                  const QString &errorText = {});
    // A control in the property: its widget; an icon code: the glyph at size in color (when
    // none, the content color here, else on-surface); otherwise null. Texts default the same way.
    LayoutItem *buildIconOrWidget(QByteArrayView name, std::optional<QColor> color = std::nullopt, qreal size = 24);

private:
    VisualLeaf *leafFor(QByteArrayView name, const QVariantMap &props);
    void dropLeaf(QByteArrayView name);

    ControlWidget *m_widget;
    ChildSlots m_children;
    QHash<QByteArray, VisualLeaf *> m_leaves; // texts and glyphs made for properties
};

// A view whose content is one layout item of type T, made with the view and deleted with it.
template <typename T>
class ItemControlView : public ControlView {
public:
    explicit ItemControlView(ControlWidget *widget);
    ~ItemControlView() override { delete m_item; }
    LayoutItem *item() const override { return m_item; }

protected:
    T *m_item;
};

template <typename T>
ItemControlView<T>::ItemControlView(ControlWidget *widget) : ControlView(widget), m_item(new T)
{
    adoptItem(m_item);
}

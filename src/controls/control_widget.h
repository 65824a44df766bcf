#pragma once

// ControlWidget: the one item that renders any control. It lives as long as its control is
// shown, creates the control's view implementation through the extensions, re-runs it in
// place when the control notifies, and applies the common decorations (opacity, tooltip, size,
// transforms, alignment, margin, absolute position, badge, expansion) around what it draws.
//
// A view implementation (ControlView) owns one content item and updates it from the control's
// properties in build(); child controls are built through buildWidget()/buildWidgets(), which
// keep the items of children that stay (matched by control id) and only create, drop or move
// the others.

#include "controls/render_context.h"
#include "controls/ui_props.h"
#include "layout/layout_item.h"
#include "models/control.h"

#include <QHash>

#include <memory>
#include <optional>

class QEasingCurve;
class QPropertyAnimation;
class QVariantAnimation;
class ControlWidget;

// A view key from the control's "key" property.
struct ControlKey {
    enum class Kind { Value, Scroll };
    Kind kind = Kind::Value;
    Value value;
    bool operator==(const ControlKey &o) const { return kind == o.kind && value == o.value; }
    QString toText() const { return value.toText(); }
};
// nil: no key; {"_type": "value"|"scroll", "value": v}; other maps fail with
// "Unknown key type: "; anything else is a value key of itself.
std::optional<ControlKey> parseKey(const Value &value);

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
    // Reconciles one named slot of children with the given controls.
    QList<ControlWidget *> reconcile(QByteArrayView slot, const QList<ControlPtr> &controls);
    // A control in the property: its widget; a text: a plain text in the style (the body style
    // when none is given); otherwise, when required, the error view with errorText; else null.
    LayoutItem *buildTextOrWidget(QByteArrayView name, const struct TextStyle *style = nullptr, bool required = false,
                                  const QString &errorText = {});
    // A control in the property: its widget; an icon code: the glyph at size in color (the
    // on-surface color when none); otherwise null.
    LayoutItem *buildIconOrWidget(QByteArrayView name, std::optional<QColor> color = std::nullopt, qreal size = 24);

private:
    VisualLeaf *leafFor(QByteArrayView name, const QVariantMap &props);
    void dropLeaf(QByteArrayView name);

    ControlWidget *m_widget;
    QHash<QByteArray, QHash<qint64, ControlWidget *>> m_slots;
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

class ControlWidget : public LayoutItem {
    Q_OBJECT
public:
    ControlWidget(ControlPtr control, RenderContext *context, ControlWidget *parentWidget = nullptr);
    ~ControlWidget() override;

    const ControlPtr &control() const { return m_control; }
    RenderContext *context() const { return m_context; }
    ControlWidget *parentWidget() const { return m_parentWidget; }
    ControlView *view() const { return m_view.get(); }
    const std::optional<ControlKey> &key() const { return m_key; }
    // The theme in force here: this control's own, else the parent's, else the context's.
    const UiTheme &theme() const;
    // Right-to-left reading direction here: this control's "rtl" when set (a view follows its
    // page's), else the parent's.
    bool isRtl() const { return m_rtl; }
    // The text of the error view shown instead of the control, or empty.
    QString errorText() const { return m_errorText; }
    // The item drawing the control (the implementation's or the error view).
    LayoutItem *contentItem() const { return m_content; }

    // Binds to another control object of the same id (a patch replaced the node).
    void setControl(ControlPtr control);
    // Re-reads the control: implementation, decorations, theme. Never throws.
    void rebuild();
    // Stops listening and leaves the tree; deleted later.
    void retire();

    // Builds since start, over all widgets; lets tests see what a patch re-rendered.
    static quint64 buildCount();

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    struct Decor;
    void subscribe();
    void unsubscribe();
    void build();
    void dropScrollKey(); // forgets this view under its scroll key, if it still holds it
    void applyDecorations(bool allowAnimation);
    void applyTheme();
    void applyDirection();
    void showError(const QString &title, const QString &description = {});
    void setContent(LayoutItem *content);
    void updateTooltip(const Value &tooltip);
    void updateBadge(const Value &badge);
    void animateScalar(const QByteArray &property, qreal to, int durationMs, const QEasingCurve &curve,
                       const char *endName);

    ControlPtr m_control;
    RenderContext *m_context;
    ControlWidget *m_parentWidget;
    std::unique_ptr<ControlView> m_view;
    QString m_viewType;
    LayoutItem *m_content = nullptr;
    LayoutItem *m_errorLeaf = nullptr;
    QString m_errorText;
    std::optional<ControlKey> m_key;
    std::shared_ptr<const UiTheme> m_ownTheme;
    int m_listenerId = -1;
    std::unique_ptr<Decor> m_decor;
    std::unique_ptr<Decor> m_decorFrom; // start of a running layout animation
    QVariantAnimation *m_layoutAnim = nullptr;
    qreal m_layoutProgress = 1;
    QQuickItem *m_tooltip = nullptr;
    QQuickItem *m_badge = nullptr;
    QHash<QByteArray, QPropertyAnimation *> m_animations;
    bool m_building = false;
    bool m_rtl = false;
    bool m_applied = false; // decorations applied once: later changes may animate
};

template <typename T>
ItemControlView<T>::ItemControlView(ControlWidget *widget) : ControlView(widget), m_item(new T)
{
    m_item->setParent(widget);
}

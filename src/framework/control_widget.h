#pragma once

// ControlWidget: the one item that renders any control. It lives as long as its control is
// shown, creates the control's view implementation (ControlView, control_view.h) through the
// extensions, re-runs it in place when the control notifies, and applies the common decorations
// (decorations.h: opacity, tooltip, size, transforms, alignment, margin, absolute position,
// badge, expansion) around what it draws.

#include "framework/control_view.h"
#include "framework/render_context.h"
#include "framework/ui_props.h"
#include "layout/layout_item.h"
#include "models/control.h"

#include <QHash>

#include <memory>
#include <optional>

class QEasingCurve;
class QPropertyAnimation;
class QVariantAnimation;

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
    // The default color of texts and icons here (a button's content color), set by the
    // control's view for everything under it; none means the theme's on-surface color.
    std::optional<QColor> contentColor() const;
    // Set by a view in build(): children built afterwards read it, children kept from earlier
    // builds are rebuilt when it changed.
    void setContentColor(std::optional<QColor> color) { m_ownContentColor = color; }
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
    // Views alive now, and how many a page may show at once (VORN_MAX_SHOWN_CONTROLS, default
    // 20,000): a container whose new children would pass it shows the error view instead of
    // freezing the window while it builds them.
    static qsizetype liveCount();
    static qsizetype shownLimit();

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
    // What a widget takes from above: when any of it changed since the widget last built,
    // the widget is rebuilt (and then its own children are checked in turn).
    struct Inherited {
        std::shared_ptr<const UiTheme> theme;
        std::optional<QColor> contentColor;
        bool rtl = false;
        bool disabled = false;          // the parent control's own or inherited "disabled"
        std::optional<bool> adaptive;   // the same for "adaptive"
        bool operator==(const Inherited &) const = default;
    };
    Inherited inherited() const;
    std::shared_ptr<const UiTheme> themePtr() const;
    void refreshChildren();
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
    std::optional<QColor> m_ownContentColor;
    Inherited m_inherited; // as of the last build
    int m_listenerId = -1;
    std::unique_ptr<Decor> m_decor;
    std::unique_ptr<Decor> m_decorFrom; // start of a running layout animation
    QVariantAnimation *m_layoutAnim = nullptr;
    qreal m_layoutProgress = 1;
    QQuickItem *m_tooltip = nullptr;
    QQuickItem *m_badge = nullptr;
    QHash<QByteArray, QPropertyAnimation *> m_animations;
    bool m_building = false;
    bool m_retired = false;
    bool m_rtl = false;
    bool m_applied = false; // decorations applied once: later changes may animate
};

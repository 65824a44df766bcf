#pragma once

// The frame of a view or pagelet: top bar, body, bottom bar, floating action button and the two
// drawers over a background, laid out by FrameLayout. PageFrame adds what the view and the
// pagelet share on top of the layout: the drawer methods, "dismiss" on a closed drawer, and
// the parts as the frame's own controls describe them.
//
// The frame parts ask the view that holds them for navigation through ViewHandle (an app bar's
// back and menu buttons); the page offers its views PageHandle.

#include "layout/layout_item.h"
#include "models/control.h"
#include "props/button_style.h"

#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <optional>

class ControlWidget;
class QVariantAnimation;
class RenderContext;
class ScrollArea;
struct UiTheme;

class FrameLayout : public LayoutItem {
    Q_OBJECT
public:
    static constexpr int kDrawerMs = 250;
    static constexpr int kFabMoveMs = 300;

    struct Parts {
        LayoutItem *appBar = nullptr;
        LayoutItem *body = nullptr;
        LayoutItem *bottomBar = nullptr;
        LayoutItem *fab = nullptr;
        LayoutItem *drawer = nullptr;
        LayoutItem *endDrawer = nullptr;
        bool operator==(const Parts &) const = default;
    };

    explicit FrameLayout(RenderContext *context, QQuickItem *parent = nullptr);
    ~FrameLayout() override;

    void setParts(const Parts &parts);
    const Parts &parts() const { return m_parts; }
    void setBackground(const QColor &color);
    void setRtl(bool rtl);
    // The body runs under the top bar (a translucent iOS-style bar).
    void setBodyBehindAppBar(bool behind);
    // A new placement moves the button out and in at the new place.
    void setFabLocation(const FloatingActionButtonLocation &location);
    // The button's box in frame coordinates after the last layout (empty without one).
    QRectF fabRect() const { return m_fabRect; }
    // The placement now in force is one of the docked ones (the bottom bar then cuts a notch).
    bool fabDocked() const;

    // Drawers: open or close with a slide; onClosed runs once per close, with true for the end drawer.
    // An open drawer also follows a drag toward its edge and closes when let go past a third of
    // its width (else it slides back open).
    void setDrawerOpen(bool end, bool open, bool animate = true);
    bool isDrawerOpen(bool end) const { return end ? m_endOpen : m_startOpen; }
    bool anyDrawerOpen() const { return m_startOpen || m_endOpen; }
    // 0 closed .. 1 open, as drawn now.
    qreal drawerProgress(bool end) const { return end ? m_endProgress : m_startProgress; }
    std::function<void(bool end)> onDrawerClosed;

signals:
    void fabRectChanged();

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void dragDrawer(QPointF scene);
    void endDrawerDrag();
    QPointF fabPosition(const FloatingActionButtonLocation &location, QSizeF fab, QSizeF frame, qreal top,
                        qreal bottomBar) const;
    void animateDrawer(bool end, qreal to, bool animate);
    void relink();

    Parts m_parts;
    LayoutItem *m_scrim = nullptr; // dims the page while a drawer is open; a tap closes it
    QQuickItem *m_backgroundLook = nullptr;
    bool m_rtl = false;
    bool m_behind = false;
    FloatingActionButtonLocation m_location, m_fromLocation;
    qreal m_fabProgress = 1; // 0..1 through a move between placements
    QVariantAnimation *m_fabAnim = nullptr;
    QRectF m_fabRect;
    bool m_startOpen = false, m_endOpen = false;
    qreal m_startProgress = 0, m_endProgress = 0;
    QVariantAnimation *m_startAnim = nullptr, *m_endAnim = nullptr;
    // Dragging an open drawer shut: the press point, and whether the drag has begun.
    std::optional<QPointF> m_dragFrom;
    bool m_dragging = false;
};

// Shows its child where the height offered is bounded, else the error view with
// "Error displaying <Type>: height is unbounded." and a hint (a pagelet or a rail in a column
// that scrolls, without a "height").
class HeightGuardLayout : public LayoutItem {
    Q_OBJECT
public:
    HeightGuardLayout(RenderContext *context, const QString &typeName, QQuickItem *parent = nullptr);
    ~HeightGuardLayout() override;
    void setChild(LayoutItem *child);
    LayoutItem *child() const { return m_child; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    LayoutItem *m_child = nullptr;
    LayoutItem *m_error = nullptr;
};

// A frame of a page transition as a view's top bar sees it: its view comes on top (Entering),
// is covered by one coming on top (Leaving) or comes back after a pop (Returning); t runs 0..1
// and is 1 when the transition is over. `offset`: where the view is drawn from its place.
struct RouteStep {
    enum class Role { Entering, Leaving, Returning };
    Role role = Role::Entering;
    qreal t = 1;
    QPointF offset;
};

// A top bar that carries its title and buttons across page transitions (the iOS-style bar).
class RouteStepTarget {
public:
    virtual ~RouteStepTarget() = default;
    virtual bool followsRoutes() const = 0;
    virtual void routeStep(const RouteStep &step) = 0;
};

// A view as its page and its frame parts see it.
class ViewHandle {
public:
    virtual ~ViewHandle() = default;
    // A back request for this view (the back keys, an app bar's back button): closes an open
    // drawer, else pops the view if it may be popped, else asks the Python side to confirm when
    // "on_confirm_pop" is set. False when nothing was done.
    virtual bool handleBack() = 0;
    // An app bar here shows a back button (the view is not the first one shown).
    virtual bool impliesBackButton() const = 0;
    virtual bool hasDrawer(bool end) const = 0;
    virtual void openDrawer(bool end) = 0;
    virtual bool drawerOpen() const = 0;
    // The scroll area of the body, while it scrolls (an app bar lifts when content is under it).
    virtual ScrollArea *bodyScrollArea() const { return nullptr; }
    // The view's top bar, when it carries itself across page transitions.
    virtual RouteStepTarget *routeStepTarget() const { return nullptr; }
};
// The view or pagelet that holds a widget, walking up its parent widgets; null outside one.
ViewHandle *enclosingViewHandle(const ControlWidget *widget);

// The page as its views see it.
class PageHandle {
public:
    virtual ~PageHandle() = default;
    // Hides the view at once and sends "view_pop" for it; false when it is the only view shown.
    virtual bool popView(const Control &view) = 0;
    // The view is the first shown one (nothing below it to go back to).
    virtual bool isFirstView(const Control &view) const = 0;
};
PageHandle *pageHandleOf(const ControlWidget *viewWidget);

// An iOS-style bar whose background ("bgcolor", else the theme's bar background) is not fully
// opaque: the body then runs under it.
bool isTranslucentCupertinoBar(const Control &appBar, const UiTheme &theme);

// The drawers of a frame as methods of its control: "show_drawer", "close_drawer",
// "show_end_drawer", "close_end_drawer". A method for a drawer the control does not have fails
// with "<Type> has no drawer" ("no end_drawer"); "dismiss" goes out on a drawer control
// whenever it closes. Returns false for other names.
class PageFrame {
public:
    PageFrame(ControlWidget *widget, FrameLayout *layout);
    bool handleDrawerMethod(const QString &name, const std::function<void(Value, std::optional<QString>)> &reply);
    // The drawer controls now in the frame (set by the view at each build).
    void setDrawers(ControlPtr drawer, ControlPtr endDrawer);
    bool hasDrawer(bool end) const { return end ? bool(m_endDrawer) : bool(m_drawer); }

private:
    ControlWidget *m_widget;
    FrameLayout *m_layout;
    ControlPtr m_drawer, m_endDrawer;
};

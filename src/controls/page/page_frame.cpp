/*
 * Lays out a page frame and handles its drawers, and guards views whose offered height is
 * unbounded. FrameLayout puts the app bar at the top and the bottom bar at the bottom. The body
 * goes between them, or also under the app bar. The floating button sits at a placement, and two
 * drawers slide in from the edges over a dimming scrim. Each drawer has an open flag and a 0..1
 * progress value. Animations, drags and direct calls change the progress, then call relink() for
 * visibility and scrim opacity. performLayout() turns the progress into positions. PageFrame maps
 * the drawer method names onto setDrawerOpen() and sends "dismiss" when a drawer closes.
 */
#include "controls/page/page_frame.h"

#include "framework/control_widget.h"
#include "framework/error_control.h"
#include "framework/event_relay.h"
#include "framework/render_context.h"
#include "framework/ui_props.h"

#include <QKeyEvent>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr qreal kFabMargin = 16;
constexpr qreal kMiniFabAdjustment = 4; // the small placements sit this much further in
constexpr qreal kDrawerEdgeGap = 56;    // room left beside an open drawer
constexpr qreal kDrawerMaxWidth = 360;
constexpr qreal kScrimOpacity = 0.4;

using P = FloatingActionButtonPlacement;

enum class Column { Start, Center, End };
enum class Row { Float, Docked, Top, Contained };

struct Placement {
    Column column;
    Row row;
    bool mini;
};

// Splits a placement into its column, row and mini size. EndFloat and Custom both get the default
// End/Float/full-size result, so callers must handle Custom before calling this.
Placement placementOf(P p)
{
    switch (p) {
    case P::CenterDocked: return {Column::Center, Row::Docked, false};
    case P::CenterFloat: return {Column::Center, Row::Float, false};
    case P::CenterTop: return {Column::Center, Row::Top, false};
    case P::EndContained: return {Column::End, Row::Contained, false};
    case P::EndDocked: return {Column::End, Row::Docked, false};
    case P::EndTop: return {Column::End, Row::Top, false};
    case P::MiniCenterDocked: return {Column::Center, Row::Docked, true};
    case P::MiniCenterFloat: return {Column::Center, Row::Float, true};
    case P::MiniCenterTop: return {Column::Center, Row::Top, true};
    case P::MiniEndFloat: return {Column::End, Row::Float, true};
    case P::MiniEndTop: return {Column::End, Row::Top, true};
    case P::MiniStartDocked: return {Column::Start, Row::Docked, true};
    case P::MiniStartFloat: return {Column::Start, Row::Float, true};
    case P::MiniStartTop: return {Column::Start, Row::Top, true};
    case P::StartDocked: return {Column::Start, Row::Docked, false};
    case P::StartFloat: return {Column::Start, Row::Float, false};
    case P::StartTop: return {Column::Start, Row::Top, false};
    case P::EndFloat:
    case P::Custom: break;
    }
    return {Column::End, Row::Float, false};
}

} // namespace

FrameLayout::FrameLayout(RenderContext *context, QQuickItem *parent) : LayoutItem(parent)
{
    setFlag(ItemIsFocusScope, false);
    m_backgroundLook = context->createVisual(QStringLiteral("BoxBackground"), this, {{"color", QColor(Qt::white)}});
    // Negative z draws the background beneath every layout child.
    m_backgroundLook->setZ(-1);
    // A tap on the scrim closes the start drawer, then the end drawer, each with the default
    // slide; the relay's name and value arguments are ignored.
    auto *relay = new EventRelay([this](const QString &, const QVariant &) {
        setDrawerOpen(false, false);
        setDrawerOpen(true, false);
    }, this);
    auto *scrim = new VisualLeaf;
    scrim->setParent(this);
    scrim->setExpands(true);
    scrim->setVisual(context->createVisual(QStringLiteral("DrawerScrim"), scrim,
                                           {{"relay", QVariant::fromValue<QObject *>(relay)}}));
    // The scrim stays hidden until some drawer progress rises above 0 (see relink).
    scrim->setVisible(false);
    m_scrim = scrim;
    // Filtering child mouse events lets a press and drag on an open drawer's subtree reach
    // childMouseEventFilter before the drawer's own children see it.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

FrameLayout::~FrameLayout()
{
    // The layout children are cleared before the scrim is deleted, so the child list no longer
    // names it at that point.
    setLayoutChildren({});
    delete m_scrim;
}

void FrameLayout::setParts(const Parts &parts)
{
    // A drawer removed while open is reset straight to closed, with no slide and no onDrawerClosed
    // call. No "dismiss" goes out for it.
    if (parts.drawer != m_parts.drawer && m_startOpen && !parts.drawer) {
        m_startOpen = false;
        m_startProgress = 0;
    }
    if (parts.endDrawer != m_parts.endDrawer && m_endOpen && !parts.endDrawer) {
        m_endOpen = false;
        m_endProgress = 0;
    }
    m_parts = parts;
    // A drawer is a surface: presses on it never reach the dimmed page below (which closes it).
    for (LayoutItem *drawer : {parts.drawer, parts.endDrawer})
        if (drawer)
            drawer->setAbsorbsPointer(true);
    relink();
}

void FrameLayout::relink()
{
    // Painting order: body, bars, button, then the scrim and the drawers above everything.
    QList<LayoutItem *> children{m_parts.body, m_parts.bottomBar, m_parts.appBar, m_parts.fab, m_scrim,
                                 m_parts.drawer, m_parts.endDrawer};
    setLayoutChildren(children);
    // The scrim opacity follows the more-open drawer; for example, a progress of 0.5 gives 0.4 ×
    // 0.5 = 0.2.
    const bool dim = m_startProgress > 0 || m_endProgress > 0;
    m_scrim->setVisible(dim);
    m_scrim->setOpacity(kScrimOpacity * std::max(m_startProgress, m_endProgress));
    // A fully closed drawer (progress 0) is hidden, not just moved off-screen.
    if (m_parts.drawer)
        m_parts.drawer->setVisible(m_startProgress > 0);
    if (m_parts.endDrawer)
        m_parts.endDrawer->setVisible(m_endProgress > 0);
    markNeedsLayout();
}

void FrameLayout::setBackground(const QColor &color)
{
    m_backgroundLook->setProperty("color", color);
}

void FrameLayout::setRtl(bool rtl)
{
    if (rtl == m_rtl)
        return;
    m_rtl = rtl;
    markNeedsLayout();
}

void FrameLayout::setBodyBehindAppBar(bool behind)
{
    if (behind == m_behind)
        return;
    m_behind = behind;
    markNeedsLayout();
}

void FrameLayout::setFabLocation(const FloatingActionButtonLocation &location)
{
    if (location == m_location)
        return;
    // Before the first layout, or with no button, the new place takes effect at once with no move
    // animation.
    if (!hasLayout() || !m_parts.fab) {
        m_location = location;
        markNeedsLayout();
        return;
    }
    // Moves out at the old place and back in at the new one.
    m_fromLocation = m_location;
    m_location = location;
    if (!m_fabAnim) {
        // The animation is created once and reused. Its value is the move progress, and each step
        // asks for a new layout.
        m_fabAnim = new QVariantAnimation(this);
        m_fabAnim->setStartValue(0.0);
        m_fabAnim->setEndValue(1.0);
        m_fabAnim->setDuration(kFabMoveMs);
        connect(m_fabAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_fabProgress = v.toReal();
            markNeedsLayout();
        });
    }
    // A second change during a move restarts from 0. The old place is then the previous target, so
    // the button jumps to it and scales from there.
    m_fabAnim->stop();
    m_fabProgress = 0;
    m_fabAnim->start();
    markNeedsLayout();
}

bool FrameLayout::fabDocked() const
{
    // A Custom placement never counts as docked.
    return m_location.placement != P::Custom && placementOf(m_location.placement).row == Row::Docked;
}

// Worked example with a 400×800 frame, a 56×56 button, a 56 top bar, an 80 bottom bar and LTR.
// EndFloat gives x = 400−56−16 = 328 and y = 720−56−16 = 648. Docked gives y = 692, so the
// button's centre sits on the bar's top edge. Top gives y = 28, and Contained gives y = 720+12 =
// 732. Mini placements use a margin of 20 instead of 16.
QPointF FrameLayout::fabPosition(const FloatingActionButtonLocation &location, QSizeF fab, QSizeF frame, qreal top,
                                 qreal bottomBar) const
{
    if (location.placement == P::Custom)
        return location.custom.topLeftIn(frame);
    const Placement p = placementOf(location.placement);
    const qreal margin = kFabMargin + (p.mini ? kMiniFabAdjustment : 0);
    const qreal startX = margin, endX = frame.width() - fab.width() - margin;
    qreal x = (frame.width() - fab.width()) / 2;
    if (p.column != Column::Center)
        x = (p.column == Column::Start) != m_rtl ? startX : endX;
    const qreal contentBottom = frame.height() - bottomBar;
    qreal y = contentBottom - fab.height() - kFabMargin;
    switch (p.row) {
    case Row::Float: break;
    // With no bottom bar, contentBottom equals the frame height, and min() keeps the button fully
    // inside the frame instead of half below it.
    case Row::Docked: y = std::min(contentBottom - fab.height() / 2, frame.height() - fab.height()); break;
    case Row::Top: y = top - fab.height() / 2; break;
    case Row::Contained:
        // Without a bottom bar, Contained falls back to the Float height.
        y = bottomBar > 0 ? contentBottom + (bottomBar - fab.height()) / 2 : y;
        break;
    }
    return {x, y};
}

QSizeF FrameLayout::performLayout(const LayoutConstraints &c)
{
    // On an unbounded axis the frame takes the minimum size offered.
    const qreal w = c.hasBoundedWidth() ? c.maxWidth : c.minWidth;
    const qreal h = c.hasBoundedHeight() ? c.maxHeight : c.minHeight;
    const QSizeF size(w, h);
    m_backgroundLook->setSize(size);

    // Both bars get exactly the frame width and any height up to the frame height.
    const LayoutConstraints bar{w, w, 0, h};
    const qreal top = m_parts.appBar ? m_parts.appBar->layout(bar).height() : 0;
    const qreal bottom = m_parts.bottomBar ? m_parts.bottomBar->layout(bar).height() : 0;
    if (m_parts.appBar)
        m_parts.appBar->setPosition({0, 0});
    if (m_parts.bottomBar)
        m_parts.bottomBar->setPosition({0, h - bottom});
    if (m_parts.body) {
        const qreal bodyTop = m_behind ? 0 : top;
        // The body gets the height that remains, clamped at 0 when the bars are taller than the
        // frame.
        m_parts.body->layout(LayoutConstraints::tight({w, std::max<qreal>(0, h - bodyTop - bottom)}));
        m_parts.body->setPosition({0, bodyTop});
    }

    QRectF fabRect;
    if (m_parts.fab) {
        const QSizeF fs = m_parts.fab->layout(LayoutConstraints::loose(size));
        const bool moving = m_fabProgress < 1;
        // During the first half of a move the button stays at the old place, and during the second
        // half at the new one.
        const FloatingActionButtonLocation &at = moving && m_fabProgress < 0.5 ? m_fromLocation : m_location;
        const QPointF pos = fabPosition(at, fs, size, top, bottom);
        m_parts.fab->setPosition(pos);
        // Scales down at the old place, up at the new one.
        const qreal scale = moving ? std::abs(1 - 2 * m_fabProgress) : 1;
        m_parts.fab->setTransformOrigin(QQuickItem::Center);
        m_parts.fab->setScale(scale);
        // The reported rect is always the target placement at full size, not the in-flight
        // position.
        fabRect = QRectF(fabPosition(m_location, fs, size, top, bottom), fs);
    }
    if (fabRect != m_fabRect) {
        m_fabRect = fabRect;
        emit fabRectChanged();
    }

    // Drawer width is capped at 360 and always leaves 56 beside it. A 400 frame allows 344, a 500
    // frame allows 360, and a frame narrower than 56 allows 0.
    const qreal drawerMax = std::clamp(w - kDrawerEdgeGap, 0.0, kDrawerMaxWidth);
    const LayoutConstraints drawerC{0, drawerMax, h, h};
    auto placeDrawer = [&](LayoutItem *drawer, qreal progress, bool end) {
        if (!drawer)
            return;
        const qreal dw = drawer->layout(drawerC).width();
        // The start drawer lives on the left in LTR, and the end drawer lives on the left in RTL.
        const bool left = end == m_rtl;
        // Example: a 300-wide left drawer at progress 0.5 sits at x = −150; a right drawer in a
        // 400 frame sits at 250.
        drawer->setPosition({left ? -dw * (1 - progress) : w - dw * progress, 0});
    };
    placeDrawer(m_parts.drawer, m_startProgress, false);
    placeDrawer(m_parts.endDrawer, m_endProgress, true);
    m_scrim->layout(LayoutConstraints::tight(size));
    m_scrim->setPosition({0, 0});
    return size;
}

void FrameLayout::keyPressEvent(QKeyEvent *event)
{
    // Escape closes whichever drawer is open and is consumed; any other key, or Escape with both
    // drawers closed, goes to the base class.
    if (event->key() == Qt::Key_Escape && anyDrawerOpen()) {
        setDrawerOpen(false, false);
        setDrawerOpen(true, false);
        event->accept();
        return;
    }
    LayoutItem::keyPressEvent(event);
}

bool FrameLayout::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    // Only events inside the open drawer's subtree are filtered; everything else passes through
    // untouched.
    LayoutItem *drawer = m_startOpen ? m_parts.drawer : m_endOpen ? m_parts.endDrawer : nullptr;
    if (!drawer || (item != drawer && !drawer->isAncestorOf(item)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    // The press point is recorded but not consumed, so buttons inside the drawer still receive it.
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            m_dragFrom = mouse->scenePosition();
        return false;
    case QEvent::MouseMove: {
        if (!m_dragFrom || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // A drag starts only after at least 10 px of movement toward the drawer's own edge that is
        // more horizontal than vertical. For a left drawer, (−12, 5) starts one, (−8, 0) keeps
        // waiting and (−12, 15) does not start one.
        if (!m_dragging) {
            const QPointF d = mouse->scenePosition() - *m_dragFrom;
            const bool leftEdge = m_endOpen == m_rtl; // the edge this drawer lives on
            const bool toEdge = leftEdge ? d.x() < 0 : d.x() > 0;
            if (!toEdge || std::abs(d.x()) < 10 || std::abs(d.x()) < std::abs(d.y()))
                return false;
            m_dragging = true;
            // A running slide is stopped so it cannot overwrite the progress the drag now sets.
            if (QVariantAnimation *anim = m_endOpen ? m_endAnim : m_startAnim)
                anim->stop();
            // Taking the grab routes later moves and the release to this item's own handlers, and
            // keeping it stops ancestors from claiming the gesture.
            mouse->setExclusiveGrabber(mouse->point(0), this);
            setKeepMouseGrab(true);
        }
        dragDrawer(mouse->scenePosition());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            endDrawerDrag();
            return true;
        }
        // A release without a drag forgets the press point, so a later move cannot start a drag
        // from a stale origin.
        m_dragFrom.reset();
        return false;
    default:
        return false;
    }
}

void FrameLayout::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        dragDrawer(event->scenePosition());
}

void FrameLayout::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragging)
        endDrawerDrag();
}

// Losing the grab settles the drawer the same way a release does.
void FrameLayout::mouseUngrabEvent()
{
    if (m_dragging)
        endDrawerDrag();
}

void FrameLayout::dragDrawer(QPointF scene)
{
    // The end drawer is the one being dragged exactly when it is the open one.
    LayoutItem *drawer = m_endOpen ? m_parts.endDrawer : m_parts.drawer;
    if (!drawer || !m_dragFrom || drawer->width() <= 0)
        return;
    const bool leftEdge = m_endOpen == m_rtl;
    // Movement is measured toward the drawer's edge. Example: with width 300, moving 100 gives 1 −
    // 100/300 ≈ 0.67. Moving away from the edge clamps the progress at 1.
    const qreal moved = leftEdge ? m_dragFrom->x() - scene.x() : scene.x() - m_dragFrom->x();
    (m_endOpen ? m_endProgress : m_startProgress) = std::clamp<qreal>(1 - moved / drawer->width(), 0, 1);
    relink();
}

void FrameLayout::endDrawerDrag()
{
    m_dragging = false;
    m_dragFrom.reset();
    setKeepMouseGrab(false);
    const bool end = m_endOpen;
    // Below 2/3, that is past a third of the width, the drawer closes with a slide from where it
    // is and onDrawerClosed fires. Otherwise it slides back to fully open; for example, 0.6 closes
    // and 0.7 reopens.
    if ((end ? m_endProgress : m_startProgress) < 2.0 / 3)
        setDrawerOpen(end, false);
    else
        animateDrawer(end, 1, true);
}

void FrameLayout::setDrawerOpen(bool end, bool open, bool animate)
{
    bool &state = end ? m_endOpen : m_startOpen;
    LayoutItem *drawer = end ? m_parts.endDrawer : m_parts.drawer;
    // Opening a missing drawer is ignored, but closing is still applied to the flag.
    if (open && !drawer)
        return;
    // Repeated calls with the same state return here, which is why onDrawerClosed runs once per
    // close.
    if (state == open)
        return;
    state = open;
    if (open) {
        // Only one drawer at a time.
        if ((end ? m_startOpen : m_endOpen))
            setDrawerOpen(!end, false, animate);
    }
    // The flag changes at once, while the progress follows the animation.
    animateDrawer(end, open ? 1 : 0, animate);
    if (open && drawer)
        drawer->forceActiveFocus(Qt::OtherFocusReason);
    // The callback runs as soon as the close begins, before the slide has finished.
    if (!open && onDrawerClosed)
        onDrawerClosed(end);
}

void FrameLayout::animateDrawer(bool end, qreal to, bool animate)
{
    QVariantAnimation *&anim = end ? m_endAnim : m_startAnim;
    qreal &progress = end ? m_endProgress : m_startProgress;
    // Without a window, or when asked not to animate, the progress jumps straight to its target.
    if (!animate || !window()) {
        if (anim)
            anim->stop();
        progress = to;
        relink();
        return;
    }
    if (!anim) {
        anim = new QVariantAnimation(this);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, this, [this, end](const QVariant &v) {
            (end ? m_endProgress : m_startProgress) = v.toReal();
            relink();
        });
    }
    anim->stop();
    // The slide starts from the current progress, so a reversed or interrupted slide continues
    // smoothly.
    anim->setStartValue(progress);
    anim->setEndValue(to);
    // Duration scales with the distance left; 0.6 to 1 gives 0.4 × 250 + 1 = 101 ms. The +1 keeps
    // the duration above 0 when the distance is 0.
    anim->setDuration(int(kDrawerMs * std::abs(to - progress)) + 1);
    anim->start();
}

HeightGuardLayout::HeightGuardLayout(RenderContext *context, const QString &typeName, QQuickItem *parent)
    : LayoutItem(parent)
{
    m_error = createErrorControl(
        context, QStringLiteral("Error displaying %1: height is unbounded.").arg(typeName),
        QStringLiteral("Either set a fixed \"height\" or nest %1 inside expanded control or control with a fixed "
                       "height.")
            .arg(typeName));
    m_error->setParent(this);
    // The error view starts hidden and is shown only by a layout under unbounded height.
    m_error->setVisible(false);
}

HeightGuardLayout::~HeightGuardLayout()
{
    setLayoutChildren({});
    delete m_error;
}

void HeightGuardLayout::setChild(LayoutItem *child)
{
    m_child = child;
    setLayoutChildren({m_child, m_error});
    markNeedsLayout();
}

QSizeF HeightGuardLayout::performLayout(const LayoutConstraints &c)
{
    const bool bounded = c.hasBoundedHeight();
    // Exactly one of the child and the error view is visible after each layout.
    m_error->setVisible(!bounded);
    if (m_child)
        m_child->setVisible(bounded);
    if (bounded)
        return m_child ? m_child->layout(c) : c.smallest();
    // The error view is limited to 200 high, and to 400 wide when the width is unbounded. The
    // result is then fitted to the incoming constraints.
    const QSizeF size = m_error->layout({c.minWidth, c.hasBoundedWidth() ? c.maxWidth : 400, 0, 200});
    m_error->setPosition({0, 0});
    return c.constrain(size);
}

ViewHandle *enclosingViewHandle(const ControlWidget *widget)
{
    // The search starts at the parent, so a view's own widget never finds itself. The first
    // ancestor whose view is a ViewHandle wins.
    for (const ControlWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *handle = dynamic_cast<ViewHandle *>(w->view()))
            return handle;
    return nullptr;
}

PageHandle *pageHandleOf(const ControlWidget *viewWidget)
{
    // Only the direct parent is checked, so the page must be the view's immediate parent widget.
    const ControlWidget *page = viewWidget ? viewWidget->parentWidget() : nullptr;
    return page ? dynamic_cast<PageHandle *>(page->view()) : nullptr;
}

bool isTranslucentCupertinoBar(const Control &appBar, const UiTheme &theme)
{
    if (appBar.type() != QLatin1String("CupertinoAppBar"))
        return false;
    // An invalid resolved colour counts as opaque.
    const QColor bg = ui::color(appBar.get("bgcolor"), &theme.scheme).value_or(theme.material.cupertino.barBackgroundColor);
    return bg.isValid() && bg.alpha() < 255;
}

PageFrame::PageFrame(ControlWidget *widget, FrameLayout *layout) : m_widget(widget), m_layout(layout)
{
    // A closed drawer sends "dismiss" on its control, if that control is set, without needing
    // subscribers.
    m_layout->onDrawerClosed = [this](bool end) {
        if (const ControlPtr &drawer = end ? m_endDrawer : m_drawer)
            drawer->triggerEventWithoutSubscribers(QStringLiteral("dismiss"));
    };
}

void PageFrame::setDrawers(ControlPtr drawer, ControlPtr endDrawer)
{
    m_drawer = std::move(drawer);
    m_endDrawer = std::move(endDrawer);
}

bool PageFrame::handleDrawerMethod(const QString &name,
                                   const std::function<void(Value, std::optional<QString>)> &reply)
{
    const bool show = name == QLatin1String("show_drawer") || name == QLatin1String("show_end_drawer");
    const bool close = name == QLatin1String("close_drawer") || name == QLatin1String("close_end_drawer");
    if (!show && !close)
        return false;
    // Both "_end_drawer" names pick the end drawer, and the other two pick the start drawer.
    const bool end = name.endsWith(QLatin1String("end_drawer"));
    // A call for an absent drawer replies with an error and still counts as handled.
    if (!hasDrawer(end)) {
        reply({}, QStringLiteral("%1 has no %2").arg(m_widget->control()->type(),
                                                    end ? QStringLiteral("end_drawer") : QStringLiteral("drawer")));
        return true;
    }
    // A frame that is not on screen does nothing.
    if (m_layout->window() && m_layout->isVisible())
        m_layout->setDrawerOpen(end, show);
    // The reply reports success even when the frame was off-screen and nothing changed.
    reply({}, std::nullopt);
    return true;
}

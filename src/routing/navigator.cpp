/*
 * Keeps the stack of page items, shows only the top one, and animates a change of top with one
 * reusable QVariantAnimation. setPages stores the new list and decides between settling at once
 * and starting a transition. animate records the moving and covered items and the moving item's
 * position, then drives opacity, scale or position from the animation's 0..1 value. settle runs
 * directly or when the animation finishes: it restores the moving item, hides every page but the
 * top, and emits the final transitionStep.
 */
#include "routing/navigator.h"

#include <QEasingCurve>
#include <QVariantAnimation>

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator::~Navigator()
{
    if (m_animation)
        m_animation->stop();
}

// A stopped or paused animation, or none created yet, counts as not animating.
bool Navigator::isAnimating() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }

void Navigator::setPages(const QList<Page> &pages, PageTransition transition)
{
    // The old top and routes are read before m_pages is replaced, because they decide below
    // whether the change is a push or a pop.
    const QString oldTop = topRoute();
    QStringList oldRoutes;
    for (const Page &p : std::as_const(m_pages))
        oldRoutes.append(p.route);
    m_pages = pages;

    // An empty stack ends any transition; settle then restores the moving item and has no page to
    // show.
    if (pages.isEmpty()) {
        if (m_animation)
            m_animation->stop();
        settle();
        return;
    }
    const Page &top = pages.last();
    if (!m_hadPages) {
        // The first build: everything is simply there.
        m_hadPages = true;
        for (const Page &p : pages)
            m_instantRoutes.insert(p.route);
    } else if (top.route != oldTop && top.item) {
        // Example: old [/, /a] and new [/, /a, /b] is a push; new [/] is a pop that reveals / and
        // passes reveal true to animate.
        const bool pushed = !oldRoutes.contains(top.route);
        // A route keeps the duration it was created with: the first build's pages stay instant.
        const bool instant = pushed ? m_instantRoutes.contains(top.route) : m_instantRoutes.contains(oldTop);
        if (!instant) {
            // A running transition is finished off first, so its item is back at its base position
            // before animate records a new base.
            if (m_animation)
                m_animation->stop();
            settle();
            // The old top stays visible beneath while the new one arrives.
            for (const Page &p : std::as_const(m_pages))
                p.item->setVisible(p.route == top.route || p.route == oldTop);
            // The page a push covers (none for a full-screen dialog, which rises over the page
            // as a whole, bars and all).
            const bool dialog = top.fullscreenDialog && pushed;
            QQuickItem *under = nullptr;
            for (const Page &p : std::as_const(m_pages))
                under = pushed && !dialog && p.route == oldTop ? p.item : under;
            animate(top.item, under, dialog ? PageTransition::OpenUpwards : transition, !pushed);
            return;
        }
    }
    // With nothing new to animate, a running transition keeps both pages visible; its finished
    // signal settles later.
    if (!isAnimating())
        settle();
}

void Navigator::settle()
{
    // The members are cleared first, so a later settle has nothing to restore and emits no second
    // final step.
    QPointer<QQuickItem> moving = std::exchange(m_moving, nullptr), under = std::exchange(m_under, nullptr);
    if (moving) {
        // Undoes every property a transition changes: opacity, scale, position and z.
        moving->setOpacity(1);
        moving->setScale(1);
        moving->setPosition(m_movingBase);
        moving->setZ(0);
    }
    // Only the last page stays visible; pages with a null item are skipped.
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].item)
            m_pages[i].item->setVisible(i == m_pages.size() - 1);
    }
    // The final step has t = 1 and a zero offset, and only follows a transition that had a moving
    // item.
    if (moving)
        emit transitionStep(moving, under, 1, {}, m_reveal);
}

void Navigator::animate(QQuickItem *item, QQuickItem *under, PageTransition transition, bool reveal)
{
    // None switches pages at once, with no frames.
    if (transition == PageTransition::None) {
        settle();
        return;
    }
    // Created once, parented to the navigator, and reused for every later transition with the same
    // 0..1 range.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
    }
    // Drops the previous transition's finished and valueChanged connections, so only this
    // transition's handlers run.
    m_animation->disconnect(this, nullptr);
    connect(m_animation, &QVariantAnimation::finished, this, &Navigator::settle);
    m_moving = item;
    m_under = under;
    m_reveal = reveal;
    // Frames add their offsets to this base and settle restores it.
    m_movingBase = item->position();
    item->setTransformOrigin(QQuickItem::Center);
    // z 1 draws the moving page above the page it covers.
    item->setZ(1);
    m_animation->setDuration(kTransitionMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, transition, reveal](const QVariant &v) {
        // A moving item deleted mid-transition turns the remaining frames into no-ops through the
        // QPointer.
        QQuickItem *it = m_moving;
        if (!it)
            return;
        const double t = v.toDouble();
        const QPointF base = m_movingBase;
        if (reveal) {
            // The page below comes back: it settles from slightly larger and transparent.
            it->setOpacity(t);
            // Zoom reveal: scale 1.05 at t = 0 shrinking to 1.0 at t = 1; other transitions only
            // fade.
            it->setScale(transition == PageTransition::Zoom ? 1.05 - 0.05 * t : 1.0);
            emit transitionStep(it, nullptr, t, {}, true);
            return;
        }
        switch (transition) {
        case PageTransition::Zoom:
        case PageTransition::Predictive:
            it->setOpacity(t);
            it->setScale(0.85 + 0.15 * t);
            break;
        case PageTransition::FadeUpwards:
            it->setOpacity(t);
            // Example: an 800 px high page starts 200 px below its place and rises while fading
            // in.
            it->setPosition(base + QPointF(0, (1 - t) * it->height() * 0.25));
            break;
        case PageTransition::OpenUpwards:
            // Starts a full page height below, fully opaque, and slides up.
            it->setPosition(base + QPointF(0, (1 - t) * it->height()));
            break;
        case PageTransition::Cupertino:
            it->setPosition(base + QPointF((1 - t) * it->width(), 0));
            break;
        case PageTransition::FadeForwards:
            it->setOpacity(t);
            it->setPosition(base + QPointF((1 - t) * it->width() * 0.25, 0));
            break;
        case PageTransition::None:
            break;
        }
        // The offset is the item's displacement from its base, so a listener can move the covered
        // page in step.
        emit transitionStep(it, m_under, t, it->position() - base, false);
    });
    // Sliding transitions start opaque; the others start transparent so the first frame does not
    // flash the page at full opacity.
    item->setOpacity(transition == PageTransition::OpenUpwards || transition == PageTransition::Cupertino ? 1 : 0);
    m_animation->start();
}

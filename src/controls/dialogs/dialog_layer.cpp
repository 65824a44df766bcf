/*
 * DialogLayer makes its QML look only on the first show, shows it one event-loop turn after
 * open(), and moves focus into the popup. Events from the look come back through an EventRelay to
 * onLookEvent(), which handles barrier clicks, Escape, Enter and the end of the exit animation.
 * Three flags keep repeated calls consistent: m_wantOpen is the requested state, m_showQueued
 * marks a pending show timer, and m_shown holds from show until the "closed" event. A reopen asked
 * for during the exit animation is replayed when "closed" arrives.
 */
#include "controls/dialogs/dialog_layer.h"

#include "framework/event_relay.h"
#include "framework/render_context.h"

#include <QQuickWindow>
#include <QTimer>

DialogLayer::DialogLayer(RenderContext *context, QQuickItem *anchor) : m_context(context), m_anchor(anchor)
{
    // The root exists from construction, so content() can be filled before the first open();
    // ensureLook() later puts it under the look's body.
    m_root = new LayoutRoot;
}

DialogLayer::~DialogLayer()
{
    // Computed before teardown, because popupItem() reads the popup that is deleted below; focus
    // goes back only when the popup held active focus.
    const bool hadFocus = m_shown && m_look && m_look->window() && popupItem() && popupItem()->hasActiveFocus();
    QPointer<QQuickItem> previous = m_previousFocus;
    // The root holds the owner's content items: give them back before the look goes.
    m_root->setChild(nullptr);
    // The root is detached and deleted before the look, which is also its QObject parent, so the
    // look's deletion does not reach it a second time.
    m_root->setParentItem(nullptr);
    delete m_root;
    delete m_look; // the popup with it
    if (hadFocus && previous)
        previous->forceActiveFocus(Qt::PopupFocusReason);
}

QQuickItem *DialogLayer::popupItem() const
{
    // Null until ensureLook() has run.
    if (!m_popup)
        return nullptr;
    // The popup item is the parent of the popup's contentItem; it is null when there is no
    // contentItem.
    return m_popup->property("contentItem").value<QQuickItem *>() ? m_popup->property("contentItem").value<QQuickItem *>()->parentItem()
                                                                    : nullptr;
}

void DialogLayer::setOptions(const Options &options)
{
    m_options = options;
    applyOptions();
}

void DialogLayer::applyOptions()
{
    // Options are only stored until the look exists; ensureLook() calls this again to push them.
    if (!m_look)
        return;
    // Indexed by Motion, so this order must stay Fade, Slide, Appear.
    static const char *motions[] = {"fade", "slide", "appear"};
    m_look->setProperty("barrierColor", m_options.barrierColor);
    m_look->setProperty("motion", QString::fromLatin1(motions[int(m_options.motion)]));
    m_look->setProperty("enterMs", m_options.enterMs);
    m_look->setProperty("exitMs", m_options.exitMs);
    m_look->setProperty("enterEasing", QVariant::fromValue(m_options.enterCurve));
    m_look->setProperty("exitEasing", QVariant::fromValue(m_options.exitCurve));
}

void DialogLayer::ensureLook()
{
    if (m_look)
        return;
    // Only the event name is forwarded; the relay's data is dropped.
    m_relay = new EventRelay([this](const QString &name, const QVariant &) { onLookEvent(name); }, this);
    m_look = m_context->createVisual(QStringLiteral("DialogLayer"), m_anchor,
                                     {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                      {"enterEasing", QVariant::fromValue(m_options.enterCurve)},
                                      {"exitEasing", QVariant::fromValue(m_options.exitCurve)}});
    m_popup = m_look->property("popup").value<QObject *>();
    auto *body = m_look->property("body").value<QQuickItem *>();
    m_root->setParentItem(body);
    // QObject ownership moves to the look, while the destructor still deletes the root first.
    m_root->setParent(m_look);
    applyOptions();
}

void DialogLayer::open()
{
    // Set even when already shown or queued, so an open() during the exit animation is seen when
    // "closed" arrives.
    m_wantOpen = true;
    if (m_shown || m_showQueued)
        return;
    // After the current frame: the view that asked is still building.
    m_showQueued = true;
    // Zero-delay timer: showNow() runs after the current build has returned.
    QTimer::singleShot(0, this, [this] { showNow(); });
}

void DialogLayer::showNow()
{
    m_showQueued = false;
    // A close() before the timer fires cancels the show; a destroyed anchor leaves the QPointer
    // null.
    if (!m_wantOpen || m_shown || !m_anchor)
        return;
    if (!m_anchor->window()) {
        // Not yet in a window: it retries through open() once the window changes, which queues a
        // new show.
        connect(m_anchor, &QQuickItem::windowChanged, this, [this] { open(); }, Qt::SingleShotConnection);
        return;
    }
    ensureLook();
    // Taken before showing, so closing can give focus back to this item.
    m_previousFocus = m_anchor->window()->activeFocusItem();
    m_shown = true;
    QMetaObject::invokeMethod(m_look, "show");
    focusInside();
}

void DialogLayer::focusInside()
{
    QQuickItem *popup = popupItem();
    if (!popup)
        return;
    // The preferred item is used only when it is visible and inside the popup; otherwise the first
    // Tab-chain item after the root is used, unless the chain leads outside the popup.
    QQuickItem *target = m_preferredFocus;
    if (!target || !target->isVisible() || !popup->isAncestorOf(target)) {
        target = m_root->nextItemInFocusChain(true);
        if (target && !popup->isAncestorOf(target))
            target = nullptr;
    }
    if (target)
        target->forceActiveFocus(Qt::PopupFocusReason);
}

void DialogLayer::close()
{
    m_wantOpen = false;
    // When shown, the exit animation runs and the look's "closed" event later runs onClosed.
    if (m_shown) {
        QMetaObject::invokeMethod(m_look, "hide");
    } else if (m_showQueued || (m_anchor && !m_anchor->window())) {
        // Never shown: it still closes, after this frame like any other close.
        QTimer::singleShot(0, this, [this] {
            // Checked again in the timer, because open() may have been called again since.
            if (!m_wantOpen && !m_shown && onClosed)
                onClosed();
        });
    }
}

void DialogLayer::onLookEvent(const QString &name)
{
    if (name == QLatin1String("barrier")) {
        if (m_options.barrierCloses)
            close();
        else if (onBarrierIgnored)
            onBarrierIgnored();
    } else if (name == QLatin1String("escape")) {
        if (m_options.escapeCloses)
            close();
    } else if (name == QLatin1String("enter")) {
        if (onEnter)
            onEnter();
    } else if (name == QLatin1String("closed")) {
        // A "closed" event while not shown does nothing, so onClosed runs once per show.
        if (!m_shown)
            return;
        m_shown = false;
        // Focus returns only to an item that still exists and is still in a window.
        if (m_previousFocus && m_previousFocus->window())
            m_previousFocus->forceActiveFocus(Qt::PopupFocusReason);
        m_previousFocus.clear();
        // open() only queues a new show here, because m_shown is already false.
        if (m_wantOpen) {
            // Asked to open again while it was closing.
            open();
            return;
        }
        if (onClosed)
            onClosed();
    }
}

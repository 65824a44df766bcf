/*
 * Keeps one overlay per window that stacks transient items in two slots, fading each in when shown
 * and out when replaced or hidden. show makes an item current and starts its enter fade. A
 * replaced or hidden entry goes through fadeOut into m_leaving, where it stays until its exit fade
 * finishes and its callback runs. relayout rebuilds the stack from the leaving entries first and
 * then the current slots. drop takes an item out of both lists at once, with no callback.
 */
#include "controls/dialogs/snack_bar_host.h"

#include "layout/box_layouts.h"

#include <QPropertyAnimation>
#include <QQuickWindow>

namespace {
constexpr int kEnterMs = 250;
constexpr int kExitMs = 150;
} // namespace

SnackBarHost *SnackBarHost::of(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // Only direct children are searched, which is where the constructor puts the host, so later
    // calls return it instead of making a second one.
    if (auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QQuickWindow *window) : QObject(window)
{
    m_root = new LayoutRoot(window->contentItem());
    // The window's content item is the visual parent, while this host is the QObject owner, so the
    // root goes away with the host.
    m_root->setParent(this);
    // Above the page, below the overlay of popups and dialogs.
    m_root->setZ(100000);
    m_stack = new StackLayout;
    m_stack->setParent(this);
    m_stack->setFit(StackFit::Expand);
    m_root->setChild(m_stack);
}

LayoutItem *SnackBarHost::current(Slot slot) const { return m_current[int(slot)].item; }

void SnackBarHost::relayout()
{
    QList<LayoutItem *> items;
    for (const Entry &e : std::as_const(m_leaving))
        if (e.item)
            items.append(e.item);
    for (const Entry &e : m_current)
        if (e.item)
            items.append(e.item);
    m_stack->setLayoutChildren(items);
}

void SnackBarHost::show(Slot slot, LayoutItem *item, std::function<void()> onRemoved)
{
    Entry &current = m_current[int(slot)];
    // Showing the item that is already current only swaps the callback. Its fade keeps running,
    // and the old callback is dropped without running.
    if (current.item == item) {
        current.onRemoved = std::move(onRemoved);
        return;
    }
    // std::exchange empties the slot before fadeOut runs, so the old entry leaves with its own
    // fade and callback.
    if (current.item)
        fadeOut(std::exchange(current, {}));
    current.item = item;
    current.onRemoved = std::move(onRemoved);
    // Opacity is set to 0 before relayout so the item never lays out fully visible. The animation
    // has only an end value, so it starts from this 0.
    item->setOpacity(0);
    relayout();
    // The animation is a child of the item and deletes itself when stopped; the Entry's QPointer
    // then clears.
    auto *fade = new QPropertyAnimation(item, "opacity", item);
    fade->setDuration(kEnterMs);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    current.fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackBarHost::hide(LayoutItem *item)
{
    for (Entry &current : m_current)
        if (item && current.item == item)
            fadeOut(std::exchange(current, {}));
}

void SnackBarHost::drop(LayoutItem *item)
{
    for (Entry &current : m_current)
        if (item && current.item == item)
            current = {};
    // Removing the item from m_leaving means a pending exit fade finds no entry when it finishes,
    // so no callback runs.
    m_leaving.removeIf([item](const Entry &e) { return e.item == item; });
    if (item) {
        // Opacity is restored because a fade may have left the item partly transparent.
        item->setOpacity(1);
        relayout();
    }
}

void SnackBarHost::fadeOut(Entry entry)
{
    // The enter fade is stopped so it does not fight the exit fade, which then starts from
    // wherever the opacity was.
    if (entry.fade)
        entry.fade->stop();
    // If the item is already destroyed, its QPointer is null, so the callback runs at once.
    if (!entry.item) {
        if (entry.onRemoved)
            entry.onRemoved();
        return;
    }
    m_leaving.append(entry);
    relayout();
    auto *fade = new QPropertyAnimation(entry.item, "opacity", entry.item);
    fade->setDuration(kExitMs);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InCubic);
    QPointer<LayoutItem> item = entry.item;
    // The entry is looked up by item rather than by index, because m_leaving may have changed by
    // the time the fade finishes.
    connect(fade, &QPropertyAnimation::finished, this, [this, item] {
        std::function<void()> done;
        for (qsizetype k = 0; k < m_leaving.size(); ++k)
            if (m_leaving[k].item == item) {
                done = m_leaving[k].onRemoved;
                m_leaving.removeAt(k);
                break;
            }
        if (item)
            item->setOpacity(1);
        relayout();
        // The callback runs last, after the host state is settled, so it may call show or hide
        // again.
        if (done)
            done();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

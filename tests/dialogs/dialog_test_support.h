#pragma once

// What the dialog tests share: a page that hosts dialogs, the popups on screen, backend patches
// and the recorded traffic by name.

#include "../ui/ui_harness.h"

#include <QQuickWindow>

// The recorded events by name; a write-back shows as "_update" followed by its keys.
inline QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events) {
        QString name = e.name;
        if (name == QLatin1String("_update"))
            for (const auto &[key, value] : e.data.map())
                name += QLatin1Char(' ') + key.toString();
        out.append(name);
    }
    return out;
}

// A page whose view holds one button (id 4) and whose dialogs are the given controls.
inline ValueMap page(const ValueList &dialogs)
{
    return ctl("Page", 1, {{"enable_screenshots", true},
                           {"views", ValueList{ctl("View", 3, {{"controls", ValueList{
                                                                 ctl("FilledButton", 4, {{"content", "Before"}})}}})}},
                           {"_overlay", ctl("Overlay", 5)},
                           {"_dialogs", ctl("Dialogs", 6, {{"controls", dialogs}})}});
}

// The popup items on the window's overlay that are shown now.
inline QList<QQuickItem *> shownPopups(QQuickWindow &window)
{
    QList<QQuickItem *> out;
    for (QQuickItem *item : window.contentItem()->childItems())
        if (QByteArray(item->metaObject()->className()) == "QQuickOverlay")
            for (QQuickItem *popup : item->childItems())
                if (popup->isVisible())
                    out.append(popup);
    return out;
}

inline QPoint centre(UiHarness &h, QQuickItem *item) { return h.sceneRect(item).center().toPoint(); }

// Sets properties as the backend would (a patch that notifies).
inline void patch(UiHarness &h, qint64 id, const ValueMap &props)
{
    h.host.controls().get(id)->update(props, true);
    h.settle();
}

// Waits until the one dialog shown has finished its enter animation.
inline void waitOpened(UiHarness &h)
{
    QTRY_COMPARE(shownPopups(h.window).size(), 1);
    // The popup item's owner is the popup; "opened" turns true when the enter animation ends.
    QTRY_VERIFY(shownPopups(h.window).first()->parent()->property("opened").toBool());
    h.settle();
}

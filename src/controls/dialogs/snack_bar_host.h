#pragma once

// SnackBarHost: the one place per window where snack bars (at the bottom) and banners (at the
// top) show, above the page and below dialogs. It does not take focus or the pointer: only
// the shown items do. One item per slot: showing another removes the current one first (it
// fades out while the new one fades in). An item's owner is told when it is gone.
//
//   SnackBarHost::of(window)->show(SnackBarHost::Slot::SnackBar, item, [] { /* removed */ });
//   host->hide(item);   // fades out, then the callback runs
//   host->drop(item);   // at once, no callback (the owner goes away)

#include "layout/layout_item.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QQuickWindow;
class QPropertyAnimation;
class StackLayout;

class SnackBarHost : public QObject {
    Q_OBJECT
public:
    enum class Slot { SnackBar, Banner };

    // The window's host, made on first use; it lives as long as the window.
    static SnackBarHost *of(QQuickWindow *window);

    void show(Slot slot, LayoutItem *item, std::function<void()> onRemoved);
    void hide(LayoutItem *item);
    void drop(LayoutItem *item);
    LayoutItem *current(Slot slot) const;

private:
    explicit SnackBarHost(QQuickWindow *window);
    struct Entry {
        QPointer<LayoutItem> item;
        std::function<void()> onRemoved;
        QPointer<QPropertyAnimation> fade;
    };
    void fadeOut(Entry entry);
    void relayout();

    LayoutRoot *m_root;
    StackLayout *m_stack;
    Entry m_current[2];
    QList<Entry> m_leaving;
};

#pragma once

// The page's stack of views as navigator pages: the top one on screen, those below kept alive
// (their state survives) but hidden. A page that comes on top moves in with the theme's page
// transition for the platform; a page revealed by a pop fades back in. Pages that were on screen
// at the first build come and go without animation, and a full-screen dialog rises from below.

#include "props/theme_types.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

class QVariantAnimation;

class Navigator : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 300;

    struct Page {
        QString route;
        QQuickItem *item = nullptr;
        bool fullscreenDialog = false;
    };

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    // The pages now, bottom to top. Starts the transition when the top page changed.
    void setPages(const QList<Page> &pages, PageTransition transition);
    // Whether a transition is running (the page below the new top is still shown meanwhile).
    bool isAnimating() const;
    // The route shown on top, or empty.
    QString topRoute() const { return m_pages.isEmpty() ? QString() : m_pages.last().route; }

signals:
    // A frame of a transition: `moving` is the page coming on top (push) or coming back (pop,
    // reveal true), drawn `offset` from its place; `under` is the page it covers (a push only,
    // and not a full-screen dialog's).
    // t runs 0..1 and is 1 once the transition is over (everything in place again).
    void transitionStep(QQuickItem *moving, QQuickItem *under, qreal t, QPointF offset, bool reveal);

private:
    void animate(QQuickItem *item, QQuickItem *under, PageTransition transition, bool reveal);
    void settle();

    QList<Page> m_pages;
    bool m_hadPages = false;
    QSet<QString> m_instantRoutes; // on screen at the first build
    QVariantAnimation *m_animation = nullptr;
    QPointer<QQuickItem> m_moving, m_under;
    QPointF m_movingBase;
    bool m_reveal = false;
};

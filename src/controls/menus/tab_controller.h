#pragma once

// TabController: the tab selection that a "Tabs" view shares with the "TabBar" and "TabBarView"
// views inside its content, so that the bar and the pages stay in step.
//
// The Tabs view makes it on its own widget before it builds its content; the bar and the pages
// find the nearest one above them at each build:
//
//   TabController *tabs = TabController::provide(widget());   // in the Tabs view
//   TabController *tabs = TabController::of(widget());        // in a bar or pages view; null outside
//
// The index is always within 0 .. length - 1, or 0 for an empty group (length 0, which has no
// tab: bars and pages then show no selection). position() is the fractional index the pages and
// the indicator show: it moves while an index change animates or the user drags the pages.

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class ControlWidget;

class TabController : public QObject {
    Q_OBJECT
public:
    static TabController *provide(ControlWidget *tabs);
    static TabController *of(const ControlWidget *widget);

    int length() const { return m_length; }
    int index() const { return m_index; }
    qreal position() const { return m_position; }
    bool isChanging() const { return m_changing; }
    // A negative index counts from the end; the result is clamped to the tabs (0 when none).
    int normalise(qint64 index) const;

    // A new length (and index, normalised), at once and without "settled".
    void reset(int length, qint64 index);
    // Moves to the index (normalised), animated; "settled" follows when it arrives at a new index.
    void animateTo(qint64 index, int durationMs, const QEasingCurve &curve = QEasingCurve(QEasingCurve::InOutQuad));
    // The user drags the pages: the position follows without changing the index.
    void dragTo(qreal position);

signals:
    void indexChanged();    // a new index, possibly still animating
    void positionChanged(); // the shown position moved
    void settled(int index); // an index change finished at a new index
    void lengthChanged();

private:
    explicit TabController(QObject *parent);
    void setPosition(qreal position);
    void step();

    int m_length = 0;
    int m_index = 0;
    int m_settledIndex = 0;
    qreal m_position = 0;
    bool m_changing = false;
    // The index change runs on a timer of its own, not on the window's animation clock, so that it
    // finishes (and "change" goes out) also while the window is hidden or not drawing.
    QTimer m_timer;
    QElapsedTimer m_clock;
    qreal m_from = 0;
    int m_durationMs = 0;
    QEasingCurve m_curve;
};

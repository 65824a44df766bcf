/*
 * Keeps one tab selection per Tabs widget as a QObject child of that widget. provide finds or
 * creates it there, and of finds it from any widget below. reset jumps to a new length and index
 * at once. animateTo sets the index immediately, then eases position from its current value to
 * that index, with step running on each 16 ms timer tick. dragTo moves only the position and
 * cancels any running animation. settled fires only when step ends at an index other than the last
 * settled one; reset adopts its index as settled without firing.
 */
#include "controls/menus/tab_controller.h"

#include "framework/control_widget.h"


TabController::TabController(QObject *parent) : QObject(parent)
{
    // Each tick derives progress from the elapsed clock, so late or skipped ticks do not lengthen
    // the animation.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &TabController::step);
}

TabController *TabController::provide(ControlWidget *tabs)
{
    if (auto *existing = tabs->findChild<TabController *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TabController(tabs);
}

TabController *TabController::of(const ControlWidget *widget)
{
    // The search starts at the parent, so the nearest enclosing widget that owns a controller
    // wins.
    for (const ControlWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = w->findChild<TabController *>(QString(), Qt::FindDirectChildrenOnly))
            return tabs;
    }
    return nullptr;
}

int TabController::normalise(qint64 index) const
{
    if (m_length <= 0)
        return 0;
    if (index < 0)
        index += m_length;
    // With length 4, index -1 becomes 3; -9 becomes -5 and clamps to 0; 7 clamps to 3.
    return int(std::clamp<qint64>(index, 0, m_length - 1));
}

void TabController::reset(int length, qint64 index)
{
    m_timer.stop();
    m_changing = false;
    const bool lengthChanged = length != m_length;
    m_length = std::max(0, length);
    const int before = m_index;
    m_index = m_settledIndex = normalise(index);
    setPosition(m_index);
    if (lengthChanged)
        emit this->lengthChanged();
    if (before != m_index)
        emit indexChanged();
}

void TabController::animateTo(qint64 index, int durationMs, const QEasingCurve &curve)
{
    if (m_length <= 0)
        return;
    const int target = normalise(index);
    // The +1 on both sides lets qFuzzyCompare handle values at zero; an idle controller already
    // resting on the target does nothing.
    if (target == m_index && !m_changing && qFuzzyCompare(m_position + 1, qreal(target) + 1))
        return;
    const bool newIndex = target != m_index;
    m_index = target;
    m_changing = true;
    if (newIndex)
        emit indexChanged();
    m_from = m_position;
    m_durationMs = std::max(0, durationMs);
    m_curve = curve;
    m_clock.start();
    m_timer.start();
    // Runs the first frame at once; with a zero duration t is 1, so the move completes inside this
    // call.
    step();
}

void TabController::step()
{
    const qreal t = m_durationMs > 0 ? std::min<qreal>(1, m_clock.elapsed() / qreal(m_durationMs)) : 1;
    // From position 0.5 toward index 2 at t 0.5 with a linear curve: 0.5 + 1.5 × 0.5 = 1.25.
    setPosition(m_from + (m_index - m_from) * m_curve.valueForProgress(t));
    if (t < 1)
        return;
    m_timer.stop();
    m_changing = false;
    if (m_index != m_settledIndex) {
        m_settledIndex = m_index;
        emit settled(m_index);
    }
}

void TabController::dragTo(qreal position)
{
    m_timer.stop();
    m_changing = false;
    setPosition(std::clamp<qreal>(position, 0, std::max(0, m_length - 1)));
}

void TabController::setPosition(qreal position)
{
    if (qFuzzyCompare(position + 1, m_position + 1))
        return;
    m_position = position;
    emit positionChanged();
}

/*
 * A single-shot QTimer holds the latest action, and each run() replaces it and restarts the timer.
 */
#include "root/debouncer.h"

Debouncer::Debouncer(int delayMs, QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The action is taken out before running, so it can call run() again.
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    });
}

void Debouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start();
}

void Debouncer::dispose()
{
    m_timer.stop();
    m_action = nullptr;
}

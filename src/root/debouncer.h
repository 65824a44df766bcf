#pragma once

// Runs only the last of a burst of actions: each run() restarts the wait.

#include <QObject>
#include <QTimer>

#include <functional>

class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int delayMs = 100, QObject *parent = nullptr);
    void run(std::function<void()> action);
    bool isPending() const { return m_timer.isActive(); }
    void dispose();
    int delay() const { return m_timer.interval(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

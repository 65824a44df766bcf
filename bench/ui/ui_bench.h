#pragma once

// What the UI benchmarks share: a window that shows a control tree and times it to the frame on
// screen, the wire map of a control, and the median of runs. Run under an X server (xvfb-run).

#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>

namespace uibench {

// The wire map of a control: type, id and properties.
inline ValueMap control(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// A white 1280x1000 window, up and showing its first (empty) frame when made, that shows one
// control tree at a time.
class Stage {
public:
    explicit Stage(ControlHost *host = nullptr) : m_host(host ? host : &m_ownHost)
    {
        window.resize(1280, 1000);
        window.setColor(Qt::white);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { m_frames.fetchAndAddOrdered(1); },
                         Qt::DirectConnection);
        window.show();
        QElapsedTimer t;
        t.start();
        waitFrame(t);
        m_context = new RenderContext(&engine);
        m_context->host = m_host;
        m_root = new LayoutRoot(window.contentItem());
    }
    ~Stage()
    {
        delete m_widget;
        delete m_root;
        delete m_context;
    }
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    // Asks for a frame and waits until one is on screen; returns the milliseconds since `since`.
    double waitFrame(const QElapsedTimer &since)
    {
        const int start = m_frames.loadAcquire();
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (m_frames.loadAcquire() == start && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return since.nsecsElapsed() / 1e6;
    }

    // Milliseconds from building the tree to its first frame on screen, in place of the tree
    // shown before (which goes first, with a frame of its own).
    double show(const ValueMap &tree)
    {
        if (m_widget) {
            m_root->setChild(nullptr);
            delete m_widget;
            m_widget = nullptr;
            QElapsedTimer t;
            t.start();
            waitFrame(t);
        }
        QElapsedTimer t;
        t.start();
        ControlPtr control = Control::fromMap(tree, m_host);
        m_widget = new ControlWidget(control, m_context);
        m_root->setChild(m_widget);
        return waitFrame(t);
    }

    ControlWidget *widget() const { return m_widget; }

    QQmlEngine engine;
    QQuickWindow window;

private:
    ControlHost m_ownHost;
    ControlHost *m_host;
    RenderContext *m_context = nullptr;
    LayoutRoot *m_root = nullptr;
    ControlWidget *m_widget = nullptr;
    QAtomicInteger<int> m_frames{0};
};

// The first frame of a tree in a window of its own.
inline double firstFrame(const ValueMap &tree)
{
    Stage stage;
    return stage.show(tree);
}

} // namespace uibench

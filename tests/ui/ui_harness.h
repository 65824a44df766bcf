#pragma once

// Renders a control tree built from maps into an offscreen window, without a session. Events
// that the views send are recorded (only those whose "on_<name>" is true, as a session would).

#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"
#include "models/weak_value_map.h"
#include "extensions/vorn_service.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QTest>

struct RecordedEvent {
    qint64 id;
    QString name;
    Value data;
};

// Events sent, and (when recordUpdates is on) the write-backs that views make, recorded in one
// list in the order they happen: a write-back shows as the event "_update" with its map.
class RecordingHost : public ControlHost {
public:
    QList<RecordedEvent> events;
    bool recordUpdates = false;
    bool recordLocalUpdates = true; // off: only the write-backs that reach the backend
    void updateControl(qint64 id, const ValueMap &props, bool notify, bool python) override
    {
        if (recordUpdates && (python || recordLocalUpdates))
            events.append({id, QStringLiteral("_update"), props});
        ControlHost::updateControl(id, props, notify, python);
    }
    void triggerControlEvent(Control &control, const QString &name, const Value &data) override
    {
        if (control.get(QByteArray("on_") + name.toUtf8()) == Value(true))
            events.append({control.id(), name, data});
    }
    void triggerControlEventById(qint64 id, const QString &name, const Value &data) override
    {
        events.append({id, name, data});
    }
};

// A map with "_c" and "_i" plus properties, for building trees.
inline ValueMap ctl(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props = {})
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

class UiHarness {
public:
    explicit UiHarness(QSize size = QSize(400, 300))
    {
        window.resize(size);
        window.setColor(Qt::white);
        context = new RenderContext(&engine);
        context->host = &host;
        root = new LayoutRoot(window.contentItem());
    }
    ~UiHarness()
    {
        delete widget;
        delete root;
        delete context;
    }

    ControlWidget *render(const ValueMap &map)
    {
        control = Control::fromMap(map, &host);
        delete widget;
        widget = new ControlWidget(control, context);
        root->setChild(widget);
        settle();
        return widget;
    }

    // Runs pending layouts (and a frame when the window is shown).
    void settle()
    {
        window.contentItem()->setSize(window.size());
        if (!window.isVisible()) {
            window.show();
            QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
        }
        QQuickTest::qWaitForPolish(&window);
        QCoreApplication::processEvents();
        QQuickTest::qWaitForPolish(&window);
    }

    // The widgets of the given control ids, searched below the root widget.
    ControlWidget *find(qint64 id) const
    {
        if (widget && widget->control()->id() == id)
            return widget;
        const auto all = widget->findChildren<ControlWidget *>();
        for (ControlWidget *w : all) {
            if (w->control()->id() == id && w->parentItem())
                return w;
        }
        return nullptr;
    }

    // The page's "take_screenshot" at pixel ratio 1 (the root control must be a Page with
    // "enable_screenshots"); a null image when it fails.
    QImage screenshot()
    {
        settle();
        std::optional<Value> result;
        std::optional<QString> error;
        control->invokeMethod("take_screenshot", ValueMap{{"pixel_ratio", 1}}, [&](Value v, std::optional<QString> e) {
            result = v;
            error = e;
        });
        QTest::qWaitFor([&] { return result.has_value(); }, 5000);
        if (!result || error || !result->isBytes())
            return {};
        return QImage::fromData(result->bytes(), "PNG");
    }

    QRectF sceneRect(QQuickItem *item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    QQmlEngine engine;
    QQuickWindow window;
    RecordingHost host;
    RenderContext *context = nullptr;
    LayoutRoot *root = nullptr;
    ControlWidget *widget = nullptr;
    ControlPtr control;
};

// Gesture detectors and canvases on a window under a real X server (xvfb-run): real mouse input
// and what reaches the backend, the canvas's shapes in pixels, its capture and image loading.

#include "ui_harness.h"

#include "controls/canvas/canvas_painter.h"
#include "framework/error_control.h"

#include <QAccessible>
#include <QBuffer>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointingDevice>
#include <QWheelEvent>

// Renders controls described as value maps into a UiHarness window, drives them with QTest mouse,
// touch, wheel, key and accessibility input, and checks either the events the harness host records
// or the pixels grabbed from the window. The helpers in the anonymous namespace build control
// trees (column, detector), read recorded events by name or as points (names, named, pt), compare
// colours loosely (near) and turn callback-based control methods into blocking calls (invoke).
// Each test creates its own harness, so its event list starts empty, and tests that clear it
// part-way do so to check the next phase alone. The metatype declaration lets ValueMap be used as
// a QTest data column in canvasShapesInPixels_data.
Q_DECLARE_METATYPE(ValueMap)

namespace {

// Keeps the recording order, so comparing the result with a QStringList checks both which events
// arrived and in what sequence.
QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

// Filters by exact name and keeps order; an empty result is how tests assert that an event never
// fired.
QList<RecordedEvent> named(const QList<RecordedEvent> &events, const QString &name)
{
    QList<RecordedEvent> out;
    for (const RecordedEvent &e : events)
        if (e.name == name)
            out.append(e);
    return out;
}

// Builds a point from the "x" and "y" entries under key in a payload, e.g. {"l": {"x": 30, "y":
// 40}} read with "l" gives (30, 40).
QPointF pt(const Value &map, const char *key) { return {map[key]["x"].toDouble(), map[key]["y"].toDouble()}; }

// The Column has id 1 and no spacing, so the first child starts at the window's top left and each
// later child begins exactly where the previous one ends; the fixed click coordinates in the tests
// rely on this.
ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}, {"spacing", 0}}); }

// A detector at the window's top left around a painted 200 x 100 box (a surface that absorbs
// the pointer, which the detector must still see), subscribed to the given events.
ValueMap detector(const QStringList &events, std::initializer_list<ValueMap::Entry> extra = {})
{
    // The detector always has id 2 and its content id 3, the ids tests pass to h.find; the painted
    // 200 x 100 box bounds where pointer input counts as inside.
    ValueMap d = ctl("GestureDetector", 2,
                     {{"content", ctl("Container", 3, {{"width", 200}, {"height", 100}, {"bgcolor", "#2196f3"}})}});
    // Each name becomes an "on_<name>" key set to true, e.g. "tap" subscribes through "on_tap"; an
    // empty list leaves the detector with no handlers, which needsAHandler relies on.
    for (const QString &e : events)
        d.insert(Value(QStringLiteral("on_") + e), true);
    // Extras are inserted after the subscriptions, so an extra with an "on_" key can override one
    // of them.
    for (const auto &[k, v] : extra)
        d.insert(k, v);
    return column({d});
}

void sendWheel(QQuickWindow &window, QPoint at, QPoint angle, Qt::KeyboardModifiers mods = {})
{
    // Only the angle delta is set: no pixel delta and NoScrollPhase. In Qt 120 angle units make
    // one wheel notch, so the tests send single notches up or down.
    QWheelEvent e(at, window.mapToGlobal(at), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the events it causes can be checked right after; only
    // parts finished later by the detector itself, such as scale_end or interaction_end, need QTRY
    // waits.
    QCoreApplication::sendEvent(&window, &e);
}

// Compares red, green and blue each within the tolerance and ignores alpha; e.g. with tolerance
// 30, a sampled (240, 140, 120) is near (255, 127, 127) because every channel differs by 15 or
// less.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A control method's answer: the value it returned, or an error message when the call failed or
// never answered.
struct CallResult {
    Value value;
    std::optional<QString> error;
};

CallResult invoke(const ControlPtr &control, const QString &method, const Value &args = {})
{
    // Filled by the callback; the wait loop below watches it.
    std::optional<CallResult> out;
    control->invokeMethod(method, args, [&](Value v, std::optional<QString> e) { out = CallResult{v, e}; });
    // Spins the event loop for up to five seconds until the callback has run, so invoke behaves
    // like a blocking call.
    QTest::qWaitFor([&] { return out.has_value(); }, 5000);
    // With no answer in time the result has a nil value and the error "no answer", so checks on
    // error still fail rather than hang.
    return out.value_or(CallResult{{}, QStringLiteral("no answer")});
}

// A tiny web server that answers every request with 404 and counts them.
class CountingServer : public QTcpServer {
public:
    // Counts complete requests only, i.e. those whose header end has been read.
    int requests = 0;
    CountingServer()
    {
        // Listening without a port lets the system pick a free one; url() reads it back through
        // serverPort, so the tests never hard-code a port.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since several may arrive before this slot runs.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request is counted only once the blank line that ends an HTTP header
                    // ("\r\n\r\n") is in what this read returned.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // An empty 404 followed by a close makes every fetch from this server fail,
                    // which canvasFailedImageIsNotFetchedAgain needs to see a failed image.
                    s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path); }
};

} // namespace

// QTest runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name reads with QFETCH.
class TestUiGestures : public QObject {
    Q_OBJECT
private slots:
    // Turns Qt accessibility on for the whole run; tapThroughAccessibility and
    // regionsForAssistiveTools query accessible interfaces of items and need it active.
    void initTestCase() { QAccessible::setActive(true); }

    void tapsOfEachButton()
    {
        UiHarness h;
        // No plain "tertiary_tap" is subscribed, so the middle click below is expected to yield
        // only its down and up.
        h.render(detector({"tap", "tap_down", "tap_up", "secondary_tap", "secondary_tap_down", "secondary_tap_up",
                           "tertiary_tap_down", "tertiary_tap_up"}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(30, 40));
        // A left click at (30, 40) gives down, then up, then the tap last.
        QCOMPARE(names(h.host.events), QStringList({"tap_down", "tap_up", "tap"}));
        // "tap" carries its down's payload; points are local and global (the same here).
        QCOMPARE(pt(h.host.events[2].data, "l"), QPointF(30, 40));
        QCOMPARE(pt(h.host.events[2].data, "g"), QPointF(30, 40));
        // The first event's "k" entry names the input kind, "mouse" for QTest mouse clicks.
        QCOMPARE(h.host.events[0].data["k"], Value("mouse"));
        // Cleared so the next comparison sees only the right and middle clicks.
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::RightButton, {}, QPoint(50, 20));
        QTest::mouseClick(&h.window, Qt::MiddleButton, {}, QPoint(60, 20));
        QCOMPARE(names(h.host.events), QStringList({"secondary_tap_down", "secondary_tap_up", "secondary_tap",
                                                   "tertiary_tap_down", "tertiary_tap_up"}));
        // Index 2 is "secondary_tap", which the test expects to arrive with a nil payload, unlike
        // the left button's "tap".
        QVERIFY(h.host.events[2].data.isNil());
        // Index 3 is "tertiary_tap_down", carrying the middle click's point (60, 20).
        QCOMPARE(pt(h.host.events[3].data, "l"), QPointF(60, 20));
    }

    void tapWithoutTapDownStillCarriesPosition()
    {
        UiHarness h;
        // Only "tap" is subscribed, so the expected position cannot come from a recorded tap_down
        // event.
        h.render(detector({"tap"}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(12, 34));
        QCOMPARE(names(h.host.events), QStringList({"tap"}));
        QCOMPARE(pt(h.host.events[0].data, "l"), QPointF(12, 34));
    }

    void doubleTap()
    {
        UiHarness h;
        h.render(detector({"tap", "double_tap", "double_tap_down"}));
        QTest::mouseDClick(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        // The order the test expects from one double click: a tap for the first click,
        // double_tap_down, the tap for the second click, then double_tap; index 1 carries the
        // second press's point.
        QCOMPARE(names(h.host.events), QStringList({"tap", "double_tap_down", "tap", "double_tap"}));
        QCOMPARE(pt(h.host.events[1].data, "l"), QPointF(20, 20));
    }

    void longPress()
    {
        UiHarness h;
        h.render(detector({"tap", "tap_cancel", "long_press_down", "long_press_start", "long_press",
                           "long_press_move_update", "long_press_up", "long_press_end"}));
        // The button stays down; QTRY keeps the event loop running until the detector's long press
        // fires on its own.
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(named(h.host.events, "long_press").size(), 1);
        QTest::mouseMove(&h.window, QPoint(55, 45));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(55, 45));
        // tap_cancel follows long_press_down: the held press stops counting as a tap; the move and
        // release after the long press bring move_update, up and end.
        QCOMPARE(names(h.host.events), QStringList({"long_press_down", "tap_cancel", "long_press_start", "long_press",
                                                   "long_press_move_update", "long_press_up", "long_press_end"}));
        const Value move = named(h.host.events, "long_press_move_update")[0].data;
        // The move from (40, 40) to (55, 45) gives (15, 5) in both entries.
        QCOMPARE(pt(move, "ofo"), QPointF(15, 5));
        QCOMPARE(pt(move, "lofo"), QPointF(15, 5));
    }

    void panDeltasAddUpAndThrottle_data()
    {
        // The interval in milliseconds passed as "drag_interval": 0 lets every update through,
        // while 60000 is far longer than the drag, so none is sent.
        QTest::addColumn<int>("interval");
        QTest::newRow("every update") << 0;
        QTest::newRow("throttled away") << 60000;
    }
    void panDeltasAddUpAndThrottle()
    {
        QFETCH(int, interval);
        UiHarness h;
        // Only updates subscribed: the deltas still count from the drag's start.
        h.render(detector({"pan_update", "pan_end", "tap_cancel", "tap"}, {{"drag_interval", interval}}));
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        // Twelve moves of (7, 3) from (20, 20) end at (104, 56); the short waits spread them out
        // in time.
        QPoint at(20, 20);
        for (int i = 0; i < 12; ++i) {
            at += QPoint(7, 3);
            QTest::mouseMove(&h.window, at);
            QTest::qWait(3);
        }
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, at);
        // pan_start is not subscribed, so nothing with that name is recorded even though a pan
        // takes place.
        QVERIFY(named(h.host.events, "pan_start").isEmpty());
        QCOMPARE(named(h.host.events, "tap").size(), 0);
        // The drag cancels the pending tap: exactly one tap_cancel and no tap.
        QCOMPARE(named(h.host.events, "tap_cancel").size(), 1);
        const auto updates = named(h.host.events, "pan_update");
        // pan_end arrives in both rows, also when every update was throttled away.
        QCOMPARE(named(h.host.events, "pan_end").size(), 1);
        if (interval > 0) {
            QVERIFY(updates.isEmpty());
            return;
        }
        QVERIFY(updates.size() >= 2);
        // The pan starts at the first move (past the slop); the deltas sum to the rest.
        QPointF sum;
        for (const RecordedEvent &u : updates) {
            sum += pt(u.data, "ld");
            // Per update the test expects "ld" and "gd" to match and "pd" to be present in the map
            // but nil.
            QCOMPARE(pt(u.data, "ld"), pt(u.data, "gd"));
            QVERIFY(u.data.map().contains("pd") && u.data["pd"].isNil());
        }
        // The pan starts at the first move, (27, 23), so the deltas sum to the last reported
        // position minus (27, 23); e.g. if the last update is at (104, 56), the sum is (77, 33).
        QCOMPARE(sum, pt(updates.last().data, "l") - QPointF(27, 23));
    }

    void horizontalDragPrimaryDelta()
    {
        UiHarness h;
        h.render(detector({"horizontal_drag_start", "horizontal_drag_update", "horizontal_drag_end"}));
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(20, 50));
        // The first move, mostly sideways, starts the horizontal drag at (30, 52).
        QTest::mouseMove(&h.window, QPoint(30, 52));
        QTest::qWait(5);
        // The second move ends 15 to the right and 1 down of (30, 52).
        QTest::mouseMove(&h.window, QPoint(45, 53));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(45, 53));
        QCOMPARE(names(h.host.events),
                 QStringList({"horizontal_drag_start", "horizontal_drag_update", "horizontal_drag_end"}));
        QCOMPARE(pt(h.host.events[0].data, "l"), QPointF(30, 52));
        // "pd" is 15, the horizontal part of the move, while "ld" keeps both parts, (15, 1).
        QCOMPARE(h.host.events[1].data["pd"], Value(15.0));
        QCOMPARE(pt(h.host.events[1].data, "ld"), QPointF(15, 1));
        // The end event is expected to carry a number under "pv".
        QVERIFY(h.host.events[2].data["pv"].isNumber());
    }

    void hoverEnterExit()
    {
        UiHarness h;
        // "hover_interval" 0 lets every hover through instead of throttling them.
        h.render(detector({"enter", "hover", "exit"}, {{"hover_interval", 0}}));
        // The pointer starts outside the 200 x 100 box, so the move to (10, 10) is an entry.
        QTest::mouseMove(&h.window, QPoint(300, 250));
        QTest::mouseMove(&h.window, QPoint(10, 10));
        QTest::qWait(5);
        QTest::mouseMove(&h.window, QPoint(25, 18));
        // Moving back outside brings "exit", which QTRY waits for.
        QTest::mouseMove(&h.window, QPoint(300, 250));
        QTRY_COMPARE(named(h.host.events, "exit").size(), 1);
        const auto enter = named(h.host.events, "enter");
        QCOMPARE(enter.size(), 1);
        QCOMPARE(pt(enter[0].data, "l"), QPointF(10, 10));
        // The entry has no earlier position, so both parts of its "ld" are nil.
        QVERIFY(enter[0].data["ld"]["x"].isNil() && enter[0].data["ld"]["y"].isNil());
        const auto hover = named(h.host.events, "hover");
        QVERIFY(!hover.isEmpty());
        // The first hover is at (25, 18), i.e. (15, 8) from the entry point (10, 10).
        QCOMPARE(pt(hover[0].data, "ld"), QPointF(15, 8));
    }

    void wheelScrollAndScale()
    {
        UiHarness h;
        h.render(detector({"scroll", "scale_start", "scale_update", "scale_end"}));
        // One notch with angle (0, -120) is expected to give a single scroll with "sd" (0, 50).
        sendWheel(h.window, QPoint(30, 30), QPoint(0, -120));
        QCOMPARE(names(h.host.events), QStringList({"scroll"}));
        QCOMPARE(pt(h.host.events[0].data, "sd"), QPointF(0, 50));
        h.host.events.clear();
        // With Control held each notch gives a scroll and a scale update; only the first also
        // starts the scale, and scale_end arrives later by itself, hence the QTRY.
        sendWheel(h.window, QPoint(30, 30), QPoint(0, 120), Qt::ControlModifier);
        sendWheel(h.window, QPoint(30, 30), QPoint(0, 120), Qt::ControlModifier);
        QTRY_COMPARE(named(h.host.events, "scale_end").size(), 1);
        QCOMPARE(names(h.host.events),
                 QStringList({"scroll", "scale_start", "scale_update", "scroll", "scale_update", "scale_end"}));
        const auto updates = named(h.host.events, "scale_update");
        // 1.21 is 1.1 x 1.1: after the second notch the reported scale is expected to be the
        // product of two equal steps.
        QVERIFY(qFuzzyCompare(updates[1].data["s"].toDouble(), 1.21));
        // The first update is expected to report the pointer position (30, 30) under "lfp".
        QCOMPARE(pt(updates[0].data, "lfp"), QPointF(30, 30));
    }

    void rightPan()
    {
        UiHarness h;
        h.render(detector({"right_pan_start", "right_pan_update", "right_pan_end"}));
        QTest::mousePress(&h.window, Qt::RightButton, {}, QPoint(20, 20));
        QTest::qWait(3);
        // The move from (20, 20) to (32, 25) is reported as (12, 5).
        QTest::mouseMove(&h.window, QPoint(32, 25));
        QTest::mouseRelease(&h.window, Qt::RightButton, {}, QPoint(32, 25));
        QCOMPARE(names(h.host.events), QStringList({"right_pan_start", "right_pan_update", "right_pan_end"}));
        QCOMPARE(pt(h.host.events[1].data, "ld"), QPointF(12, 5));
        // Without the start subscribed nothing is sent.
        UiHarness h2;
        h2.render(detector({"right_pan_update"}));
        QTest::mousePress(&h2.window, Qt::RightButton, {}, QPoint(20, 20));
        QTest::mouseMove(&h2.window, QPoint(40, 25));
        QTest::mouseRelease(&h2.window, Qt::RightButton, {}, QPoint(40, 25));
        QVERIFY(h2.host.events.isEmpty());
    }

    void innerButtonWins()
    {
        UiHarness h;
        // The container's alignment (0, 0) centres the button inside the 300 x 120 area that the
        // detector covers.
        h.render(column({ctl("GestureDetector", 2,
                             {{"on_tap", true},
                              {"content", ctl("Container", 3,
                                              {{"width", 300}, {"height", 120}, {"bgcolor", "#eeeeee"}, {"alignment", ValueMap{{"x", 0}, {"y", 0}}},
                                               {"content", ctl("FilledButton", 4, {{"content", "OK"}, {"on_click", true}})}})}})}));
        // The button's centre in scene coordinates, so the click hits it wherever the alignment
        // put it.
        const QPointF button = h.sceneRect(h.find(4)).center();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, button.toPoint());
        // The button takes the click: "click" is recorded and the detector around it sees no tap.
        QCOMPARE(names(h.host.events), QStringList({"click"}));
        // (290, 110) lies in the container's bottom right corner, away from the centred button, so
        // the detector gets the tap.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(290, 110));
        QCOMPARE(names(h.host.events), QStringList({"click", "tap"}));
    }

    void allowedDevices()
    {
        UiHarness h;
        // Only "touch" is allowed, so a mouse click is expected to produce no event at all.
        h.render(detector({"tap"}, {{"allowed_devices", ValueList{"touch"}}}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(h.host.events.isEmpty());
    }

    void multiTapAndLongPress()
    {
        UiHarness h;
        // "multi_tap_touches" 2 sets how many fingers the multi tap needs.
        h.render(detector({"multi_tap", "multi_long_press"}, {{"multi_tap_touches", 2}}));
        QPointingDevice *touch = QTest::createTouchDevice();
        // Two fingers down together, lifted before a second has passed.
        QTest::touchEvent(&h.window, touch).press(0, QPoint(20, 20));
        QTest::touchEvent(&h.window, touch).stationary(0).press(1, QPoint(60, 20));
        QTest::touchEvent(&h.window, touch).release(0, QPoint(20, 20)).stationary(1);
        QTest::touchEvent(&h.window, touch).release(1, QPoint(60, 20));
        // Waits 1.2 s so any timed multi events from this first touch sequence have been sent
        // before checking.
        QTest::qWait(1200);
        // Three multi_tap events are expected; the first carries "ct" true, the second "ct" false,
        // the third is not checked.
        QCOMPARE(names(h.host.events), QStringList({"multi_tap", "multi_tap", "multi_tap"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"ct", true}}));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"ct", false}}));
        // Held for a second: the multi long press.
        h.host.events.clear();
        // Both fingers go down in one event and stay; QTRY waits for the multi long press.
        QTest::touchEvent(&h.window, touch).press(0, QPoint(20, 20)).press(1, QPoint(60, 20));
        QTRY_COMPARE(named(h.host.events, "multi_long_press").size(), 1);
        QTest::touchEvent(&h.window, touch).release(0, QPoint(20, 20)).release(1, QPoint(60, 20));
        // A finger outside the region does not count.
        h.host.events.clear();
        // (300, 250) lies outside the 200 x 100 box, so only the first finger is inside.
        QTest::touchEvent(&h.window, touch).press(0, QPoint(20, 20)).press(1, QPoint(300, 250));
        QTest::touchEvent(&h.window, touch).release(0, QPoint(20, 20)).release(1, QPoint(300, 250));
        QCOMPARE(names(h.host.events), QStringList({"multi_tap"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"ct", false}}));
    }

    void tapThroughAccessibility()
    {
        UiHarness h;
        h.render(detector({"tap"}));
        // The detector's content item is what assistive tools see; its role is Button and its
        // press action must reach the backend as a tap.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(h.find(2)->contentItem());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(names(h.host.events), QStringList({"tap"}));
    }

    // Force presses come only from pointers whose device reports pressure: a mouse click sends
    // none (the detector is still valid), a pen's press starts and peaks one and its release
    // ends it, with the pressure in the payload.
    void forcePress()
    {
        UiHarness h;
        h.render(detector({"force_press_start", "force_press_peak", "force_press_update", "force_press_end"}));
        // Subscribing only to force press events is a valid configuration, with no error text.
        QVERIFY(h.find(2)->errorText().isEmpty());
        // A plain mouse click has no pressure-reporting device, so nothing is recorded even after
        // a short wait.
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::qWait(50);
        QVERIFY(h.host.events.isEmpty());

        // A stylus device that declares the Pressure capability, unlike the mouse used above.
        QPointingDevice pen(QStringLiteral("test pen"), 4711, QInputDevice::DeviceType::Stylus,
                            QPointingDevice::PointerType::Pen,
                            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        const QPointF at(60, 40);
        // Press and release carry the pen device, so the detector sees a pointer that reports
        // pressure.
        QMouseEvent press(QEvent::MouseButtonPress, at, at, h.window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          {}, &pen);
        QCoreApplication::sendEvent(&h.window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, h.window.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            {}, &pen);
        QCoreApplication::sendEvent(&h.window, &release);
        // Start and peak come from the press, end from the release; no update is expected.
        QCOMPARE(names(h.host.events), QStringList({"force_press_start", "force_press_peak", "force_press_end"}));
        QCOMPARE(pt(h.host.events[0].data, "l"), at);
        // The start's payload carries the pressure under "p", expected to be at least 0.85.
        QVERIFY(h.host.events[0].data["p"].toDouble() >= 0.85);
    }

    // Draggables, dismissibles, viewers and keyboard listeners tell assistive tools what they
    // are; a dismissible is dismissed and a viewer zoomed through their actions.
    void regionsForAssistiveTools()
    {
        UiHarness h;
        const ValueMap box = ctl("Container", 9, {{"width", 200}, {"height", 60}, {"bgcolor", "#cccccc"}});
        // Five controls stacked in one column: a draggable, a dismissible, a viewer and two
        // keyboard listeners, one with its semantics turned off.
        h.render(column({ctl("Draggable", 2, {{"group", "cards"}, {"content", box}}),
                         ctl("Dismissible", 3, {{"dismiss_direction", "endToStart"}, {"on_dismiss", true},
                                                {"content", ctl("Container", 10, {{"width", 200}, {"height", 60}})}}),
                         ctl("InteractiveViewer", 4, {{"width", 200}, {"height", 60},
                                                      {"content", ctl("Container", 11, {{"bgcolor", "#ff0000"}})}}),
                         ctl("KeyboardListener", 5, {{"content", ctl("Text", 12, {{"value", "keys"}})}}),
                         ctl("KeyboardListener", 6, {{"include_semantics", false},
                                                     {"content", ctl("Text", 13, {{"value", "quiet"}})}})}));
        // Looks up the accessible interface of a control's content item by control id.
        auto iface = [&](qint64 id) { return QAccessible::queryAccessibleInterface(h.find(id)->contentItem()); };
        QCOMPARE(iface(2)->role(), QAccessible::Grouping);
        // The draggable's description is expected to include its group name in quotes.
        QVERIFY(iface(2)->text(QAccessible::Description).contains(QStringLiteral("\"cards\"")));
        QCOMPARE(iface(3)->text(QAccessible::Description), QStringLiteral("Swipe left to dismiss"));
        QCOMPARE(iface(4)->text(QAccessible::Description), QStringLiteral("Pan and zoom"));
        QCOMPARE(iface(5)->role(), QAccessible::Grouping);
        // With "include_semantics" false the listener either has no interface or one that is not a
        // Grouping.
        QVERIFY(!iface(6) || iface(6)->role() != QAccessible::Grouping);

        iface(3)->actionInterface()->doAction(QAccessibleActionInterface::scrollRightAction()); // not its way
        // Waits so that a dismiss caused by the wrong action would have arrived.
        QTest::qWait(400);
        QVERIFY(h.host.events.isEmpty());
        // "endToStart" is expected to match the scroll-left action, which dismisses.
        iface(3)->actionInterface()->doAction(QAccessibleActionInterface::scrollLeftAction());
        QTRY_COMPARE(names(h.host.events), QStringList({"dismiss"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"direction", "endToStart"}}));
        iface(4)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        // One increase action zooms the viewer's content to 1.25.
        QCOMPARE(h.find(11)->scale(), 1.25);
    }

    void needsAHandler()
    {
        UiHarness h;
        h.render(detector({}));
        // With no "on_" key set the detector reports this error text.
        QCOMPARE(h.find(2)->errorText(), QStringLiteral("GestureDetector should have at least one event handler defined"));
        UiHarness h2;
        // A "mouse_cursor" alone satisfies the check, and "click" gives the content item Qt's
        // pointing-hand cursor.
        h2.render(detector({}, {{"mouse_cursor", "click"}}));
        QVERIFY(h2.find(2)->errorText().isEmpty());
        QCOMPARE(h2.find(2)->contentItem()->cursor().shape(), Qt::PointingHandCursor);
    }

    // ---- Canvas

    void canvasShapesInPixels_data()
    {
        // Each row gives one shape, a pixel that must carry its colour, a pixel that must stay
        // white, and the expected colour.
        QTest::addColumn<ValueMap>("shape");
        QTest::addColumn<QPoint>("inked");
        QTest::addColumn<QPoint>("blank");
        QTest::addColumn<QColor>("color");
        // Builds a paint map with the colour first and any extra entries added after.
        const auto paint = [](const char *color, std::initializer_list<ValueMap::Entry> extra = {}) {
            ValueMap m{{"color", color}};
            for (const auto &[k, v] : extra)
                m.insert(k, v);
            return m;
        };
        // A line is stroked even when its paint says fill.
        QTest::newRow("line") << ctl("Line", 10, {{"x1", 10}, {"y1", 10}, {"x2", 100}, {"y2", 10},
                                                  {"paint", paint("#ff0000", {{"stroke_width", 4}, {"style", "fill"}})}})
                              << QPoint(50, 10) << QPoint(50, 20) << QColor(255, 0, 0);
        // (50, 75) is 25 from the centre, 5 past the radius of 20, so it stays white.
        QTest::newRow("circle") << ctl("Circle", 10, {{"x", 50}, {"y", 50}, {"radius", 20}, {"paint", paint("#00ff00")}})
                                << QPoint(50, 50) << QPoint(50, 75) << QColor(0, 255, 0);
        // The dash pattern 5 on, 5 off starts at x 20: (22, 20) lies on the first dash and (27,
        // 20) in the gap after it.
        QTest::newRow("dashed rect")
            << ctl("Rect", 10, {{"x", 20}, {"y", 20}, {"width", 200}, {"height", 100},
                                {"paint", paint("#0000ff", {{"style", "stroke"}, {"stroke_width", 2},
                                                            {"stroke_dash_pattern", ValueList{5, 5}}})}})
            << QPoint(22, 20) << QPoint(27, 20) << QColor(0, 0, 255);
        // A quarter turn from angle 0 with the centre included covers the quarter towards the
        // bottom right of the 100 x 100 box, so (70, 70) is inked and (30, 30) is not.
        QTest::newRow("arc wedge") << ctl("Arc", 10, {{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100},
                                                      {"start_angle", 0}, {"sweep_angle", 1.5708}, {"use_center", true},
                                                      {"paint", paint("#ff00ff")}})
                                   << QPoint(70, 70) << QPoint(30, 30) << QColor(255, 0, 255);
        // The triangle (100,100), (200,100), (200,200) is filled: (190, 110) lies inside, (110,
        // 190) on the other side of its diagonal.
        QTest::newRow("path") << ctl("Path", 10, {{"elements", ValueList{ValueMap{{"_type", "MoveTo"}, {"x", 100}, {"y", 100}},
                                                                        ValueMap{{"_type", "LineTo"}, {"x", 200}, {"y", 100}},
                                                                        ValueMap{{"_type", "LineTo"}, {"x", 200}, {"y", 200}},
                                                                        ValueMap{{"_type", "Close"}}}},
                                                  {"paint", paint("#00ffff")}})
                              << QPoint(190, 110) << QPoint(110, 190) << QColor(0, 255, 255);
        // Two points in POLYGON mode join into a 4 wide line along y 150; (100, 160) is 10 below
        // it.
        QTest::newRow("points polygon")
            << ctl("Points", 10, {{"points", ValueList{ValueMap{{"x", 10}, {"y", 150}}, ValueMap{{"x", 200}, {"y", 150}}}},
                                  {"point_mode", "POLYGON"}, {"paint", paint("#ff8000", {{"stroke_width", 4}})}})
            << QPoint(100, 150) << QPoint(100, 160) << QColor(255, 128, 0);
        // A Color shape fills the whole 300 x 200 canvas; (350, 250) lies beyond the canvas, where
        // the window stays white.
        QTest::newRow("color fill") << ctl("Color", 10, {{"color", "#808080"}}) << QPoint(250, 150) << QPoint(350, 250)
                                    << QColor(128, 128, 128);
    }
    void canvasShapesInPixels()
    {
        QFETCH(ValueMap, shape);
        QFETCH(QPoint, inked);
        QFETCH(QPoint, blank);
        QFETCH(QColor, color);
        UiHarness h;
        // The canvas is the column's first child, so canvas coordinates equal window pixels.
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200}, {"shapes", ValueList{shape}}})}));
        const QImage shot = h.window.grabWindow();
        // On failure the message prints the colour actually found.
        QVERIFY2(near(shot.pixelColor(inked), color), qPrintable(shot.pixelColor(inked).name()));
        QVERIFY2(near(shot.pixelColor(blank), Qt::white), qPrintable(shot.pixelColor(blank).name()));
    }

    // A canvas of many shapes copies its small circles from cached images: the picture matches
    // circles drawn one by one, stroked and filled, at pixel ratios 1 and 2: exactly for centres
    // on eighths of a pixel, within a sixteenth of a pixel's shift for others.
    void canvasManyCirclesMatchDrawnOnes_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("fractions");
        QTest::addColumn<int>("worstAllowed");
        QTest::addColumn<double>("meanAllowed");
        // Centres on eighths of a pixel must match exactly: worst and mean differences of 0.
        QTest::newRow("eighths, ratio 1") << 1.0 << 8 << 0 << 0.0;
        QTest::newRow("eighths, ratio 2") << 2.0 << 8 << 0 << 0.0;
        // Centres on sevenths may differ by at most 40 in a channel and 2.5 on average.
        QTest::newRow("sevenths, ratio 1") << 1.0 << 7 << 40 << 2.5;
        QTest::newRow("sevenths, ratio 2") << 2.0 << 7 << 40 << 2.5;
    }
    void canvasManyCirclesMatchDrawnOnes()
    {
        QFETCH(double, ratio);
        QFETCH(int, fractions);
        QFETCH(int, worstAllowed);
        QFETCH(double, meanAllowed);
        // The canvas is painted straight into images, without a window; the host only owns the
        // controls.
        ControlHost host;
        ValueList shapes;
        QList<std::tuple<QPointF, double, QColor, bool>> circles;
        for (int i = 0; i < 400; ++i) {
            // Positions spread over the 300 x 200 area with a fraction (i % fractions) / fractions
            // in x, e.g. i 3 with fractions 8 adds 3/8; y adds (i % 5) / fractions.
            const QPointF c(5 + (i * 37) % 290 + double(i % fractions) / fractions,
                           5 + (i * 53) % 190 + double(i % 5) / fractions);
            // Radii run from 2 to 8 in steps of 0.75.
            const double r = 2 + i % 9 * 0.75;
            // One circle in three is filled, the rest stroked at width 1.5; colours alternate
            // between two.
            const bool stroke = i % 3 != 0;
            const QColor color = i % 2 ? QColor("#1e88e5") : QColor("#e53935");
            circles.append({c, r, color, stroke});
            shapes.append(ctl("Circle", 10 + i, {{"x", c.x()}, {"y", c.y()}, {"radius", r},
                                                 {"paint", ValueMap{{"color", color.name()}, {"style", stroke ? "stroke" : "fill"},
                                                                    {"stroke_width", 1.5}}}}));
        }
        // The same 400 circles as control maps, turned into a Canvas control whose shape children
        // paintShapes draws.
        const ControlPtr canvas = Control::fromMap(ctl("Canvas", 2, {{"shapes", shapes}}), &host);
        const ColorScheme scheme = ColorScheme::baselineLight().resolved();
        CanvasPaintEnv env;
        env.scheme = &scheme;
        const auto blank = [&] {
            // A white image of the logical size times the ratio, e.g. 600 x 400 at ratio 2, marked
            // with that ratio so painting happens in logical coordinates.
            QImage image((QSizeF(300, 200) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            image.setDevicePixelRatio(ratio);
            return image;
        };
        QImage stamped = blank(), drawn = blank();
        {
            QPainter p(&stamped);
            // The canvas path under test draws all shapes at once into the first image.
            canvas::paintShapes(p, QSizeF(300, 200), canvas->children("shapes"), env);
        }
        {
            QPainter p(&drawn);
            // The reference draws each circle with a plain antialiased QPainter call: pen only for
            // stroked, brush only for filled.
            p.setRenderHint(QPainter::Antialiasing);
            for (const auto &[c, r, color, stroke] : circles) {
                p.setPen(stroke ? QPen(color, 1.5) : QPen(Qt::NoPen));
                p.setBrush(stroke ? QBrush(Qt::NoBrush) : QBrush(color));
                p.drawEllipse(c, r, r);
            }
        }
        int worst = 0;
        qint64 total = 0;
        // For each device pixel the largest of the three channel differences counts; the worst and
        // the total over all pixels are kept.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = stamped.pixel(x, y), b = drawn.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                total += d;
            }
        // The mean is taken over device pixels, four times as many at ratio 2.
        const double mean = double(total) / (drawn.width() * drawn.height());
        QVERIFY2(worst <= worstAllowed && mean <= meanAllowed, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
    }

    // A paint's "blur_image" blurs what the shape draws: a soft edge fades out past the hard one.
    void canvasBlurImage()
    {
        UiHarness h;
        // A black 80 x 80 rect at the given x and y 50, with "blur_image" added only when a blur
        // value is given.
        const auto rect = [](qint64 id, int x, const Value &blur) {
            ValueMap paint{{"color", "#000000"}};
            if (!blur.isNil())
                paint.insert("blur_image", blur);
            return Value(ctl("Rect", id, {{"x", x}, {"y", 50}, {"width", 80}, {"height", 80}, {"paint", paint}}));
        };
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200},
                                           {"shapes", ValueList{rect(10, 20, Value()), rect(11, 160, 6)}}})}));
        const QImage shot = h.window.grabWindow();
        // Inside both edges: black; just outside the sharp one white, outside the blurred one grey.
        QVERIFY(near(shot.pixelColor(60, 90), Qt::black) && near(shot.pixelColor(200, 90), Qt::black));
        // (103, 90) is 3 pixels past the sharp edge at 100 and must be almost pure white.
        QVERIFY(near(shot.pixelColor(103, 90), Qt::white, 8));
        const int grey = shot.pixelColor(243, 90).red();
        // (243, 90) is 3 pixels past the blurred edge at 240; a red channel between 40 and 230
        // shows the fade.
        QVERIFY2(grey > 40 && grey < 230, qPrintable(QString::number(grey)));
    }

    void canvasTextIsPlacedByItsAlignment()
    {
        UiHarness h;
        // Alignment (0, 0) on text at (150, 100) is expected to centre the drawn text on that
        // point.
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200},
                                           {"shapes", ValueList{ctl("Text", 10, {{"x", 150}, {"y", 100}, {"value", "MMMMMM"},
                                                                                {"alignment", ValueMap{{"x", 0}, {"y", 0}}},
                                                                                {"style", ValueMap{{"size", 20}, {"color", "#000000"}}}})}}})}));
        const QImage shot = h.window.grabWindow();
        // Grows a rectangle over every pixel darker than middle grey, giving the text's inked
        // bounds.
        QRect inked;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (qGray(shot.pixel(x, y)) < 128)
                    inked |= QRect(x, y, 1, 1);
        // Wider than 40 pixels, so the six letters were really drawn.
        QVERIFY(inked.width() > 40);
        // The inked centre must lie within 3 pixels horizontally and 4 vertically of (150, 100).
        QVERIFY2(std::abs(inked.center().x() - 150) <= 3 && std::abs(inked.center().y() - 100) <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(inked.center().x()).arg(inked.center().y())));
    }

    void canvasImageAndResize()
    {
        // A 10 x 10 red square encoded as PNG bytes, passed to the canvas as image data.
        QImage red(10, 10, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        UiHarness h;
        // The image is drawn into a 40 x 40 box at (20, 30), covering x 20 to 60 and y 30 to 70.
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200}, {"on_resize", true},
                                           {"shapes", ValueList{ctl("Image", 10, {{"x", 20}, {"y", 30}, {"width", 40}, {"height", 40},
                                                                                 {"src", Value::fromBytes(png)}})}}})}));
        // QTRY waits until the image shows; (50, 60) lies inside the box and (70, 60) right of it.
        QTRY_VERIFY(near(h.window.grabWindow().pixelColor(50, 60), Qt::red));
        QVERIFY(near(h.window.grabWindow().pixelColor(70, 60), Qt::white));
        // The first paint reports the size, whatever the interval.
        const auto resize = named(h.host.events, "resize");
        QCOMPARE(resize.size(), 1);
        // The resize payload gives the canvas's 300 x 200 as doubles.
        QCOMPARE(resize[0].data, Value(ValueMap{{"w", 300.0}, {"h", 200.0}}));
    }

    void canvasCapture()
    {
        UiHarness h;
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200},
                                           {"shapes", ValueList{ctl("Circle", 10, {{"x", 50}, {"y", 50}, {"radius", 20},
                                                                                  {"paint", ValueMap{{"color", "#00ff00"}}}})}}})}));
        const ControlPtr canvas = h.find(2)->control();
        // Before any capture, get_capture returns nil.
        QVERIFY(invoke(canvas, "get_capture").value.isNil());
        // A capture at pixel ratio 2 of the 300 x 200 canvas gives a 600 x 400 PNG.
        CallResult r = invoke(canvas, "capture", ValueMap{{"pixel_ratio", 2}});
        QVERIFY(!r.error);
        r = invoke(canvas, "get_capture");
        const QImage captured = QImage::fromData(r.value.bytes(), "PNG");
        QCOMPARE(captured.size(), QSize(600, 400));
        // The circle's centre (50, 50) lands at (100, 100) at ratio 2.
        QVERIFY(near(captured.pixelColor(100, 100), Qt::green));
        // The capture stays under the shapes once they are gone.
        canvas->update(ValueMap{{"shapes", ValueList{}}}, true);
        h.settle();
        QTRY_VERIFY(near(h.window.grabWindow().pixelColor(50, 50), Qt::green));
        QVERIFY(!invoke(canvas, "capture").error); // nothing to capture: nothing changes
        QVERIFY(!invoke(canvas, "clear_capture").error);
        // Clearing the capture leaves only the white canvas.
        QTRY_VERIFY(near(h.window.grabWindow().pixelColor(50, 50), Qt::white));
        QVERIFY(invoke(canvas, "get_capture").value.isNil());
        // An unknown method name comes back as an error naming it.
        QCOMPARE(*invoke(canvas, "fly").error, QStringLiteral("Unknown Canvas method: fly"));
    }

    void canvasFailedImageIsNotFetchedAgain()
    {
        // The server exists before the canvas renders, so the first image fetch reaches it.
        CountingServer server;
        UiHarness h;
        h.render(column({ctl("Canvas", 2, {{"width", 300}, {"height", 200},
                                           {"shapes", ValueList{ctl("Image", 10, {{"x", 0}, {"y", 0}, {"src", server.url("a.png")}}),
                                                                ctl("Circle", 11, {{"x", 50}, {"y", 50}, {"radius", 5}})}}})}));
        // Rendering fetches a.png once, and the 404 fails it.
        QTRY_COMPARE(server.requests, 1);
        const ControlPtr canvas = h.find(2)->control();
        const ControlPtr image = canvas->children("shapes")[0];
        const ControlPtr circle = canvas->children("shapes")[1];
        // A failed image fails the capture with its error.
        QVERIFY(invoke(canvas, "capture").error.has_value());
        // Five radius changes repaint the canvas; the failed image must not be fetched again.
        for (int i = 0; i < 5; ++i) {
            circle->update(ValueMap{{"radius", 6 + i}}, true);
            h.settle();
            QTest::qWait(20);
        }
        QCOMPARE(server.requests, 1);
        // A new source is a new fetch, bringing the count to two.
        image->update(ValueMap{{"src", server.url("b.png")}}, true);
        QTRY_COMPARE(server.requests, 2);
    }

    // ---- Drag and drop, dismissible, keyboard, window drag area, screenshot

    void dragOntoTargets_data()
    {
        QTest::addColumn<QString>("targetGroup");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same group") << "cards" << true;
        QTest::newRow("other group") << "bins" << false;
    }
    void dragOntoTargets()
    {
        QFETCH(QString, targetGroup);
        QFETCH(bool, accepted);
        UiHarness h;
        const auto box = [](qint64 id, const char *color) {
            return ctl("Container", id, {{"width", 100}, {"height", 80}, {"bgcolor", color}});
        };
        // The draggable's 100 x 80 box is at the top, a 40 high spacer below it, then the target's
        // box from y 120 to 200.
        h.render(column({ctl("Draggable", 2, {{"group", "cards"}, {"content", box(3, "#ff0000")},
                                              {"on_drag_start", true}, {"on_drag_complete", true}}),
                         ctl("Container", 9, {{"height", 40}}),
                         ctl("DragTarget", 4, {{"group", targetGroup}, {"content", box(5, "#0000ff")},
                                               {"on_will_accept", true}, {"on_move", true}, {"on_accept", true},
                                               {"on_leave", true}})}));
        const QPoint start(20, 20);
        const QPoint target = h.sceneRect(h.find(4)).center().toPoint();
        QTest::mousePress(&h.window, Qt::LeftButton, {}, start);
        // A small move first, then a long one to (170, 20) to get the drag going.
        QTest::mouseMove(&h.window, start + QPoint(10, 0));
        QTest::mouseMove(&h.window, start + QPoint(150, 0));
        // The feedback is a half-transparent copy of the content, kept at the grab offset.
        QTRY_VERIFY2(near(h.window.grabWindow().pixelColor(start + QPoint(150, 0)), QColor(255, 127, 127), 30),
                     qPrintable(h.window.grabWindow().pixelColor(start + QPoint(150, 0)).name()));
        // With the grab offset (20, 20) the feedback's left edge is at 150 and its 100 wide box
        // ends at 250, so (255, 20) is just past it and white.
        QVERIFY(near(h.window.grabWindow().pixelColor(start + QPoint(150 + 85, 0)), Qt::white, 10));
        QTest::mouseMove(&h.window, target);
        QTest::mouseMove(&h.window, target + QPoint(5, 0));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, target + QPoint(5, 0));
        // A target of another group records will_accept with accept false and nothing more.
        const QStringList expected = accepted
            ? QStringList{"drag_start", "will_accept", "move", "move", "accept", "drag_complete"}
            : QStringList{"drag_start", "will_accept"};
        QCOMPARE(names(h.host.events), expected);
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"accept", accepted}, {"src_id", 2}}));
        if (accepted) {
            // The feedback keeps the grab offset: its top left is the pointer minus (20, 20).
            const Value drop = h.host.events[4].data;
            QCOMPARE(drop["src_id"], Value(2));
            // The drop point is the pointer minus the grab offset (20, 20), i.e. target + (5, 0) -
            // start.
            QCOMPARE(QPointF(drop["x"].toDouble(), drop["y"].toDouble()), QPointF(target + QPoint(5, 0) - start));
            // drag_complete carries the draggable's group.
            QCOMPARE(h.host.events[5].data, Value("cards"));
        }
        // After release the feedback is gone and the target's own blue shows again.
        QTRY_VERIFY(near(h.window.grabWindow().pixelColor(target), Qt::blue, 10)); // the feedback is gone
    }

    void dragTargetLeave()
    {
        UiHarness h;
        // No groups on either control; the 60 x 60 draggable spans y 0 to 60 and the target y 60
        // to 120.
        h.render(column({ctl("Draggable", 2, {{"content", ctl("Container", 3, {{"width", 60}, {"height", 60}, {"bgcolor", "red"}})}}),
                         ctl("DragTarget", 4, {{"content", ctl("Container", 5, {{"width", 60}, {"height", 60}, {"bgcolor", "blue"}})},
                                               {"on_leave", true}, {"on_accept", true}})}));
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(10, 10));
        // (10, 30) starts the drag, (10, 90) enters the target, (200, 90) leaves it before the
        // release.
        QTest::mouseMove(&h.window, QPoint(10, 30));
        QTest::mouseMove(&h.window, QPoint(10, 90));
        QTest::mouseMove(&h.window, QPoint(200, 90));
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(200, 90));
        // Released outside the target, so "leave" is recorded and no "accept".
        QCOMPARE(names(h.host.events), QStringList({"leave"}));
        QCOMPARE(h.host.events[0].data, Value(ValueMap{{"src_id", 2}}));
    }

    void dismissByDrag_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("at once") << false;
        QTest::newRow("confirmed by the backend") << true;
    }
    void dismissByDrag()
    {
        QFETCH(bool, confirm);
        UiHarness h;
        // A 300 x 50 red content over a green background; "startToEnd" dismisses past 0.3 of the
        // width.
        h.render(column({ctl("Dismissible", 2, {{"content", ctl("Container", 3, {{"width", 300}, {"height", 50}, {"bgcolor", "#ff0000"}})},
                                                {"background", ctl("Container", 4, {{"bgcolor", "#00ff00"}})},
                                                {"dismiss_direction", "startToEnd"}, {"duration", 50},
                                                {"dismiss_thresholds", ValueMap{{"startToEnd", 0.3}, {"none", 0.9}}},
                                                {"on_update", true}, {"on_dismiss", true}, {"on_confirm_dismiss", confirm}})}));
        // A short swipe springs back; a swipe the wrong way does not move it.
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(100, 25));
        QTest::mouseMove(&h.window, QPoint(110, 25));
        QTest::mouseMove(&h.window, QPoint(150, 25));
        // While dragged right, the background shows at the content's former left part.
        QTRY_VERIFY(near(h.window.grabWindow().pixelColor(20, 25), Qt::green, 10)); // the background shows behind
        QTest::qWait(200);
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(150, 25));
        // After the short swipe is let go the content springs back, so red shows at (20, 25)
        // again.
        QTRY_VERIFY2(near(h.window.grabWindow().pixelColor(20, 25), Qt::red, 10),
                     qPrintable(h.window.grabWindow().pixelColor(20, 25).name()));
        const auto updates = named(h.host.events, "update");
        QVERIFY(!updates.isEmpty());
        QCOMPARE(updates.last().data["direction"], Value("startToEnd"));
        QVERIFY(!updates.last().data["reached"].toBool()); // 50 of 300: below 0.3
        QVERIFY(named(h.host.events, "dismiss").isEmpty());
        h.host.events.clear();
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(20, 25));
        // This swipe runs from x 20 to 140, 120 of 300 = 0.4, past the 0.3 threshold.
        QTest::mouseMove(&h.window, QPoint(40, 25));
        QTest::mouseMove(&h.window, QPoint(140, 25));
        QTest::qWait(200);
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(140, 25));
        QVERIFY(named(h.host.events, "update").last().data["reached"].toBool()); // 120 of 300
        const ControlPtr dismissible = h.find(2)->control();
        if (confirm) {
            // With "on_confirm_dismiss" set, a confirm_dismiss event with the direction is sent
            // first.
            QTRY_COMPARE(named(h.host.events, "confirm_dismiss").size(), 1);
            QCOMPARE(named(h.host.events, "confirm_dismiss")[0].data, Value(ValueMap{{"direction", "startToEnd"}}));
            QTest::qWait(100);
            QVERIFY(named(h.host.events, "dismiss").isEmpty()); // waits for the answer, slid out
            // While the answer is pending there is no dismiss and the control keeps its 50 height.
            QCOMPARE(h.find(2)->height(), 50.0);
            // Answering with "dismiss" true lets the dismiss go on.
            QVERIFY(!invoke(dismissible, "confirm_dismiss", ValueMap{{"dismiss", true}}).error);
        }
        QTRY_COMPARE(named(h.host.events, "dismiss").size(), 1);
        QCOMPARE(named(h.host.events, "dismiss")[0].data, Value(ValueMap{{"direction", "startToEnd"}}));
        // After the dismiss the control collapses to height 0.
        QTRY_COMPARE(h.find(2)->height(), 0.0);
        // An unknown method is reported by name.
        QCOMPARE(*invoke(dismissible, "shake").error, QStringLiteral("Unknown Dismissible method: shake"));
    }

    void keyboardListener()
    {
        UiHarness h;
        h.render(column({ctl("KeyboardListener", 2, {{"content", ctl("Text", 3, {{"value", "keys"}})}, {"autofocus", true},
                                                     {"on_key_down", true}, {"on_key_up", true}, {"on_key_repeat", true}})}));
        // "autofocus" gives the listener active focus; keys sent to the window reach it only after
        // that.
        QTRY_VERIFY(h.find(2)->contentItem()->hasActiveFocus());
        // Shift held around the A click, then a Left arrow click, then B pressed and a B key press
        // marked as auto-repeat.
        QTest::keyPress(&h.window, Qt::Key_Shift);
        QTest::keyClick(&h.window, Qt::Key_A);
        QTest::keyRelease(&h.window, Qt::Key_Shift);
        QTest::keyClick(&h.window, Qt::Key_Left);
        QTest::keyPress(&h.window, Qt::Key_B);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, {}, "b", true);
        QCoreApplication::sendEvent(&h.window, &repeat);
        QStringList seen;
        for (const RecordedEvent &e : h.host.events)
            seen.append(e.name + ":" + e.data["key"].toString());
        // The first seven events in order; Shift is reported as "Shift Left" and the arrow as
        // "Arrow Left".
        QCOMPARE(seen.mid(0, 7), QStringList({"key_down:Shift Left", "key_down:A", "key_up:A", "key_up:Shift Left",
                                              "key_down:Arrow Left", "key_up:Arrow Left", "key_down:B"}));
        // The press marked auto-repeat comes out as key_repeat.
        QCOMPARE(seen.last(), QStringLiteral("key_repeat:B"));
        UiHarness h2;
        h2.render(column({ctl("KeyboardListener", 2)}));
        // A listener with no content reports this error text.
        QCOMPARE(h2.find(2)->errorText(), QStringLiteral("KeyboardListener control has no content."));
    }

    void windowDragAreaDoubleClick()
    {
        UiHarness h;
        h.render(column({ctl("WindowDragArea", 2, {{"content", ctl("Container", 3, {{"width", 200}, {"height", 40}, {"bgcolor", "#cccccc"}})},
                                                   {"on_double_tap", true}})}));
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        // Two clicks 5 pixels apart, one right after the other, form the double tap, reported with
        // "maximize".
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(25, 20));
        QTRY_COMPARE(names(h.host.events), QStringList({"double_tap"}));
        QCOMPARE(h.host.events[0].data, Value("maximize"));
        // The waits also leave time after the first pair so these clicks start fresh.
        QTest::qWait(400);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(400);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(h.host.events.size(), 1); // 400 ms apart: no double click
    }

    void screenshotCapture()
    {
        UiHarness h;
        h.render(column({ctl("Screenshot", 2, {{"content", ctl("Container", 3, {{"width", 40}, {"height", 30}, {"bgcolor", "#ff0000"}})}})}));
        const ControlPtr shot = h.find(2)->control();
        // A capture at pixel ratio 2.0 of the 40 x 30 content gives an 80 x 60 PNG.
        const CallResult r = invoke(shot, "capture", ValueMap{{"pixel_ratio", 2.0}});
        QVERIFY(!r.error);
        const QImage image = QImage::fromData(r.value.bytes(), "PNG");
        QCOMPARE(image.size(), QSize(80, 60));
        QVERIFY(near(image.pixelColor(40, 30), Qt::red, 10));
        // The same capture with the ratio given as the integer 2 is expected to return an error.
        QVERIFY(invoke(shot, "capture", ValueMap{{"pixel_ratio", 2}}).error.has_value());
        QCOMPARE(*invoke(shot, "zoom").error, QStringLiteral("Unknown Screenshot method: zoom"));
    }

    void interactiveViewer()
    {
        UiHarness h;
        // "boundary_margin" 50 lets the content move 50 past each side; interval 0 sends every
        // interaction update.
        h.render(column({ctl("InteractiveViewer", 2, {{"width", 200}, {"height", 100}, {"boundary_margin", 50},
                                                      {"interaction_update_interval", 0},
                                                      {"on_interaction_start", true}, {"on_interaction_update", true},
                                                      {"on_interaction_end", true},
                                                      {"content", ctl("Container", 3, {{"bgcolor", "#ff0000"}})}})}));
        const ControlPtr viewer = h.find(2)->control();
        QQuickItem *content = h.find(3);
        QVERIFY(!invoke(viewer, "restore_state").error); // nothing saved: nothing happens
        QCOMPARE(content->scale(), 1.0);
        // A zoom by 10 is expected to stop at a scale of 2.5.
        invoke(viewer, "zoom", ValueMap{{"factor", 10}});
        QCOMPARE(content->scale(), 2.5);
        // A zoom by 1 leaves the scale at 2.5.
        invoke(viewer, "zoom", ValueMap{{"factor", 1}});
        QCOMPARE(content->scale(), 2.5);
        // Saves the 2.5 zoom, then reset brings the scale back to 1.
        invoke(viewer, "save_state");
        invoke(viewer, "reset");
        QCOMPARE(content->scale(), 1.0);
        // A pan stops at the boundary: the content's box grown by 50 on each side.
        invoke(viewer, "pan", ValueMap{{"dx", 500}, {"dy", 0}});
        // The pan of 500 to the right stops at the margin, 50.
        QCOMPARE(content->position(), QPointF(50, 0));
        invoke(viewer, "pan", ValueMap{{"dx", -20}, {"dy", 30}});
        // From (50, 0), -20 and 30 give (30, 30), both within the 50 margin.
        QCOMPARE(content->position(), QPointF(30, 30));
        invoke(viewer, "restore_state");
        // restore_state brings back the saved 2.5 scale.
        QCOMPARE(content->scale(), 2.5);
        invoke(viewer, "reset");
        // The wheel zooms about the pointer, reported as one interaction.
        sendWheel(h.window, QPoint(100, 50), QPoint(0, 120));
        QTRY_COMPARE(named(h.host.events, "interaction_end").size(), 1);
        QCOMPARE(names(h.host.events), QStringList({"interaction_start", "interaction_update", "interaction_end"}));
        QVERIFY(content->scale() > 1.0);
        QCOMPARE(*invoke(viewer, "spin").error, QStringLiteral("Unknown InteractiveViewer method: spin"));
    }

    // A quick drag glides on after the release, slowed by the friction, and stops at the
    // boundary; a drag that came to rest first stays where it was let go. With "alignment" the
    // transform works about that point: a zoom by method grows the content from its centre.
    void interactiveViewerGlideAndAlignment()
    {
        UiHarness h;
        h.render(column({ctl("InteractiveViewer", 2, {{"width", 200}, {"height", 100}, {"boundary_margin", 400},
                                                      {"content", ctl("Container", 3, {{"bgcolor", "#ff0000"}})}})}));
        QQuickItem *content = h.find(3);
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(150, 50));
        // Moves left in 20 pixel steps every 16 ms, from x 150 to 60, so the pointer still has
        // speed when released.
        for (int x = 140; x >= 60; x -= 20) {
            QTest::qWait(16);
            QTest::mouseMove(&h.window, QPoint(x, 50));
        }
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(60, 50));
        const qreal released = content->x();
        // At release the content has already moved more than 40 to the left.
        QVERIFY(released < -40);
        // It keeps moving after the release by more than 10 more.
        QTRY_VERIFY(content->x() < released - 10);
        // Polls every 150 ms until two reads match, i.e. the glide has stopped.
        for (qreal last = 1e9; content->x() != last;) { // until it stops
            last = content->x();
            QTest::qWait(150);
        }
        // The margin of 400 bounds how far left it may go.
        QVERIFY(content->x() >= -400); // within the boundary

        QTest::qWait(400);
        const qreal before = content->x();
        QTest::mousePress(&h.window, Qt::LeftButton, {}, QPoint(100, 50));
        // Moves to the right with no waits, then rests 250 ms before the release, so the pointer
        // has no speed left.
        for (int x = 110; x <= 150; x += 20)
            QTest::mouseMove(&h.window, QPoint(x, 50));
        QTest::qWait(250); // at rest
        QTest::mouseRelease(&h.window, Qt::LeftButton, {}, QPoint(150, 50));
        const qreal letGo = content->x();
        QVERIFY(letGo > before);
        QTest::qWait(200);
        // Without speed there is no glide: the position stays where it was let go.
        QCOMPARE(content->x(), letGo);

        UiHarness a;
        a.render(column({ctl("InteractiveViewer", 2, {{"width", 200}, {"height", 100}, {"alignment", ValueMap{{"x", 0}, {"y", 0}}},
                                                      {"content", ctl("Container", 3, {{"bgcolor", "#ff0000"}})}})}));
        // With alignment (0, 0) the zoom by 2 works about the 200 x 100 viewer's centre (100, 50).
        invoke(a.find(2)->control(), "zoom", ValueMap{{"factor", 2}});
        QCOMPARE(a.find(3)->scale(), 2.0);
        // The top left becomes the centre minus twice itself: (100 - 200, 50 - 100) = (-100, -50).
        QCOMPARE(a.find(3)->position(), QPointF(-100, -50));
    }
};

// QTEST_MAIN builds the program's main, which creates the application and runs every test slot.
QTEST_MAIN(TestUiGestures)
#include "test_ui_gestures.moc"

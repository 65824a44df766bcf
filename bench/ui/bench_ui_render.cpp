// First frame, patch work and patch-to-frame, and memory of pages of mixed controls, against a
// hand-written QML page with the same items measured in the same run, both on the renderer the
// client picks on this machine. Run under an X server (xvfb-run).

#include "app/renderer.h"
#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/control.h"
#include "models/weak_value_map.h"

#include <QAtomicInteger>
#include <QEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// One group is five controls: a row holding a text, a container with a text, and a button.
constexpr int kControlsPerGroup = 5;

ValueMap map(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props)
{
    ValueMap m{{"_c", type}, {"_i", id}};
    for (const auto &[k, v] : props)
        m.insert(k, v);
    return m;
}

ValueMap mixedPage(int controls)
{
    qint64 id = 10;
    ValueList rows;
    for (int g = 0; g < controls / kControlsPerGroup; ++g) {
        const ValueMap text = map("Text", id++, {{"value", QStringLiteral("Item %1").arg(g)}});
        const ValueMap inner = map("Text", id++, {{"value", "boxed"}, {"color", "white"}});
        const ValueMap box = map("Container", id++, {{"bgcolor", "blue"}, {"padding", 4}, {"border_radius", 4}, {"content", inner}});
        const ValueMap button = map("FilledButton", id++, {{"content", "Go"}});
        rows.append(map("Row", id++, {{"controls", ValueList{text, box, button}}}));
    }
    const ValueMap column = map("Column", 3, {{"spacing", 2}, {"controls", rows}});
    return map("Page", 1, {{"views", ValueList{map("View", 2, {{"controls", ValueList{column}}})}}});
}

// A scrolling column of buttons, as the many-buttons app of the peers benchmark shows them.
ValueMap buttonsPage(int count)
{
    ValueList buttons;
    for (int i = 0; i < count; ++i)
        buttons.append(map("FilledButton", 10 + i, {{"content", QStringLiteral("Button %1").arg(i)}}));
    const ValueMap column = map("Column", 3, {{"scroll", "auto"}, {"controls", buttons}});
    return map("Page", 1, {{"views", ValueList{map("View", 2, {{"controls", ValueList{column}}})}}});
}

const char kBaselineQml[] = R"(
import QtQuick
import QtQuick.Templates as T
Column {
    property int groups: 0
    x: 10; y: 10
    spacing: 2
    Repeater {
        model: groups
        Row {
            spacing: 10
            Text { text: "Item " + index; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
            Rectangle {
                color: "#2196f3"; radius: 4
                width: inner.implicitWidth + 8; height: inner.implicitHeight + 8
                anchors.verticalCenter: parent.verticalCenter
                Text { id: inner; x: 4; y: 4; text: "boxed"; color: "white"; font.pixelSize: 14 }
            }
            T.Button {
                implicitWidth: Math.max(64, label.implicitWidth + 16); implicitHeight: 40
                background: Rectangle { radius: height / 2; color: "#6750a4" }
                contentItem: Item {}
                Text { id: label; anchors.centerIn: parent; text: "Go"; color: "white"; font.pixelSize: 14; font.weight: Font.Medium }
            }
        }
    }
}
)";

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLongLong() * 4; // pages of 4 KB
}

// One steady clock for every mark of this benchmark, in nanoseconds.
qint64 nowNs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

class FrameWaiter : public QObject {
public:
    explicit FrameWaiter(QQuickWindow *window) : m_window(window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { m_frames.fetchAndAddOrdered(1); },
                         Qt::DirectConnection);
        // Emitted on this thread once the frame's polish pass is done, before the
        // scene is synchronised with the renderer.
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
            if (m_frameBeginNs && !m_polishEndNs)
                m_polishEndNs = nowNs();
        }, Qt::DirectConnection);
        window->installEventFilter(this);
    }
    // Waits for the next frame after now; the time from `since` to that frame in ms.
    double waitFrame(const QElapsedTimer &since)
    {
        const int start = m_frames.loadAcquire();
        m_window->update();
        QElapsedTimer guard;
        guard.start();
        while (m_frames.loadAcquire() == start && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return since.nsecsElapsed() / 1e6;
    }
    // Forgets the marks of the last frame: the next frame sets them again.
    void arm() { m_frameBeginNs = m_polishEndNs = 0; }
    // When the next frame began on this thread (the render loop's update request reached the
    // window) and when its polish pass ended; 0 until then.
    qint64 frameBeginNs() const { return m_frameBeginNs; }
    qint64 polishEndNs() const { return m_polishEndNs; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && !m_frameBeginNs)
            m_frameBeginNs = nowNs();
        return false;
    }

private:
    QQuickWindow *m_window;
    QAtomicInteger<int> m_frames{0};
    qint64 m_frameBeginNs = 0;
    qint64 m_polishEndNs = 0;
};

struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    RenderContext *context;
    ControlHost host;
    LayoutRoot *root;
    ControlWidget *page = nullptr;
    ControlPtr control;
    FrameWaiter frames{&window};

    Scene()
    {
        window.resize(1280, 1000);
        window.setColor(Qt::white);
        context = new RenderContext(&engine);
        context->host = &host;
        root = new LayoutRoot(window.contentItem());
        window.show();
        QElapsedTimer t;
        t.start();
        frames.waitFrame(t);
    }
    ~Scene()
    {
        delete page;
        delete root;
        delete context;
    }

    double showPage(int controls) { return showTree(mixedPage(controls), controls); }

    double showTree(const ValueMap &tree, int controls)
    {
        QElapsedTimer t;
        t.start();
        control = Control::fromMap(tree, &host);
        const double treeMs = t.nsecsElapsed() / 1e6;
        page = new ControlWidget(control, context);
        root->setChild(page);
        const double buildMs = t.nsecsElapsed() / 1e6;
        const double frameMs = frames.waitFrame(t);
        std::fprintf(stderr, "page of %d: tree %.1f ms, views %.1f ms, first frame %.1f ms\n", controls, treeMs,
                     buildMs - treeMs, frameMs);
        return frameMs;
    }

    void dropPage()
    {
        delete page;
        page = nullptr;
        control.reset();
        QElapsedTimer t;
        t.start();
        frames.waitFrame(t);
    }
};

double g_baselineIdleMs = 0;

// The hand-written page with the same items in its own window, shown after ours is closed;
// with kbPerControl, the growth of the resident set with it shown, per control.
double baselineFirstFrame(int controls, double *kbPerControl = nullptr)
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 1000);
    window.setColor(Qt::white);
    FrameWaiter frames(&window);
    window.show();
    QElapsedTimer warm;
    warm.start();
    frames.waitFrame(warm);
    QQmlComponent component(&engine);
    component.setData(kBaselineQml, QUrl(QStringLiteral("baseline.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    const qint64 before = residentKb();
    QElapsedTimer t;
    t.start();
    QObject *object = component.createWithInitialProperties({{"groups", controls / kControlsPerGroup}});
    auto *item = qobject_cast<QQuickItem *>(object);
    item->setParentItem(window.contentItem());
    const double ms = frames.waitFrame(t);
    if (kbPerControl)
        *kbPerControl = double(residentKb() - before) / controls;
    QList<double> idle;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer f;
        f.start();
        idle.append(frames.waitFrame(f));
    }
    std::sort(idle.begin(), idle.end());
    g_baselineIdleMs = idle[idle.size() / 2];
    delete object;
    return ms;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The renderer the client would pick on this machine (software without a GPU).
    const vorn::app::RendererChoice renderer = vorn::app::applyRenderer();
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "renderer: %s\n", qPrintable(renderer.reason));

    if (app.arguments().contains(QStringLiteral("--baseline-memory"))) {
        baselineFirstFrame(100);
        double kb = 0;
        baselineFirstFrame(10000, &kb);
        std::printf("%.3f\n", kb);
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--buttons-memory"))) {
        Scene scene;
        scene.showTree(buttonsPage(10000), 10000);
        std::printf("%.1f\n", residentKb() / 1024.0);
        return 0;
    }
    // Warm both paths (look compilation, glyph caches) so the figures compare steady states.
    {
        Scene warm;
        warm.showPage(100);
    }
    baselineFirstFrame(100);

    double kbPerControl = 0, first10k = 0, themeSwitch10k = 0;
    {
        Scene scene;
        const qint64 before = residentKb();
        first10k = scene.showPage(10000);
        const qint64 after = residentKb();
        kbPerControl = double(after - before) / 10000;
        // Light to dark on the whole page: every view under it draws again with the new theme.
        QElapsedTimer t;
        t.start();
        scene.control->applyPatch(ValueList{ValueList{0}, ValueList{0, 0, "theme_mode", "dark"}}, &scene.host);
        themeSwitch10k = scene.frames.waitFrame(t);
    }
    // In a process of its own, warmed the same way: in this one it would reuse the heap that
    // ours has grown and freed, and show next to nothing.
    const auto inChild = [](const char *mode) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        return child.waitForFinished(300000) ? child.readAllStandardOutput().trimmed().toDouble() : 0.0;
    };
    const double baselineKbPerControl = inChild("--baseline-memory");
    // The resident set of a process showing 10,000 buttons, from its start.
    const double buttonsRssMb = inChild("--buttons-memory");

    QList<double> ours, theirs, patches, patchApply, patchLayout, patchWork, patchWait, patchFramePrepare;
    for (int run = 0; run < 5; ++run) {
        {
            Scene scene;
            ours.append(scene.showPage(1000));
            if (run == 0) {
                // A frame with nothing changed: what the renderer alone costs here.
                QList<double> idle;
                for (int i = 0; i < 10; ++i) {
                    QElapsedTimer t;
                    t.start();
                    idle.append(scene.frames.waitFrame(t));
                }
                std::printf("BENCH idle_frame_1000_controls_ms %.2f ms\n", median(idle));
                // One property of one text. Our own work: the patch applied with the views'
                // properties set, then the layout the next frame would run (done here at once with
                // ensurePolished() down the text's line of items, so it is timed alone; the frame
                // then finds nothing to lay out).
                // Apart from it: the render loop's wait before that frame begins, what the frame does
                // on this thread before the scene is synchronised (Qt's own per-frame work, such as
                // delivering a hover again through the whole tree), and the time to the frame on screen.
                for (int i = 0; i < 20; ++i) {
                    ControlPtr text = scene.host.controls().get(10 + 5 * (i * 7 % 200));
                    const ValueList patch{ValueList{0}, ValueList{0, 0, "value", QStringLiteral("changed %1").arg(i)}};
                    // The text's view and the items above it, top first: the topmost one the patch
                    // leaves dirty lays out its subtree.
                    QList<LayoutItem *> chain;
                    for (ControlWidget *w : scene.page->findChildren<ControlWidget *>()) {
                        if (w->control() == text) {
                            for (LayoutItem *item = w; item; item = qobject_cast<LayoutItem *>(item->parentItem()))
                                chain.prepend(item);
                            break;
                        }
                    }
                    scene.frames.arm();
                    QElapsedTimer t;
                    t.start();
                    const qint64 applyStart = nowNs();
                    text->applyPatch(patch, &scene.host);
                    const qint64 applyEnd = nowNs();
                    for (LayoutItem *item : std::as_const(chain))
                        item->ensurePolished();
                    const qint64 laidOut = nowNs();
                    const quint64 runs = LayoutItem::layoutRuns();
                    patches.append(scene.frames.waitFrame(t));
                    const qint64 begin = scene.frames.frameBeginNs(), polished = scene.frames.polishEndNs();
                    // No figure rather than a wrong one: the frame's marks were missed, or the frame
                    // had layout left to do.
                    if (begin < laidOut || polished < begin || LayoutItem::layoutRuns() != runs)
                        continue;
                    patchApply.append((applyEnd - applyStart) / 1e3);
                    patchLayout.append((laidOut - applyEnd) / 1e3);
                    patchWork.append((laidOut - applyStart) / 1e3);
                    patchWait.append((begin - laidOut) / 1e6);
                    patchFramePrepare.append((polished - begin) / 1e3);
                }
                std::printf("BENCH patch_work_figures %lld of 20\n", static_cast<long long>(patchWork.size()));
            }
        } // our window is closed before the baseline opens its own
        QCoreApplication::processEvents(); // and its views deleted
        theirs.append(baselineFirstFrame(1000));
    }

    const double first1k = median(ours);
    const double baseline = median(theirs);
    std::printf("BENCH first_frame_1000_controls_ms %.1f ms\n", first1k);
    std::printf("BENCH first_frame_10000_controls_ms %.1f ms\n", first10k);
    std::printf("BENCH theme_switch_10000_controls_ms %.1f ms\n", themeSwitch10k);
    std::printf("RATIO theme_switch_vs_first_frame_10000 %.2f\n", first10k > 0 ? themeSwitch10k / first10k : 0.0);
    std::printf("BENCH patch_to_frame_ms %.2f ms\n", median(patches));
    std::printf("BENCH patch_apply_us %.1f us\n", median(patchApply));
    std::printf("BENCH patch_layout_us %.1f us\n", median(patchLayout));
    std::printf("BENCH patch_work_us %.1f us\n", median(patchWork));
    std::printf("BENCH patch_frame_start_wait_ms %.2f ms\n", median(patchWait));
    std::printf("BENCH patch_frame_prepare_us %.1f us\n", median(patchFramePrepare));
    std::printf("BENCH qt_baseline_first_frame_1000_ms %.1f ms\n", baseline);
    std::printf("BENCH qt_baseline_idle_frame_1000_ms %.2f ms\n", g_baselineIdleMs);
    std::printf("RATIO first_frame_vs_qt_baseline %.2f\n", baseline > 0 ? first1k / baseline : 0.0);
    std::printf("BENCH kb_per_shown_control %.2f KB\n", kbPerControl);
    std::printf("BENCH qt_baseline_kb_per_control %.2f KB\n", baselineKbPerControl);
    std::printf("BENCH buttons_10k_process_rss_mb %.1f MB\n", buttonsRssMb);
    std::printf("RATIO kb_per_shown_control_vs_qt_baseline %.2f\n",
                baselineKbPerControl > 0 ? kbPerControl / baselineKbPerControl : 0.0);
    return 0;
}

// "Window": the page's window child drives the real desktop window. Properties are applied in a
// fixed order, each only when present and different from the value applied last; window events
// go back to the backend with the state the session reads; methods move, close and drag it.

#include "extensions/control_families.h"
#include "extensions/vorn_service.h"
#include "models/diagnostics.h"
#include "props/colors.h"
#include "props/geometry.h"
#include "session/vorn_backend.h"
#include "window/quick_window_manager.h"

#include <QQuickWindow>

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Numbers compare by value whatever their wire type (800 and 800.0 are the same width).
Value normalized(const Value &v) { return v.isNumber() ? Value(v.toDouble()) : v; }

// Drives the window through the QuickWindowManager in the backend's options. Without that manager,
// or without a readable window state, init leaves the service detached, and update and dispose
// then do nothing.
class WindowService : public VornService {
public:
    using VornService::VornService;

    void init() override
    {
        VORN_DEBUG(QStringLiteral("WindowService(%1).init").arg(control()->id()));
        VornBackend *backend = control()->backend();
        // dynamic_cast gives null for any other kind of window manager, which leaves the service
        // detached just like a missing backend.
        m_manager = backend ? dynamic_cast<QuickWindowManager *>(backend->options().windowManager.get()) : nullptr;
        const std::optional<WindowState> state = m_manager ? m_manager->state() : std::nullopt;
        if (!state) {
            VORN_DEBUG(QStringLiteral("Error initializing window state: ") +
                       (m_manager ? QStringLiteral("the window is gone") : QStringLiteral("no desktop window")));
            return;
        }
        // Seeding m_applied with the window's present state makes the first update push only what
        // differs. For example, a width of 800 on a window already 800 wide sends nothing.
        remember(*state);
        m_attached = true;
        // The listener ids are kept so dispose removes exactly these registrations.
        m_events = m_manager->addEventListener([this](const QString &name) { onWindowEvent(name); });
        m_methods = control()->addInvokeMethodListener(
            [this](const QString &name, const Value &args, MethodReply reply) { onMethod(name, args, std::move(reply)); });
        if (ControlPtr page = control()->parent()) {
            m_page = page;
            // The title lives on the page, not on this control, so the page is watched as well,
            // and only a change of its title triggers an update.
            m_pageListener = page->addListener([this] {
                if (const ControlPtr p = m_page.lock(); p && normalized(p->get("title")) != m_applied.value("title"))
                    update();
            });
        }
        // The first pass applies whatever the control already holds at attach time.
        update();
    }

    void update() override
    {
        if (!m_attached || !m_manager || !m_manager->window())
            return;
        // changed() records a value before its window call, so a property whose call throws counts
        // as applied and is not retried until its value changes. Properties after it are compared
        // again on the next update.
        try {
            apply();
        } catch (const std::exception &e) {
            VORN_DEBUG(QStringLiteral("Error updating window: ") + QString::fromUtf8(e.what()));
        }
        // flush runs even after an exception, so the calls apply made before the throw are flushed
        // too.
        m_manager->flush();
    }

    void dispose() override
    {
        // Guards against a second dispose and against a service that never attached.
        if (!m_attached)
            return;
        m_attached = false;
        if (m_manager)
            m_manager->removeEventListener(m_events);
        control()->removeInvokeMethodListener(m_methods);
        if (const ControlPtr page = m_page.lock())
            page->removeListener(m_pageListener);
    }

private:
    // The values the window has now become the last applied ones.
    void remember(const WindowState &s)
    {
        // Only the fields the window reports are seeded; keys such as title or bgcolor keep their
        // last applied value.
        const std::pair<const char *, Value> fields[] = {
            {"width", s.width},         {"height", s.height},           {"top", s.top},
            {"left", s.left},           {"opacity", s.opacity},         {"minimizable", s.minimizable},
            {"maximizable", s.maximizable}, {"full_screen", s.fullScreen}, {"resizable", s.resizable},
            {"always_on_top", s.alwaysOnTop}, {"prevent_close", s.preventClose}, {"minimized", s.minimized},
            {"maximized", s.maximized}, {"visible", s.visible},         {"focused", s.focused},
            {"skip_task_bar", s.skipTaskBar},
        };
        // Normalizing keeps the values comparable: a state width stored as 800.0 equals a later
        // int property of 800.
        for (const auto &[key, value] : fields)
            m_applied.insert(key, normalized(value));
    }

    // True (and remembered) when value is present and differs from the last applied one.
    bool changed(const char *key, const Value &raw)
    {
        const Value v = normalized(raw);
        // A nil value, meaning the property is absent, never counts as a change, so removing a
        // property leaves the window as it is.
        if (v.isNil() || m_applied.value(key) == v)
            return false;
        m_applied.insert(key, v);
        return true;
    }

    // The same with nil as a value of its own.
    bool changedIncludingNil(const char *key, const Value &raw)
    {
        const Value v = normalized(raw);
        // Without a record, nil is no change. With a record, moving to nil counts and nil is
        // stored. Example: after minimized true was applied, removing the property returns true
        // and neither branch acts, but the record becomes nil, so setting true again minimizes
        // again.
        if (m_applied.contains(key) ? m_applied.value(key) == v : v.isNil())
            return false;
        m_applied.insert(key, v);
        return true;
    }

    void apply()
    {
        // Each property is compared and recorded before its call, so the window gets one call per
        // real change.
        const Control &w = *control();
        QuickWindowManager &wm = *m_manager;
        if (const ControlPtr page = m_page.lock(); page && changed("title", page->get("title")))
            wm.setTitle(page->getString("title"));
        if (changed("bgcolor", w.get("bgcolor")))
            wm.setBackgroundColor(parseColor(w.get("bgcolor")));

        // While in full screen, size and position are neither compared nor recorded, so values set
        // meanwhile are applied by the first update after full screen ends.
        const bool fullScreen = w.get("full_screen") == Value(true);
        if (!fullScreen) {
            const bool width = changed("width", w.get("width"));
            const bool height = changed("height", w.get("height"));
            // A change of either sends both current values; an unset one goes as nullopt. Example:
            // width becomes 1024 with height unset → animateGeometry(nullopt, nullopt, 1024,
            // nullopt).
            if (width || height)
                wm.animateGeometry(std::nullopt, std::nullopt, w.getOptionalDouble("width"), w.getOptionalDouble("height"));
        }
        // Each min or max pair is compared as one list under an underscore key that remember never
        // writes, with defaults filling unset sides. Example: only min_width 300 gives [300, 0].
        const Value minSize(ValueList{w.getDouble("min_width", 0), w.getDouble("min_height", 0)});
        if (changed("_min_size", minSize))
            wm.setMinimumSize(w.getDouble("min_width", 0), w.getDouble("min_height", 0));
        const Value maxSize(ValueList{w.getDouble("max_width", -1), w.getDouble("max_height", -1)});
        if (changed("_max_size", maxSize))
            wm.setMaximumSize(w.getDouble("max_width", -1), w.getDouble("max_height", -1));
        if (!fullScreen) {
            const bool top = changed("top", w.get("top"));
            const bool left = changed("left", w.get("left"));
            if (top || left)
                wm.animateGeometry(w.getOptionalDouble("left"), w.getOptionalDouble("top"), std::nullopt, std::nullopt);
        }
        if (changed("opacity", w.get("opacity")))
            wm.setOpacity(w.getDouble("opacity", 1));
        if (changed("aspect_ratio", w.get("aspect_ratio")))
            wm.setAspectRatio(w.getDouble("aspect_ratio"));
        if (changed("brightness", w.get("brightness")))
            wm.setDarkFrame(w.getString("brightness").compare("dark"_L1, Qt::CaseInsensitive) == 0);
        if (changed("minimizable", w.get("minimizable")))
            wm.setMinimizable(w.getBool("minimizable", true));
        if (changedIncludingNil("minimized", w.get("minimized"))) {
            const Value v = w.get("minimized");
            // false restores only when maximized is not true, so a restore here does not undo a
            // requested maximize.
            if (v == Value(true))
                wm.minimize();
            else if (v == Value(false) && w.get("maximized") != Value(true))
                wm.restore();
        }
        if (changed("maximizable", w.get("maximizable")))
            wm.setMaximizable(w.getBool("maximizable", true));
        if (changedIncludingNil("maximized", w.get("maximized"))) {
            const Value v = w.get("maximized");
            if (v == Value(true))
                wm.maximize();
            else if (v == Value(false))
                wm.unmaximize();
        }
        if (changed("alignment", w.get("alignment"))) {
            // An alignment that does not parse is still recorded, so the same value is not tried
            // again.
            if (const auto a = parseAlignment(w.get("alignment")))
                wm.align(a->x, a->y);
        }
        if (changed("badge_label", w.get("badge_label")))
            wm.setBadgeLabel(w.getString("badge_label"));
        if (changed("icon", w.get("icon"))) {
            // Without a backend the icon is recorded but not set, and it is retried only when its
            // value changes.
            if (VornBackend *backend = control()->backend())
                wm.setIcon(backend->getAssetSource(w.getString("icon")).path);
        }
        if (changed("shadow", w.get("shadow")))
            wm.setShadow(w.getBool("shadow"));
        if (changed("resizable", w.get("resizable")))
            wm.setResizable(w.getBool("resizable", true));
        if (changed("movable", w.get("movable")))
            wm.setMovable(w.getBool("movable", true));
        if (changed("full_screen", w.get("full_screen")))
            wm.setFullScreen(w.getBool("full_screen")); // acts only when the window's mode differs
        if (changed("always_on_top", w.get("always_on_top")))
            wm.setAlwaysOnTop(w.getBool("always_on_top"));
        if (changed("always_on_bottom", w.get("always_on_bottom")))
            wm.setAlwaysOnBottom(w.getBool("always_on_bottom"));
        if (changed("prevent_close", w.get("prevent_close")))
            wm.setPreventClose(w.getBool("prevent_close"));
        const Value titleBar(ValueList{w.get("title_bar_hidden"), w.getBool("title_bar_buttons_hidden")});
        // title_bar_buttons_hidden alone triggers nothing: the pair is compared only while
        // title_bar_hidden is present.
        if (!w.get("title_bar_hidden").isNil() && changed("_title_bar", titleBar))
            wm.setTitleBarHidden(w.getBool("title_bar_hidden"), w.getBool("title_bar_buttons_hidden"));
        if (changed("visible", w.get("visible")))
            w.getBool("visible") ? wm.show() : wm.hide();
        if (changed("focused", w.get("focused")))
            w.getBool("focused") ? wm.focus() : wm.blur();
        // A false value is recorded but makes no call.
        if (changed("frameless", w.get("frameless")) && w.getBool("frameless"))
            wm.setFrameless(); // frameless cannot be undone
        if (changed("progress_bar", w.get("progress_bar")))
            wm.setProgress(w.getDouble("progress_bar", -1));
        if (changed("skip_task_bar", w.get("skip_task_bar")))
            wm.setSkipTaskBar(w.getBool("skip_task_bar"));
        if (changed("ignore_mouse_events", w.get("ignore_mouse_events")))
            wm.setIgnoreMouseEvents(w.getBool("ignore_mouse_events"));
    }

    void onWindowEvent(const QString &name)
    {
        const std::optional<WindowState> state = m_manager ? m_manager->state() : std::nullopt;
        if (!state)
            return;
        // Remembering first keeps m_applied equal to the window. The backend then writes the same
        // state into the control, so the next update finds nothing to push back.
        remember(*state);
        if (VornBackend *backend = control()->backend())
            backend->onWindowEvent(name, *state);
    }

    void onMethod(const QString &name, const Value &args, MethodReply reply)
    {
        // The method listener is registered only by a successful init, so m_manager is set
        // whenever this runs.
        QuickWindowManager *wm = m_manager;
        if (name == "wait_until_ready_to_show"_L1) {
            // The window exists from start-up on: it is ready as soon as anyone asks.
        } else if (name == "to_front"_L1) {
            wm->toFront();
        } else if (name == "center"_L1) {
            // The reply may come after the manager is gone. The guard skips centering then, but
            // the reply is still sent, so the caller is always answered.
            QPointer<QuickWindowManager> guard(wm);
            wm->whenSettled([guard, reply] {
                if (guard) {
                    guard->center();
                    guard->flush();
                }
                reply({}, std::nullopt);
            });
            // Returning skips the flush and reply below; the callback does both.
            return;
        } else if (name == "close"_L1) {
            wm->close();
        } else if (name == "destroy"_L1) {
            wm->destroy();
        } else if (name == "start_dragging"_L1) {
            wm->startDragging();
        } else if (name == "start_resizing"_L1) {
            static const QHash<QString, Qt::Edges> edges = {
                {"top", Qt::TopEdge},
                {"left", Qt::LeftEdge},
                {"right", Qt::RightEdge},
                {"bottom", Qt::BottomEdge},
                {"topleft", Qt::TopEdge | Qt::LeftEdge},
                {"bottomleft", Qt::BottomEdge | Qt::LeftEdge},
                {"topright", Qt::TopEdge | Qt::RightEdge},
                {"bottomright", Qt::BottomEdge | Qt::RightEdge},
            };
            // A missing or unknown edge name gets the default of value(), which is empty
            // Qt::Edges.
            wm->startResizing(edges.value(args["edge"].toString().toLower()));
        } else {
            reply({}, QStringLiteral("Unknown method Window.") + name);
            return;
        }
        wm->flush();
        reply({}, std::nullopt);
    }

    QuickWindowManager *m_manager = nullptr;
    std::weak_ptr<Control> m_page;
    // The last value sent to the window per property, plus the underscore keys for the paired
    // properties.
    ValueMap m_applied;
    bool m_attached = false;
    // Listener ids stay at -1 until init registers them.
    int m_events = -1;
    int m_methods = -1;
    int m_pageListener = -1;
};

} // namespace

VORN_SERVICE(window)
{
    table.add("Window"_L1, [](const ControlPtr &c) { return std::make_unique<WindowService>(c); });
}

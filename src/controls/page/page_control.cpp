// Page: the root of a session's tree. Shows its visible views as navigator pages (the last on
// top), resolves the light and dark themes, keeps the page's services alive, reports the page's
// size and media, and answers the page methods.

#include "framework/control_widget.h"
#include "framework/key_labels.h"
#include "controls/page/page_controls.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "extensions/service_registry.h"
#include "session/vorn_backend.h"
#include "root/page_media.h"
#include "routing/navigator.h"
#include "routing/route_state.h"
#include "controls/page/page_frame.h"
#include "controls/page/page_support.h"

#include <cmath>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <utility>

namespace {

// Reports key-downs of the window to the page while "on_keyboard_event" is true; never
// consumes a key.
class KeyboardReporter : public QObject {
public:
    explicit KeyboardReporter(ControlPtr page) : m_page(std::move(page)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *e = static_cast<QKeyEvent *>(event);
        if (e->isAutoRepeat() || isModifierKey(e->key()))
            return false;
        const Qt::KeyboardModifiers m = e->modifiers();
        m_page->triggerEvent(QStringLiteral("keyboard_event"),
                             ValueMap{{"key", keyLabel(*e)},
                                      {"shift", m.testFlag(Qt::ShiftModifier)},
                                      {"ctrl", m.testFlag(Qt::ControlModifier)},
                                      {"alt", m.testFlag(Qt::AltModifier)},
                                      {"meta", m.testFlag(Qt::MetaModifier)}});
        return false;
    }

private:
    ControlPtr m_page;
};

// Back requests from the desktop: Alt+Left, the mouse back button, and Escape while the top view
// can be popped. The page decides; a request it has no answer for is left to the window.
class BackInput : public QObject {
public:
    // canPop: whether Escape would pop (it is left alone otherwise); back: the page's handler.
    BackInput(std::function<bool()> canPop, std::function<bool()> back)
        : m_canPop(std::move(canPop)), m_back(std::move(back))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *e = static_cast<QKeyEvent *>(event);
            if (e->isAutoRepeat())
                return false;
            const bool altLeft = e->key() == Qt::Key_Left && (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
            const bool escape = e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !editing(watched);
            if (altLeft || (escape && m_canPop()))
                return m_back();
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::BackButton)
                return m_back();
        }
        return false;
    }

private:
    // Escape belongs to a text field that has the focus.
    static bool editing(QObject *watched)
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
        return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
    }

    std::function<bool()> m_canPop;
    std::function<bool()> m_back;
};

// A view's route: its "route", else its id as decimal text.
QString viewRoute(const Control &view)
{
    const Value route = view.get("route");
    return route.isString() ? route.toString() : QString::number(view.id());
}

std::shared_ptr<const UiTheme> resolveTheme(const Value &source, Brightness brightness)
{
    return UiTheme::from(parseTheme(source, brightness));
}

class PageControl : public ItemControlView<StackLayout>, public PageHandle {
public:
    explicit PageControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setFit(StackFit::Expand);
        m_media = new PageMedia(context()->backend);
        m_media->setParent(m_item);
        m_methods = control()->addInvokeMethodListener(
            [this](const QString &name, const Value &args, MethodReply reply) {
                try {
                    onMethod(name, args, reply);
                } catch (const std::exception &e) {
                    reply({}, QString::fromUtf8(e.what()));
                }
            });
        m_methodsOwner = control();
        m_navigator = new Navigator(m_item);
        QObject::connect(m_navigator, &Navigator::transitionStep, m_item, &PageControl::carryBars);
        startRouter();
        m_lifecycle = watchLifecycle(m_item, control());
        QObject::connect(m_item, &QQuickItem::windowChanged, m_item, [this](QQuickWindow *w) { bindBackInput(w); });
    }
    ~PageControl() override
    {
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        VornDeepLinkingBootstrap::removeRouter(m_router);
        m_routeState.removeListener(m_routeListener);
        bindBackInput(nullptr);
        delete m_lifecycle;
        unbindKeyboard();
        m_registry.reset();
        m_window.reset();
        m_item->setLayoutChildren({});
        delete m_loading;
        delete m_media;
    }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Page build: %1").arg(c.id()));
        RenderContext *ctx = context();
        VornBackend *backend = ctx->backend;
        ctx->globalKeys.clear();
        if (backend)
            backend->globalKeys().clear();

        // Themes: light from "theme", dark from "dark_theme" (else "theme").
        const Value themeValue = c.get("theme");
        const Value darkValue = c.get("dark_theme");
        const QString mode = c.getString("theme_mode").toLower();
        const Brightness platform = backend ? (backend->platformBrightness() == PlatformBrightness::dark ? Brightness::Dark
                                                                                                        : Brightness::Light)
                                            : ctx->platformBrightness;
        const bool dark = mode == QLatin1String("dark") || (mode != QLatin1String("light") && platform == Brightness::Dark);
        auto light = resolveTheme(themeValue, Brightness::Light);
        auto darkTheme = resolveTheme(darkValue.isNil() ? themeValue : darkValue, Brightness::Dark);
        auto effective = dark ? darkTheme : light;
        // A new theme object only when it differs: every view under the page then builds again.
        if (!ctx->theme || *ctx->theme != *effective)
            ctx->theme = effective;

        bindServices(c);
        bindKeyboard(c);

        applyLocale(c.get("locale_configuration"));
        loadFonts(c, backend);

        // Views: every visible one not popped is a page of the navigator; the top one is drawn.
        QSet<QString> routes;
        for (const ControlPtr &view : c.children("views"))
            routes.insert(viewRoute(*view));
        m_popped.intersect(routes);
        m_reported.intersect(routes);
        const QList<ControlPtr> shown = shownViews();
        const QList<ControlWidget *> views = reconcile("views", shown);
        m_viewWidgets = QList<QPointer<ControlWidget>>(views.begin(), views.end());
        // The last view hosts the overlay and dialog layers: when a holder comes or goes, or
        // another view becomes the last, the views read them again.
        const QList<ControlPtr> allViews = c.children("views");
        const LayerHolders holders{c.child("_overlay", false).get(), c.child("_dialogs", false).get(),
                                   allViews.isEmpty() ? nullptr : allViews.last().get()};
        if (std::exchange(m_layerHolders, holders) != holders) {
            for (ControlWidget *view : views)
                view->rebuild();
        }
        QList<LayoutItem *> layers;
        QList<Navigator::Page> pages;
        for (qsizetype i = 0; i < views.size(); ++i) {
            layers.append(views[i]);
            pages.append({viewRoute(*shown[i]), views[i], shown[i]->getBool("fullscreen_dialog")});
        }
        m_navigator->setPages(pages, ctx->theme->material.pageTransitions.forPlatform(parseTargetPlatform(c.get("platform"))));
        if (LayoutItem *status = buildStatus(backend, !views.isEmpty()))
            layers.append(status);
        layers.append(m_media);
        m_item->setLayoutChildren(layers);
    }

private:
    // The loading page: before the first view (the start-up screen, or a blank frame), over
    // the views while the session reconnects (the page stays, dimmed, and takes no clicks),
    // and whenever the session ended in an error (the program's traceback, selectable), with
    // or without the start-up screen. Null when there is nothing to show.
    LayoutItem *buildStatus(VornBackend *backend, bool hasViews)
    {
        const bool loading = !backend || backend->isLoading();
        const QString error = backend && !loading ? backend->formatAppErrorMessage(backend->error()) : QString();
        const bool reconnecting = backend && loading && hasViews;
        if (backend)
            watchBackend(backend);
        if (hasViews && !reconnecting && error.isEmpty())
            return nullptr;
        const bool loadingScreen = backend && backend->showAppStartupScreen();
        // While reconnecting the session's status text ("Loading...") goes under the spinner.
        const bool spinner = reconnecting || (loading && loadingScreen);
        const QString text = !error.isEmpty() ? error
                             : reconnecting   ? backend->error()
                             : spinner        ? backend->appStartupScreenMessage().value_or(QString())
                                              : QString();
        const ColorScheme &s = context()->theme->scheme;
        QColor surface = s.surface;
        if (hasViews)
            surface.setAlphaF(error.isEmpty() ? 0.6f : 0.85f);
        const QVariantMap props{{"loading", spinner},
                                {"message", text},
                                {"surfaceColor", surface},
                                {"indicatorColor", s.primary},
                                {"textColor", s.onSurface},
                                {"errorContainerColor", s.errorContainer},
                                {"errorContentColor", s.onErrorContainer}};
        if (!m_loading) {
            m_loading = new VisualLeaf;
            m_loading->setParent(m_item);
            m_loading->setExpands(true);
            m_loading->setAbsorbsPointer(true);
            m_loading->setVisual(context()->createVisual(QStringLiteral("LoadingPage"), m_loading, props));
        } else {
            for (auto it = props.begin(); it != props.end(); ++it)
                m_loading->visual()->setProperty(it.key().toUtf8().constData(), it.value());
        }
        return m_loading;
    }

    void bindKeyboard(const Control &c)
    {
        const bool wanted = c.get("on_keyboard_event") == Value(true);
        QQuickWindow *window = m_item->window();
        if (wanted && window && (!m_keyboard || m_keyboardWindow != window)) {
            unbindKeyboard();
            m_keyboard = new KeyboardReporter(control());
            m_keyboardWindow = window;
            window->installEventFilter(m_keyboard);
        } else if (!wanted) {
            unbindKeyboard();
        } else if (wanted && !window && !m_keyboardPending) {
            // Not in a window yet: try again once the page is shown.
            m_keyboardPending = true;
            QObject::connect(m_item, &QQuickItem::windowChanged, m_item, [this] {
                m_keyboardPending = false;
                bindKeyboard(*control());
            }, Qt::SingleShotConnection);
        }
    }

    void unbindKeyboard()
    {
        if (m_keyboardWindow && m_keyboard)
            m_keyboardWindow->removeEventFilter(m_keyboard);
        delete m_keyboard;
        m_keyboard = nullptr;
        m_keyboardWindow = nullptr;
    }

    void watchBackend(VornBackend *backend)
    {
        if (!backend || m_backendWatched)
            return;
        m_backendWatched = true;
        ControlWidget *w = widget();
        QObject::connect(backend, &VornBackend::loadingStateChanged, w, [w] { w->rebuild(); });
    }

    void bindServices(const Control &c)
    {
        RenderContext *ctx = context();
        const ControlPtr services = c.child("_services", false);
        const Value uid = services ? services->internals()["uid"] : Value();
        if (!services) {
            m_registry.reset();
        } else if (!m_registry || m_registry->control() != services || m_servicesUid != uid) {
            m_registry.reset();
            m_registry = std::make_unique<ServiceRegistry>(ctx->extensions, services);
            m_servicesUid = uid;
        }
        const ControlPtr window = c.child("window", false);
        if (!window) {
            m_window.reset();
        } else if (!m_window || m_window->control() != window) {
            m_window.reset();
            try {
                m_window = std::make_unique<ServiceBinding>(ctx->extensions, window);
            } catch (const VornError &e) {
                VORN_DEBUG(e.message());
            }
        }
    }

    // The route starts from a deep link that came before the page (the root page only), else
    // "/"; a page made again for a session that already has a route keeps it.
    void startRouter()
    {
        VornBackend *backend = context()->backend;
        const bool root = !backend || !backend->options().parentSession;
        std::optional<QString> captured;
        if (root) {
            captured = VornDeepLinkingBootstrap::takeCaptured();
            VornDeepLinkingBootstrap::markRouterReady();
            m_router = VornDeepLinkingBootstrap::addRouter([this](const QString &route) { m_routeState.setRoute(route); });
        }
        if (backend && !backend->route().isEmpty())
            m_routeState.setRoute(backend->route());
        m_routeListener = m_routeState.addListener([this] {
            if (VornBackend *b = context()->backend)
                b->onRouteUpdated(m_routeState.route());
        });
        if (m_routeState.route().isEmpty()) {
            // Reported from the event loop: the session's listeners (the root view among them)
            // must not run while the page view is still being made.
            const QString initial = captured ? normalizeRoute(*captured) : QStringLiteral("/");
            QTimer::singleShot(0, m_item, [this, initial] {
                if (m_routeState.route().isEmpty())
                    m_routeState.setRoute(initial);
            });
        }
    }

    void bindBackInput(QQuickWindow *window)
    {
        if (m_backWindow && m_backInput)
            m_backWindow->removeEventFilter(m_backInput);
        delete m_backInput;
        m_backInput = nullptr;
        m_backWindow = window;
        if (!window)
            return;
        m_backInput = new BackInput([this] { return escapeGoesBack(); }, [this] { return handleBack(); });
        window->installEventFilter(m_backInput);
    }

    QList<ControlPtr> shownViews() const
    {
        QList<ControlPtr> shown;
        for (const ControlPtr &view : control()->children("views"))
            if (!m_popped.contains(viewRoute(*view)))
                shown.append(view);
        return shown;
    }

    ViewHandle *topView() const
    {
        for (qsizetype i = m_viewWidgets.size() - 1; i >= 0; --i)
            if (ControlWidget *w = m_viewWidgets[i]; w && w->parentItem())
                return dynamic_cast<ViewHandle *>(w->view());
        return nullptr;
    }

    // Escape goes back only where there is something to close or to go back to.
    bool escapeGoesBack() const
    {
        const ViewHandle *top = topView();
        return shownViews().size() > 1 || (top && top->drawerOpen());
    }

    // A back request goes to the top view: it closes its drawer, is popped, or asks the backend
    // to confirm. No answer (false) when nothing happened.
    bool handleBack()
    {
        ViewHandle *top = topView();
        return top && top->handleBack();
    }

    // Top bars that carry themselves across routes follow each frame of a page transition: a
    // pushed view's bar and the covered view's bar when both do, a view coming back when its does.
    static void carryBars(QQuickItem *moving, QQuickItem *under, qreal t, QPointF offset, bool reveal)
    {
        auto barOf = [](QQuickItem *item) -> RouteStepTarget * {
            auto *w = qobject_cast<ControlWidget *>(item);
            auto *view = w ? dynamic_cast<ViewHandle *>(w->view()) : nullptr;
            return view ? view->routeStepTarget() : nullptr;
        };
        RouteStepTarget *top = barOf(moving);
        if (reveal) {
            if (top)
                top->routeStep({RouteStep::Role::Returning, t, offset});
            return;
        }
        RouteStepTarget *below = barOf(under);
        if (top && below) {
            top->routeStep({RouteStep::Role::Entering, t, offset});
            below->routeStep({RouteStep::Role::Leaving, t, {}});
        }
    }

    // PageHandle
    bool popView(const Control &view) override
    {
        const QList<ControlPtr> shown = shownViews();
        bool isShown = false;
        for (const ControlPtr &v : shown)
            isShown = isShown || v->id() == view.id();
        if (shown.size() < 2 || !isShown)
            return false;
        markPopped(viewRoute(view));
        return true;
    }
    bool isFirstView(const Control &view) const override
    {
        const QList<ControlPtr> shown = shownViews();
        return shown.isEmpty() || shown.first()->id() == view.id();
    }

    void markPopped(const QString &route)
    {
        const bool hidden = !m_popped.contains(route);
        m_popped.insert(route);
        if (hidden)
            widget()->rebuild();
        if (!m_reported.contains(route)) {
            m_reported.insert(route);
            control()->triggerEventWithoutSubscribers(QStringLiteral("view_pop"), ValueMap{{"route", route}});
        }
    }

    void onMethod(const QString &name, const Value &args, MethodReply reply)
    {
        if (name == QLatin1String("take_screenshot")) {
            takeScreenshot(args, std::move(reply));
        } else if (name == QLatin1String("push_route")) {
            m_routeState.setRoute(args["route"].toString());
            reply({}, std::nullopt);
        } else if (name == QLatin1String("get_device_info")) {
            reply(linuxDeviceInfo(), std::nullopt);
        } else if (name == QLatin1String("set_allowed_device_orientations")) {
            reply({}, std::nullopt);
        } else {
            reply({}, QStringLiteral("Unknown Page method: ") + name);
        }
    }

    // 8K UHD and a little more: 128 MiB as an image.
    static constexpr qint64 kMaxScreenshotPixels = qint64(32) * 1024 * 1024;

    void takeScreenshot(const Value &args, MethodReply reply)
    {
        const int delay = ui::durationMs(args["delay"], 20);
        const std::optional<qreal> ratio = ui::number(args["pixel_ratio"]);
        QPointer<LayoutItem> item = m_item;
        ControlPtr page = control();
        QTimer::singleShot(std::max(0, delay), m_item, [item, page, ratio, reply] {
            if (!item || !item->window() || !page->get("enable_screenshots").toBool()) {
                reply({}, std::nullopt);
                return;
            }
            QQuickWindow *window = item->window();
            QImage image = window->grabWindow();
            if (image.isNull()) {
                reply({}, std::nullopt);
                return;
            }
            const qreal target = ratio.value_or(window->effectiveDevicePixelRatio());
            // Computed in doubles: a hostile ratio overflows any integer size.
            const double width = double(window->width()) * target, height = double(window->height()) * target;
            if (!(target > 0) || !(width * height <= double(kMaxScreenshotPixels))) {
                reply({}, QStringLiteral("A \"pixel_ratio\" of %1 is out of range: a screenshot may have at most %2 "
                                         "pixels (this window allows a ratio up to %3)")
                              .arg(target)
                              .arg(kMaxScreenshotPixels)
                              .arg(std::sqrt(double(kMaxScreenshotPixels) /
                                             std::max(1.0, double(window->width()) * window->height())),
                                   0, 'f', 2));
                return;
            }
            const QSize size(qRound(width), qRound(height));
            if (image.size() != size && !size.isEmpty())
                image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            reply(Value::fromBytes(png), std::nullopt);
        });
    }

    PageMedia *m_media = nullptr;
    Navigator *m_navigator = nullptr;
    RouteState m_routeState;
    int m_routeListener = -1;
    int m_router = -1;
    QList<QPointer<ControlWidget>> m_viewWidgets; // the shown views, bottom to top
    struct LayerHolders {
        const Control *overlay = nullptr, *dialogs = nullptr, *lastView = nullptr;
        bool operator==(const LayerHolders &) const = default;
    };
    LayerHolders m_layerHolders;
    QSet<QString> m_popped;   // views the user popped, hidden until the backend removes them
    QSet<QString> m_reported; // popped routes already sent as "view_pop"
    BackInput *m_backInput = nullptr;
    QPointer<QQuickWindow> m_backWindow;
    QObject *m_lifecycle = nullptr;
    VisualLeaf *m_loading = nullptr;
    std::unique_ptr<ServiceRegistry> m_registry;
    Value m_servicesUid;
    std::unique_ptr<ServiceBinding> m_window;
    bool m_backendWatched = false;
    KeyboardReporter *m_keyboard = nullptr;
    QPointer<QQuickWindow> m_keyboardWindow;
    bool m_keyboardPending = false;
    int m_methods = -1;
    ControlPtr m_methodsOwner;
};

} // namespace

std::unique_ptr<ControlView> createPageControl(ControlWidget *widget)
{
    return std::make_unique<PageControl>(widget);
}

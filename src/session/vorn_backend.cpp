/*
 * Runs one client session against a Vorn backend. It owns the page control tree, opens a channel
 * through the options' factory, registers the page, and then applies incoming patches, answers
 * method calls and sends events and property updates back. Each connection attempt gets a new
 * m_channelGeneration, and callbacks from an older channel or an older retry timer compare against
 * it and drop out. While loading, ordinary outgoing messages wait in m_sendQueue until
 * registration answers. The first route connects only once the first page size is known, and a
 * disconnect schedules retries with a delay until an optional timeout hands the error to the
 * errors handler.
 */
#include "session/vorn_backend.h"

#include "models/control_build.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "models/secrets.h"
#include "models/weak_value_map.h"
#include "transport/backend_address.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Any value other than dark reads as "light".
QString brightnessName(PlatformBrightness b)
{
    return b == PlatformBrightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString sizeText(QSizeF s)
{
    return QStringLiteral("Size(%1, %2)").arg(s.width()).arg(s.height());
}

ValueMap pageSkeleton()
{
    // A page with id 1 and a window child with id 2. The skeleton has no "platform" key, so the
    // first onPageUpdated falls back to the build platform.
    return ValueMap{
        {"_c", "Page"},
        {"_i", 1},
        {"pwa", false},
        {"web", false},
        {"debug", false},
        {"wasm", false},
        {"test", false},
        {"multi_view", false},
        {"pyodide", false},
        {"window", ValueMap{{"_c", "Window"}, {"_i", 2}}},
    };
}

bool obscuredId(const WeakValueMap &controls, const Value &id)
{
    // A non-int id, or a control that is already gone, counts as not obscured.
    const ControlPtr control = id.isInt() ? controls.get(id.toInt()) : ControlPtr();
    return control && secrets::obscures(*control);
}

// A message body as diagnostics show it: what an obscured field holds is masked. Maps that
// describe an obscured field mask themselves when printed; this covers the messages that name
// the field by id.
Value loggedBody(const Message &message, const WeakValueMap &controls, const Control *page)
{
    // The function works on a copy; the message itself goes out unmasked.
    ValueMap body = message.body;
    auto maskKey = [&](const char *key) {
        if (Value *v = body.find(key))
            *v = secrets::masked(*v);
    };
    switch (message.action) {
    case MessageAction::patchControl: {
        const Value id = body.value("id");
        const ControlPtr control = id.isInt() ? controls.get(id.toInt()) : ControlPtr();
        Value *patch = body.find("patch");
        // The patch is masked only when its target still exists and the patch is a list.
        if (control && patch && patch->isList())
            *patch = secrets::maskedPatch(control, patch->list());
        break;
    }
    case MessageAction::updateControl:
        // Only the "value" prop of an obscured control is masked.
        if (Value *props = body.find("props"); props && props->isMap() && obscuredId(controls, body.value("id")))
            if (Value *value = props->mapRef().find("value"))
                *value = secrets::masked(*value);
        break;
    case MessageAction::controlEvent:
        if (obscuredId(controls, body.value("target")))
            maskKey("data");
        break;
    case MessageAction::invokeControlMethod:
        if (obscuredId(controls, body.value("control_id"))) {
            maskKey("args");
            maskKey("result");
        }
        break;
    case MessageAction::registerClient:
    case MessageAction::sessionCrashed:
        // Crash texts and tracebacks may quote what a field holds.
        for (const char *key : {"error", "message"})
            if (Value *text = body.find(key); text && text->isString())
                *text = Value(secrets::scrubbed(text->toString(), page));
        break;
    }
    return Value(std::move(body));
}

// Deleter of m_channel, so both reset and destruction pass through here. disconnect happens at
// once; only the delete waits for the event loop.
void deleteChannel(VornBackendChannel *channel)
{
    if (!channel)
        return;
    channel->disconnect();
    // Deferred: the channel may be on the stack (this can run from one of its own handlers).
    channel->deleteLater();
}

} // namespace

QString buildTargetPlatform()
{
    return QStringLiteral("linux");
}

QString targetPlatformFromText(const QString &text)
{
    static const QStringList known{QStringLiteral("android"), QStringLiteral("fuchsia"),
                                   QStringLiteral("ios"),     QStringLiteral("linux"),
                                   QStringLiteral("macos"),   QStringLiteral("windows")};
    // The match ignores case. Example: "MacOS" → "macos", while "web" or an empty text falls back
    // to "linux".
    const QString lower = text.toLower();
    return known.contains(lower) ? lower : buildTargetPlatform();
}

void SessionStore::setSessionId(const Value &)
{
    // The id is ignored; registration still counts as a success.
    VORN_DEBUG(QStringLiteral("Do not set cookie!"));
}

// ---- Construction ----------------------------------------------------------------------------

VornBackend::VornBackend(VornBackendOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_channel(nullptr, &deleteChannel),
      m_platform(buildTargetPlatform())
{
    // Each hook missing from the options gets a default, so the rest of the class calls them
    // unguarded.
    if (!m_options.clockMs)
        m_options.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_options.scheduler)
        m_options.scheduler = defaultDelayScheduler();
    if (!m_options.channelFactory)
        m_options.channelFactory = &createBackendChannel;

    m_sizeBreakpoints = ValueMap{{"xs", 0}, {"sm", 576}, {"md", 768},
                                 {"lg", 992}, {"xl", 1200}, {"xxl", 1400}};
    m_page = Control::fromMap(pageSkeleton(), this);
    m_pageListener = m_page->addListener([this] { onPageUpdated(); });
    // The explicit call syncs m_platform with the skeleton; since both give the build platform,
    // nothing is notified.
    onPageUpdated();

    if (m_options.errorsHandler)
        m_errorsListener = m_options.errorsHandler->addListener([this] { onErrorsHandlerChanged(); });
}

VornBackend::~VornBackend()
{
    if (!m_disposed)
        dispose();
    detachTrees();
    m_page.reset();
}

ControlPtr VornBackend::window() const
{
    return m_page ? m_page->child("window", false) : ControlPtr();
}

void VornBackend::onPageUpdated()
{
    const QString text = m_page->properties().value("platform").toString();
    const QString platform = targetPlatformFromText(text);
    if (platform != m_platform) {
        VORN_DEBUG(QStringLiteral("Page updated: ") + platform + u' ' + m_platform);
        m_platform = platform;
        notifyListeners();
    }
}

void VornBackend::onErrorsHandlerChanged()
{
    // No error becomes an empty string. A session without controlId raises "error" on its own
    // page, and that is sent only if on_error is true. An embedded session forwards the error to
    // its parent under its control id. With neither, nothing happens.
    const QString error = m_options.errorsHandler->error().value_or(QString());
    if (!m_options.controlId)
        triggerControlEvent(*m_page, QStringLiteral("error"), Value(error));
    else if (m_options.parentSession)
        m_options.parentSession->triggerControlEventById(*m_options.controlId, QStringLiteral("error"),
                                                         Value(error));
}

// ---- Connecting and registering --------------------------------------------------------------

void VornBackend::closeChannel()
{
    m_channel.reset();
}

void VornBackend::connectToBackend()
{
    if (m_disposed)
        return;
    VORN_DEBUG(QStringLiteral("Connecting to Vorn backend ") + m_options.pageUrl + QStringLiteral("..."));
    // The old channel closes before the generation grows, so its late callbacks all see a stale
    // generation.
    closeChannel();
    const quint64 generation = ++m_channelGeneration;
    QPointer<VornBackend> self(this);
    auto failed = [this, generation](const QString &error) {
        VORN_DEBUG(QStringLiteral("Error connecting to Vorn backend: ") + error);
        // The loading flag stays as it is; only the status text changes. Then onDisconnect
        // schedules a retry.
        setLoadingState(m_loading, error);
        onDisconnect(generation);
    };
    try {
        m_channel.reset(m_options
                            .channelFactory(
                                m_options.pageUrl, m_options.forceScriptHost.value_or(false),
                                [self, generation](const Message &message) {
                                    // Messages from a replaced channel are dropped. The disconnect
                                    // callback below leaves the generation check to onDisconnect.
                                    if (self && self->m_channelGeneration == generation)
                                        self->onMessage(message);
                                },
                                [self, generation] {
                                    if (self)
                                        self->onDisconnect(generation);
                                })
                            .release());
        m_channel->connect([self, generation, failed](std::optional<QString> error) {
            // The connect result of an outdated attempt, or one that arrives after dispose, is
            // ignored.
            if (!self || self->m_disposed || self->m_channelGeneration != generation)
                return;
            if (error)
                failed(*error);
            else
                self->registerClient();
        });
    } catch (const std::exception &e) {
        failed(QString::fromUtf8(e.what()));
    }
}

void VornBackend::registerClient()
{
    // 12 keys plus "window" and "media" make the 14 entries reserved below.
    static const char *const keys[] = {"route", "pwa",    "web",     "debug",
                                       "wasm",  "test",   "multi_view", "pyodide",
                                       "platform_brightness", "width", "height", "platform"};
    ValueMap page;
    page.reserve(14);
    const ValueMap &props = m_page->properties();
    for (const char *key : keys)
        page.append(key, props.value(key));
    const ControlPtr win = window();
    page.append("window", win ? Value(win->toMap()) : Value());
    page.append("media", props.value("media"));

    VORN_DEBUG(QStringLiteral("Registering web client: ") + Value(page).toText());
    RegisterClientRequestBody body;
    body.pageName = getWebPageName(m_options.pageUrl);
    body.page = std::move(page);
    // Unbuffered because m_loading is still true here; otherwise the registration would queue
    // behind itself.
    send(Message{MessageAction::registerClient, body.toMap()}, true);
}

void VornBackend::onClientRegistered(const RegisterClientResponseBody &body)
{
    // Loading ends whether registration succeeded or not. The delay reset makes a later disconnect
    // start again from the base interval.
    m_loading = false;
    m_reconnectDelayMs = 0;
    if (body.succeeded()) {
        SessionStore::setSessionId(body.sessionId);
        m_error.clear();
        // The queue goes first: views that answer the page patch at once speak after everything
        // raised before it.
        VORN_DEBUG(QStringLiteral("Send queue: ") + QString::number(m_sendQueue.size()));
        // m_loading is false now, so each queued message goes straight to the channel. clear()
        // leaves the moved-from member in a known empty state.
        const QList<Message> queue = std::move(m_sendQueue);
        m_sendQueue.clear();
        for (const Message &message : queue)
            send(message);
        try {
            m_page->update(body.pagePatch, true);
        } catch (const std::exception &e) {
            // What merged stays; the rest of the answer is shown instead of a page that never
            // leaves its loading state.
            m_error = QString::fromUtf8(e.what());
            VORN_DEBUG(QStringLiteral("Error applying the page patch: ") + m_error);
        }
    } else {
        // The failure text is scrubbed before it becomes the shown status.
        m_error = secrets::scrubbed(body.error.toString(), m_page.get());
    }
    emit loadingStateChanged();
    notifyListeners();
}

// ---- Receiving -------------------------------------------------------------------------------

void VornBackend::onMessage(const Message &message)
{
    // After dispose, a late message is ignored even if its generation still matches.
    if (m_disposed)
        return;
    VORN_DEBUG(QStringLiteral("Received message: ") +
               Value(ValueList{int(message.action), loggedBody(message, controls(), m_page.get())}).toText());
    // Patches that arrive together re-render each changed control once, after the read; anything
    // else sees the tree re-rendered first (a method call on a control a patch just added).
    if (message.action == MessageAction::patchControl)
        holdNotificationsUntilIdle();
    else
        releaseHeldNotifications();
    // A big page is built in steps between frames; any message meets the whole tree.
    finishDeferredBuilds();
    try {
        switch (message.action) {
        case MessageAction::registerClient: {
            const IncrementalBuild steps;
            onClientRegistered(RegisterClientResponseBody::fromJson(message.body));
            break;
        }
        case MessageAction::patchControl: {
            const IncrementalBuild steps;
            const PatchControlRequestBody body = PatchControlRequestBody::fromJson(message.body);
            // A patch for an unknown id is dropped without an answer.
            if (const ControlPtr control = controls().get(body.id))
                control->applyPatch(body.patch, this);
            break;
        }
        case MessageAction::invokeControlMethod:
            onInvokeMethod(InvokeMethodRequestBody::fromJson(message.body));
            break;
        case MessageAction::sessionCrashed:
            // The loading flag is kept; only the status takes the crash text.
            setLoadingState(m_loading, secrets::scrubbed(SessionCrashedBody::fromJson(message.body).message, m_page.get()));
            notifyListeners();
            break;
        case MessageAction::controlEvent:
        // Received messages of these actions are ignored.
        case MessageAction::updateControl:
            break;
        }
    } catch (const std::exception &e) {
        // A bad message is dropped; the connection and the later messages carry on.
        VORN_DEBUG(QStringLiteral("Error processing message ") + messageActionName(message.action) +
                   QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void VornBackend::onInvokeMethod(const InvokeMethodRequestBody &request)
{
    // A missing control is answered at once with a failure that names the call id, so the caller
    // is not left waiting.
    const ControlPtr control = controls().get(request.controlId);
    if (!control) {
        send(Message{MessageAction::invokeControlMethod,
                     InvokeMethodResponseBody::failure(
                         request.controlId, request.callId,
                         QStringLiteral("Calling ") + request.name +
                             QStringLiteral(" method of inexistent control: ") +
                             QString::number(request.controlId))
                         .toMap()});
        return;
    }
    QPointer<VornBackend> self(this);
    const qint64 controlId = request.controlId;
    const QString callId = request.callId;
    // The answer comes through the callback, possibly later, so it checks that the session is
    // still alive and not disposed.
    control->invokeMethod(request.name, request.args,
                          [self, controlId, callId](Value result, std::optional<QString> error) {
                              if (!self || self->m_disposed)
                                  return;
                              const InvokeMethodResponseBody response =
                                  error ? InvokeMethodResponseBody::failure(controlId, callId, *error)
                                        : InvokeMethodResponseBody::success(controlId, callId,
                                                                            std::move(result));
                              self->send(Message{MessageAction::invokeControlMethod, response.toMap()});
                          });
}

// ---- Sending ---------------------------------------------------------------------------------

void VornBackend::send(const Message &message, bool unbuffered)
{
    // While loading, messages queue unless unbuffered. Without a channel a message is only logged
    // and then lost, not queued.
    if (unbuffered || !m_loading) {
        VORN_DEBUG(QStringLiteral("_send: ") + messageActionName(message.action) + u' ' +
                   loggedBody(message, controls(), m_page.get()).toText());
        if (m_channel) {
            try {
                m_channel->send(message);
            } catch (const std::exception &e) {
                // A value the writer cannot frame; the session carries on without it.
                VORN_DEBUG(QStringLiteral("Error sending message: ") + QString::fromUtf8(e.what()));
            }
        }
        return;
    }
    m_sendQueue.append(message);
}

void VornBackend::updateControl(qint64 id, const ValueMap &props, bool notify, bool python)
{
    // An unknown id does nothing. The local control always updates; only python=true echoes the
    // change to the backend.
    const ControlPtr control = controls().get(id);
    if (!control)
        return;
    control->update(props, notify);
    if (python)
        send(Message{MessageAction::updateControl, UpdateControlBody{id, props}.toMap()});
}

void VornBackend::triggerControlEvent(Control &control, const QString &name, const Value &data)
{
    // An event leaves only when the control's on_<name> prop is exactly the bool true. For
    // "resize", on_resize must be true; a value of 1 does not count.
    const QByteArray key = "on_" + name.toUtf8();
    const Value *subscribed = control.properties().find(QByteArrayView(key));
    if (!subscribed || !subscribed->isBool() || !subscribed->toBool())
        return;
    VORN_DEBUG(control.type() + u'(' + QString::number(control.id()) + QStringLiteral(").on_") + name +
               u'(' + (secrets::obscures(control) ? secrets::masked(data) : data).toText() + u')');
    triggerControlEventById(control.id(), name, data);
}

void VornBackend::triggerControlEventById(qint64 id, const QString &name, const Value &data)
{
    // Unlike triggerControlEvent, this sends without checking the subscription.
    send(Message{MessageAction::controlEvent, ControlEventBody{id, name, data}.toMap()});
}

// ---- Page state reports ----------------------------------------------------------------------

void VornBackend::updatePageSize(QSizeF size, ControlPtr view)
{
    VORN_DEBUG(QStringLiteral("Page size updated: ") + sizeText(size));
    m_pageSize = size;
    if (!view)
        view = m_page;
    const ValueMap sizeMap{{"width", size.width()}, {"height", size.height()}};
    updateControl(view->id(), sizeMap);
    triggerControlEvent(*view, QStringLiteral("resize"), Value(sizeMap));

    QPointer<VornBackend> self(this);
    // The first size report starts a connect that onRouteUpdated deferred; every report ends by
    // notifying.
    auto finish = [self] {
        if (!self || self->m_disposed)
            return;
        if (!self->m_firstSizeKnown) {
            self->m_firstSizeKnown = true;
            if (self->m_connectPending) {
                self->m_connectPending = false;
                auto start = std::move(self->m_pendingStart);
                self->m_pendingStart = nullptr;
                if (start)
                    QTimer::singleShot(0, self.data(), std::move(start));
            }
        }
        self->notifyListeners();
    };
    // Without a window manager, finish runs synchronously.
    if (!m_options.windowManager) {
        finish();
        return;
    }
    m_options.windowManager->getWindowState(
        [self, finish](std::optional<WindowState> state, const QString &error) {
            if (!self || self->m_disposed)
                return;
            if (state) {
                const ValueMap stateMap = state->toMap();
                VORN_DEBUG(QStringLiteral("Window state updated: ") + Value(stateMap).toText());
                if (const ControlPtr win = self->window()) {
                    self->updateControl(win->id(), stateMap);
                    self->triggerControlEvent(*win, QStringLiteral("event"),
                                              Value(ValueMap{{"type", "resized"}}));
                }
            } else {
                // The size report itself stands; a window that cannot be read must not keep
                // the session from connecting.
                VORN_DEBUG(QStringLiteral("Error reading the window state: ") + error);
            }
            finish();
        });
}

void VornBackend::updateMedia(const PageMediaData &media, ControlPtr view)
{
    const ValueMap mediaMap = media.toMap();
    VORN_DEBUG(QStringLiteral("Page media updated: ") + Value(mediaMap).toText());
    m_media = media;
    if (!view)
        view = m_page;
    updateControl(view->id(), ValueMap{{"media", mediaMap}});
    triggerControlEvent(*view, QStringLiteral("media_change"), Value(mediaMap));
    notifyListeners();
}

void VornBackend::updateBrightness(PlatformBrightness brightness)
{
    const QString name = brightnessName(brightness);
    VORN_DEBUG(QStringLiteral("Platform brightness updated: ") + name);
    m_brightness = brightness;
    updateControl(m_page->id(), ValueMap{{"platform_brightness", name}});
    triggerControlEventById(m_page->id(), QStringLiteral("platform_brightness_change"), Value(name));
    notifyListeners();
}

void VornBackend::onRouteUpdated(const QString &route)
{
    VORN_DEBUG(QStringLiteral("Route changed: ") + route);
    // Only the app's first route is treated this way: no route yet, still loading, nothing pending
    // and no channel. Any other route goes out as a route_change event.
    if (m_route.isEmpty() && m_loading && !m_connectPending && !m_channel) {
        // The app's first route: connect once the first size is known.
        QPointer<VornBackend> self(this);
        auto start = [self] {
            if (!self || self->m_disposed)
                return;
            // The latest route: another one may have come while waiting for the first size.
            const QString route = self->m_route;
            VORN_DEBUG(QStringLiteral("Registering web client with route: ") + route);
            self->m_page->update(ValueMap{{"route", route}, {"platform", buildTargetPlatform()}}, false);
            self->connectToBackend();
        };
        if (m_firstSizeKnown) {
            QTimer::singleShot(0, this, start);
        } else {
            m_connectPending = true;
            m_pendingStart = start;
        }
    } else {
        VORN_DEBUG(QStringLiteral("New page route: ") + route);
        sendRouteChangeEvent(route);
    }
    m_route = route;
    notifyListeners();
}

void VornBackend::sendRouteChangeEvent(const QString &route)
{
    updateControl(m_page->id(), ValueMap{{"route", route}}, true);
    triggerControlEventById(m_page->id(), QStringLiteral("route_change"),
                            Value(ValueMap{{"route", route}}));
}

void VornBackend::onWindowEvent(const QString &name, const WindowState &state)
{
    const ValueMap stateMap = state.toMap();
    VORN_DEBUG(QStringLiteral("Window event - ") + name + QStringLiteral(": ") + Value(stateMap).toText());
    const ControlPtr win = window();
    if (!win)
        return;
    updateControl(win->id(), stateMap);
    triggerControlEvent(*win, QStringLiteral("event"), Value(ValueMap{{"type", name}}));
    notifyListeners();
}

// ---- Reconnecting ----------------------------------------------------------------------------

void VornBackend::onDisconnect(quint64 channelGeneration)
{
    if (m_disposed || channelGeneration != m_channelGeneration)
        return;
    const qint64 now = m_options.clockMs();
    // The first disconnect of a streak marks when it began; the timeout counts from there.
    if (m_reconnectDelayMs == 0)
        m_reconnectStartMs = now;

    // A local socket keeps a constant delay; every other address doubles it from its base.
    const bool uds = isUdsPath(m_options.pageUrl);
    int delay;
    // Example: a non-local address starting at 500 retries after 500, 1000, 2000 ms and so on. A
    // local socket skips this branch and takes the base every time.
    if (m_reconnectDelayMs != 0 && !uds) {
        // No bound but the largest delay a timer takes.
        delay = int(std::min<qint64>(qint64(m_reconnectDelayMs) * 2, std::numeric_limits<int>::max()));
    } else if (m_options.reconnectIntervalMs) {
        delay = *m_options.reconnectIntervalMs;
    } else {
        // The channel knows its base once it resolved its peer; before that, judge by the
        // address alone.
        std::optional<int> base = m_channel ? m_channel->defaultReconnectIntervalMs() : std::nullopt;
        delay = base.value_or(uds ? 200 : 500);
    }

    // A delay of 0 or less would retry in a busy loop (and 0 reads as "not reconnecting yet",
    // so the timeout would never fire).
    delay = std::max(delay, kMinReconnectDelayMs);

    // Once the timeout is reached, no retry is scheduled and the error goes to the handler.
    // m_reconnectDelayMs stays nonzero, so the start time is not reset.
    if (m_options.reconnectTimeoutMs && now - m_reconnectStartMs >= *m_options.reconnectTimeoutMs) {
        if (m_options.errorsHandler)
            m_options.errorsHandler->setError(
                m_error.isEmpty()
                    ? QStringLiteral("Error connecting to a Vorn service in a timely manner.")
                    : m_error);
        return;
    }
    // A channel that ended the connection itself says why instead of the usual status.
    const QString reason = m_channel ? m_channel->disconnectReason() : QString();
    // A local socket with no reason shows an empty status instead of "Loading...".
    reconnect(!reason.isEmpty() ? reason : uds ? QString() : QStringLiteral("Loading..."), delay);
}

void VornBackend::setPageUrl(const QString &url)
{
    m_options.pageUrl = url;
    // The retry already scheduled belongs to the old channel's generation and lapses.
    if (!m_disposed && m_loading && m_reconnectDelayMs != 0) {
        m_reconnectDelayMs = 0;
        connectToBackend();
    }
}

void VornBackend::reconnect(const QString &status, int delayMs)
{
    // A nonzero delay is what onDisconnect and setPageUrl read as "reconnecting".
    m_reconnectDelayMs = delayMs;
    setLoadingState(true, status);
    notifyListeners();
    VORN_DEBUG(QStringLiteral("Reconnect in ") + QString::number(delayMs) + QStringLiteral(" milliseconds"));
    QPointer<VornBackend> self(this);
    const quint64 generation = m_channelGeneration;
    // The generation is captured at scheduling, so any connect in between makes this retry lapse.
    m_options.scheduler(delayMs, [self, generation] {
        if (self && !self->m_disposed && self->m_channelGeneration == generation)
            self->connectToBackend();
    });
}

void VornBackend::setLoadingState(bool loading, const QString &status)
{
    // The signal fires only on a real change of either field.
    if (loading == m_loading && status == m_error)
        return;
    m_loading = loading;
    m_error = status;
    emit loadingStateChanged();
}

// ---- End -------------------------------------------------------------------------------------

void VornBackend::holdNotificationsUntilIdle()
{
    if (m_holdingNotifications)
        return;
    m_holdingNotifications = true;
    Control::holdNotifications();
    // The queued call releases once, after the pending events. Patches in the same batch find
    // m_holdingNotifications already true and hold nothing more.
    QMetaObject::invokeMethod(this, [this] { releaseHeldNotifications(); }, Qt::QueuedConnection);
}

void VornBackend::releaseHeldNotifications()
{
    if (!m_holdingNotifications)
        return;
    m_holdingNotifications = false;
    Control::releaseNotifications();
}

void VornBackend::dispose()
{
    // Release comes before the disposed check, so held notifications are released even by a
    // repeated dispose.
    releaseHeldNotifications();
    if (m_disposed)
        return;
    VORN_DEBUG(QStringLiteral("Disposing Vorn backend."));
    m_disposed = true;
    m_pendingStart = nullptr;
    if (m_page)
        m_page->removeListener(m_pageListener);
    if (m_options.errorsHandler)
        m_options.errorsHandler->removeListener(m_errorsListener);
    closeChannel();
    // Queued messages are dropped and listeners cleared, so nothing fires after dispose.
    m_sendQueue.clear();
    m_listeners.clear();
}

int VornBackend::addListener(std::function<void()> listener)
{
    return m_listeners.add(std::move(listener));
}

void VornBackend::removeListener(int listenerId)
{
    m_listeners.remove(listenerId);
}

void VornBackend::notifyListeners()
{
    QPointer<VornBackend> self(this);
    emit changed();
    if (self) // a slot of changed() may have ended the session
        m_listeners.notify();
}

// ---- Assets and error texts ------------------------------------------------------------------

AssetSource VornBackend::getAssetSource(const QString &src) const
{
    // Order: remote URL, existing local file, path under assetsDir, absolute URL with an
    // authority, else resolved against the page URL. The bool is true only for local paths.
    if (src.startsWith(QLatin1String("http://")) || src.startsWith(QLatin1String("https://")))
        return {src, false};
    if (!src.isEmpty() && QFileInfo::exists(src))
        return {src, true};
    if (!m_options.assetsDir.isEmpty()) {
        const QChar sep = QDir::separator();
        QString dir = m_options.assetsDir;
        QString rel = src;
        dir.replace(u'/', sep).replace(u'\\', sep);
        rel.replace(u'/', sep).replace(u'\\', sep);
        if (rel.startsWith(sep))
            rel.remove(0, 1);
        if (!dir.endsWith(sep))
            dir += sep;
        // Example on a '/' system: assetsDir "/app/assets" with src "/img/a.png" →
        // "/app/assets/img/a.png".
        return {dir + rel, true};
    }
    const QUrl url(src);
    if (url.isValid() && !url.authority().isEmpty())
        return {src, false};
    return {getAssetUri(QUrl(m_options.pageUrl), src).toString(), false};
}

QString VornBackend::formatAppErrorMessage(const QString &message) const
{
    // An empty message gives an empty text, not the template.
    if (message.isEmpty())
        return {};
    QString text = m_options.appErrorMessage.value_or(
        QStringLiteral("The application encountered an error: {message}\n\n{details}"));
    const QStringList lines = message.split(u'\n');
    // Example: "Boom\nl2\nl3" gives "…error: Boom\n\nl2\nl3". A single line "Boom" drops {details}
    // and the newlines before it, leaving "…error: Boom".
    text.replace(QLatin1String("{message}"), lines.first());
    if (lines.size() >= 2) {
        text.replace(QLatin1String("{details}"), lines.mid(1).join(u'\n'));
    } else {
        static const QRegularExpression details(QStringLiteral("(\\r?\\n)*\\{details\\}"));
        text.remove(details);
    }
    qsizetype end = text.size();
    // Trailing whitespace is cut, which also covers a custom template that ends in blanks.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Tried in order: bytes; a list made only of ints; any other non-string, which is an error; an
// empty string, which gives an empty result; URL-like text; then base64.
ResolvedAssetSource ResolvedAssetSource::from(const Value &value)
{
    ResolvedAssetSource out;
    if (value.isBytes()) {
        out.bytes = value.bytes();
        return out;
    }
    if (value.isList()) {
        QByteArray bytes;
        bool allInts = true;
        for (const Value &e : value.list()) {
            if (!e.isInt()) {
                allInts = false;
                break;
            }
            // char() keeps only the low byte, so 300 becomes 44.
            bytes.append(char(e.toInt()));
        }
        if (allInts) {
            out.bytes = bytes;
            return out;
        }
    }
    if (!value.isString()) {
        out.error = value.typeName() + QStringLiteral(" is not a supported source type.");
        return out;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return out;
    // Any dot makes the text a URI, e.g. "logo.png". The base64 alphabet has no dot, so such text
    // could not decode anyway.
    if (isUrl(text) || text.contains(u'.')) {
        out.uri = text;
        return out;
    }
    QString data = text;
    if (data.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = data.indexOf(u',');
        // A "data:" text without a comma leaves nothing to decode, so it ends as a URI.
        data = comma >= 0 ? data.mid(comma + 1) : QString();
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Both a clean decode and a length that is a multiple of 4 are required; otherwise the whole
    // trimmed text becomes the URI. Example: "abc" has length 3 and becomes uri "abc".
    if (decoded && (data.size() % 4) == 0)
        out.bytes = *decoded;
    else
        out.uri = text;
    return out;
}

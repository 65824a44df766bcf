#pragma once

// The session: one per connected app. It owns the page control (id 1) with its window child
// (id 2), the index of live controls, the channel to the backend and the queue of messages that
// wait for registration. It connects and registers, dispatches received messages to the tree,
// reconnects after a disconnect, answers method calls, and reports control events, local property
// changes and the page's size, media, brightness, route and window events.
//
// Life: created by the root view; connects on the first route once the first page size is known
// (onRouteUpdated + updatePageSize); dispose() (or destruction) stops everything.
// Everything runs on the UI thread; nothing here blocks. No exception leaves the session's slots:
// a bad message or a failing patch becomes a diagnostic line.
//
// Observing: the changed() signal (and addListener) fire on every change of the loading flag,
// status text, platform, page size, media, brightness or route; loadingStateChanged() only
// when the loading flag or the status text changed (what the loading page shows).

#include "session/app_errors_handler.h"
#include "models/control.h"
#include "models/listener_list.h"
#include "session/window_manager.h"
#include "protocol/message.h"
#include "transport/vorn_backend_channel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VornBackend;
class VornExtension;
class WeakValueMap;

// Where an asset lives: a local file path, or an address to fetch.
struct AssetSource {
    QString path;
    bool isFile = false;
    bool operator==(const AssetSource &) const = default;
};

// An image-like source decoded from a property value: bytes, an address, or an error.
struct ResolvedAssetSource {
    std::optional<QByteArray> bytes;
    std::optional<QString> uri;
    std::optional<QString> error;
    bool hasBytes() const { return bytes && !bytes->isEmpty(); }
    bool hasUri() const { return uri && !uri->isEmpty(); }
    // Bytes (or a list of integers) give bytes; a text is an address when it looks like one
    // ("http(s)://", "www." or any "."), else Base64 data (an optional "data:...," header is
    // dropped), else the text as an address. Other types give the error
    // "<type> is not a supported source type.".
    static ResolvedAssetSource from(const Value &value);
};

// Where a session id would be kept between runs. This platform keeps none.
struct SessionStore {
    static Value getSessionId() { return {}; }
    static void setSessionId(const Value &sessionId);
};

enum class PlatformBrightness { light, dark };

// The shortest delay between two connection attempts.
inline constexpr int kMinReconnectDelayMs = 50;

struct VornBackendOptions {
    // "tcp://host:port", a local socket path, "http(s)://..." or "mock".
    QString pageUrl;
    QString assetsDir;
    std::optional<bool> showAppStartupScreen;
    std::optional<QString> appStartupScreenMessage;
    // Template for fatal error texts, with "{message}" and "{details}".
    std::optional<QString> appErrorMessage;
    // Id of the embedding control in the parent session (an embedded app); nullopt for the root.
    std::optional<qint64> controlId;
    std::shared_ptr<VornAppErrorsHandler> errorsHandler;
    // Reconnect delays below kMinReconnectDelayMs are raised to it.
    std::optional<int> reconnectIntervalMs;
    std::optional<int> reconnectTimeoutMs;
    // Looked up in order; the root view appends the core extension last.
    QList<std::shared_ptr<VornExtension>> extensions;
    std::optional<ValueMap> args;
    std::optional<bool> forceScriptHost;
    QPointer<VornBackend> parentSession;

    // Environment; null members take the real thing. Tests pass fakes.
    std::shared_ptr<WindowManager> windowManager;
    std::function<qint64()> clockMs;   // wall-clock milliseconds
    DelayScheduler scheduler;          // reconnect delays
    // Builds the channel for an address (default: createBackendChannel).
    std::function<std::unique_ptr<VornBackendChannel>(const QString &address, bool forceScriptHost,
                                                      ChannelMessageHandler, ChannelDisconnectHandler)>
        channelFactory;
};

class VornBackend : public QObject, public ControlHost {
    Q_OBJECT
public:
    explicit VornBackend(VornBackendOptions options, QObject *parent = nullptr);
    ~VornBackend() override;

    // The session a control belongs to (null when it has none or it is gone).
    static VornBackend *of(const Control &control) { return control.backend(); }

    // ---- State ------------------------------------------------------------------------------
    const ControlPtr &page() const { return m_page; }
    ControlPtr window() const; // the page's "window" child, or null
    const QList<std::shared_ptr<VornExtension>> &extensions() const { return m_options.extensions; }
    const QString &pageUrl() const { return m_options.pageUrl; }
    // Changes the address of the next connection (the packaged client learns it late). A
    // session waiting to retry an address that failed tries the new one at once.
    void setPageUrl(const QString &url);
    const QString &assetsDir() const { return m_options.assetsDir; }
    const VornBackendOptions &options() const { return m_options; }
    // "android", "fuchsia", "ios", "linux", "macos" or "windows"; follows the page's "platform".
    const QString &platform() const { return m_platform; }
    QSizeF pageSize() const { return m_pageSize; }
    const ValueMap &sizeBreakpoints() const { return m_sizeBreakpoints; }
    const PageMediaData &media() const { return m_media; }
    PlatformBrightness platformBrightness() const { return m_brightness; }
    const QString &route() const { return m_route; }
    bool isLoading() const { return m_loading; }
    const QString &error() const { return m_error; } // the status text
    bool showAppStartupScreen() const { return m_options.showAppStartupScreen.value_or(false); }
    std::optional<QString> appStartupScreenMessage() const { return m_options.appStartupScreenMessage; }
    bool firstSizeKnown() const { return m_firstSizeKnown; }
    bool isDisposed() const { return m_disposed; }
    int reconnectDelayMs() const { return m_reconnectDelayMs; }
    qsizetype sendQueueSize() const { return m_sendQueue.size(); }
    // View keys of controls that carry a scroll key (filled by the views).
    QHash<QString, QPointer<QObject>> &globalKeys() { return m_globalKeys; }

    // ---- Helpers ----------------------------------------------------------------------------
    AssetSource getAssetSource(const QString &src) const;
    QString formatAppErrorMessage(const QString &message) const;

    // ---- Reports from the views -------------------------------------------------------------
    // Merges props into the id's live control (notifying when asked) and, when python is true,
    // tells the backend. An unknown id changes and sends nothing.
    void updateControl(qint64 id, const ValueMap &props, bool notify = false, bool python = true) override;
    // Sent only if the control's "on_<name>" is exactly true.
    void triggerControlEvent(Control &control, const QString &name, const Value &data = {}) override;
    void triggerControlEventById(qint64 id, const QString &name, const Value &data = {}) override;
    VornBackend *backend() override { return this; }

    void updatePageSize(QSizeF size, ControlPtr view = {});
    void updateMedia(const PageMediaData &media, ControlPtr view = {});
    void updateBrightness(PlatformBrightness brightness);
    void onRouteUpdated(const QString &route);
    void onWindowEvent(const QString &name, const WindowState &state);

    // Connects now (normally started by the first route); a second call replaces the channel.
    // Named so that it does not hide QObject::connect.
    void connectToBackend();
    void dispose();

    // Listener form of changed(), for views that are not QObjects. Returns an id for removal.
    int addListener(std::function<void()> listener);
    void removeListener(int listenerId);

signals:
    void changed();
    void loadingStateChanged();

private:
    void onPageUpdated();
    void registerClient();
    void onClientRegistered(const RegisterClientResponseBody &body);
    void onMessage(const Message &message);
    // Holds control notifications until the event loop is idle again (the patches of one read);
    // releaseHeldNotifications() ends the hold at once.
    void holdNotificationsUntilIdle();
    void releaseHeldNotifications();
    void onInvokeMethod(const InvokeMethodRequestBody &request);
    void onDisconnect(quint64 channelGeneration);
    void reconnect(const QString &status, int delayMs);
    void send(const Message &message, bool unbuffered = false);
    void sendRouteChangeEvent(const QString &route);
    void setLoadingState(bool loading, const QString &status);
    void notifyListeners();
    void onErrorsHandlerChanged();
    void closeChannel();

    VornBackendOptions m_options;
    ControlPtr m_page;
    int m_pageListener = 0;
    QHash<QString, QPointer<QObject>> m_globalKeys;
    std::unique_ptr<VornBackendChannel, void (*)(VornBackendChannel *)> m_channel;
    quint64 m_channelGeneration = 0;
    QList<Message> m_sendQueue;
    QString m_route;
    bool m_loading = true;
    bool m_firstSizeKnown = false;
    bool m_connectPending = false; // first route seen, waiting for the first size
    std::function<void()> m_pendingStart;
    QString m_error;
    QSizeF m_pageSize{0, 0};
    ValueMap m_sizeBreakpoints;
    PlatformBrightness m_brightness = PlatformBrightness::light;
    PageMediaData m_media;
    QString m_platform;
    int m_reconnectDelayMs = 0;
    qint64 m_reconnectStartMs = 0;
    bool m_disposed = false;
    bool m_holdingNotifications = false; // see holdNotificationsUntilIdle()
    int m_errorsListener = 0;
    ListenerList m_listeners;
};

// The platform this build reports: "linux".
QString buildTargetPlatform();
// Maps a page's "platform" text to a known platform name, else the build's.
QString targetPlatformFromText(const QString &text);

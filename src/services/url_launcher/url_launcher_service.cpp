// Opening web addresses through the shared opener (props/launch_url.h). The desktop has no
// in-app web view: every mode hands the address to the system's handler for its scheme.

#include "extensions/control_families.h"
#include "models/errors.h"
#include "props/launch_url.h"
#include "services/service_support.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// Mode names compare without case; an unknown or missing mode is PlatformDefault.
LaunchMode launchMode(const Value &value)
{
    const QString mode = value.toString().toLower();
    if (mode == "inappwebview"_L1)
        return LaunchMode::InAppWebView;
    if (mode == "inappbrowserview"_L1)
        return LaunchMode::InAppBrowserView;
    if (mode == "externalapplication"_L1)
        return LaunchMode::ExternalApplication;
    if (mode == "externalnonbrowserapplication"_L1)
        return LaunchMode::ExternalNonBrowserApplication;
    return LaunchMode::PlatformDefault;
}

// Anything but a bool, nil included, gives the default.
bool boolOr(const Value &v, bool def) { return v.isBool() ? v.toBool() : def; }

// Fails with TypeError when parseUrl yields no address.
Url requiredUrl(const Value &args)
{
    std::optional<Url> url = parseUrl(services::required(args, "url"));
    if (!url)
        throw TypeError(u"The url must be a text or a map with \"url\""_s);
    return *url;
}

class UrlLauncherService : public MethodService {
public:
    explicit UrlLauncherService(ControlPtr c)
        : MethodService(std::move(c), u"UrlLauncher"_s, u"UrlLauncherService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        if (name == "launch_url"_L1) {
            const Url url = requiredUrl(args);
            BrowserConfiguration browser;
            // Missing configuration maps read as defaults: no title, JavaScript and DOM storage
            // on.
            browser.showTitle = boolOr(args["browser_configuration"]["show_title"], false);
            WebViewConfiguration webView;
            const Value web = args["web_view_configuration"];
            webView.enableJavaScript = boolOr(web["enable_javascript"], true);
            webView.enableDomStorage = boolOr(web["enable_dom_storage"], true);
            // Header keys and values of other types are sent in their text form.
            for (const auto &[key, value] : web["headers"].map())
                webView.headers.insert(key.isString() ? key.toString() : key.toText(),
                                       value.isString() ? value.toString() : value.toText());
            const Value windowName = args["web_only_window_name"];
            // A window name is passed only when it is a text.
            openWebBrowser(url, launchMode(args["mode"]), browser, webView,
                           windowName.isString() ? std::optional<QString>(windowName.toString()) : std::nullopt);
            reply({}, std::nullopt);
        } else if (name == "can_launch_url"_L1) {
            const Url url = requiredUrl(args);
            QUrl address;
            try {
                // Runs the same checks launch_url would, without launching.
                address = urlLaunchRequest(url).url;
            } catch (const FormatError &) {
                reply(false, std::nullopt); // launch_url would refuse it: a malformed address or a scheme not allowed
                return true;
            }
            // Replies later, from canLaunch, for schemes that need a lookup.
            canLaunch(address, reply);
        } else if (name == "close_in_app_web_view"_L1 || name == "open_window"_L1) {
            if (name == "open_window"_L1)
                services::required(args, "url");
            reply({}, std::nullopt); // no in-app web view, no browser host on the desktop
        } else if (name == "supports_launch_mode"_L1 || name == "supports_close_for_launch_mode"_L1) {
            const LaunchMode mode = launchMode(args["mode"]);
            // Only the two modes that reach the system handler are reported as supported; the
            // in-app modes are not.
            reply(mode == LaunchMode::PlatformDefault || mode == LaunchMode::ExternalApplication, std::nullopt);
        } else {
            return false;
        }
        return true;
    }

private:
    // Web and file addresses always have the desktop's opener; another scheme needs an
    // application registered for it ("x-scheme-handler/<scheme>"), asked without blocking.
    void canLaunch(const QUrl &url, const MethodReply &reply)
    {
        const QString scheme = url.scheme().toLower();
        // These schemes are answered true without asking.
        if (scheme == "http"_L1 || scheme == "https"_L1 || scheme == "file"_L1 || scheme == "mailto"_L1) {
            reply(true, std::nullopt);
            return;
        }
        const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
        // With no scheme, or no xdg-mime program on PATH, there is no way to ask, so the answer is
        // false.
        if (scheme.isEmpty() || xdgMime.isEmpty()) {
            reply(false, std::nullopt);
            return;
        }
        // The process is a child of guard(), and both connections use guard() as context, so no
        // reply follows once the service is gone.
        auto *process = new QProcess(guard());
        QObject::connect(process, &QProcess::finished, guard(), [process, reply](int code) {
            process->deleteLater();
            // A handler exists when xdg-mime exits with 0 and prints a non-empty desktop file
            // name.
            reply(code == 0 && !process->readAllStandardOutput().trimmed().isEmpty(), std::nullopt);
        });
        QObject::connect(process, &QProcess::errorOccurred, guard(), [process, reply](QProcess::ProcessError e) {
            // Only a failed start is answered here; other errors, such as a crash, still end in
            // finished, which replies.
            if (e == QProcess::FailedToStart) {
                process->deleteLater();
                reply(false, std::nullopt);
            }
        });
        // For a scheme "myapp" this runs: xdg-mime query default x-scheme-handler/myapp.
        process->start(xdgMime, {u"query"_s, u"default"_s, u"x-scheme-handler/"_s + scheme});
    }
};

} // namespace

VORN_SERVICE(url_launcher)
{
    table.add("UrlLauncher"_L1, [](const ControlPtr &c) { return std::make_unique<UrlLauncherService>(c); });
}

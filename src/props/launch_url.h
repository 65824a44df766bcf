#pragma once

// The "url" value of tappable controls and opening an address in the system browser.

#include "models/value.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Control;

struct Url {
    QString url;
    std::optional<QString> target; // a browser window name such as "_blank"
    bool operator==(const Url &) const = default;
};

enum class LaunchMode { PlatformDefault, InAppWebView, InAppBrowserView, ExternalApplication,
                        ExternalNonBrowserApplication };

struct BrowserConfiguration {
    bool showTitle = false;
};

struct WebViewConfiguration {
    bool enableJavaScript = true;
    bool enableDomStorage = true;
    QMap<QString, QString> headers;
};

// What is handed to the platform's address opener.
struct UrlLaunchRequest {
    QUrl url;
    LaunchMode mode = LaunchMode::PlatformDefault;
    BrowserConfiguration browser;
    WebViewConfiguration webView;
    std::optional<QString> target;
};

// A text gives that address with no target; a map gives "url" (must be a text) and "target"
// (text or null), raising TypeError otherwise. Anything else, null included, gives nothing.
std::optional<Url> parseUrl(const Value &value);
std::optional<Url> getUrl(const Control &control); // "url"

// The schemes an address may have to be opened: "http", "https", "mailto" and "tel", and the
// comma-separated names in the environment variable VORN_ALLOWED_URL_SCHEMES. Anything else
// ("file", "javascript", custom handlers) could run local programs or files on the backend's
// word, so it is refused unless the app allows it.
QStringList allowedUrlSchemes();
void setAllowedUrlSchemes(const QStringList &schemes);

// Builds the request: the target is the value's, else webOnlyWindowName; "_blank" turns the
// platform default into an external application. Raises FormatError for an address that does
// not parse or whose scheme is not allowed.
UrlLaunchRequest urlLaunchRequest(const Url &url, LaunchMode mode = LaunchMode::PlatformDefault,
                                  std::optional<BrowserConfiguration> browser = std::nullopt,
                                  std::optional<WebViewConfiguration> webView = std::nullopt,
                                  std::optional<QString> webOnlyWindowName = std::nullopt);

// Hands a request to the platform; returns whether something accepted it. The default opener
// is the desktop's (every mode opens the system browser or the registered application); tests
// replace it.
using UrlOpener = std::function<bool(const UrlLaunchRequest &)>;
void setUrlOpener(UrlOpener opener);

// Builds the request and hands it over; the opener's answer is not used. Raises FormatError for
// an address that does not parse, before anything is opened.
void openWebBrowser(const Url &url, LaunchMode mode = LaunchMode::PlatformDefault,
                    std::optional<BrowserConfiguration> browser = std::nullopt,
                    std::optional<WebViewConfiguration> webView = std::nullopt,
                    std::optional<QString> webOnlyWindowName = std::nullopt);

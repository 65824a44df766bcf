/*
 * Parses "url" values, builds launch requests that are checked against a list of allowed schemes,
 * and hands them to a replaceable opener. Two function-local statics hold process-wide state. One
 * is the current opener, which defaults to the desktop's URL handler. The other is the
 * allowed-scheme list, built on first use from four defaults plus an environment variable and
 * replaceable at run time. urlLaunchRequest does all validation, and openWebBrowser only adds the
 * opener call and a debug log.
 */
#include "props/launch_url.h"

#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/control_value.h"

#include <QDesktopServices>

namespace {

UrlOpener &opener()
{
    // Created on first call. setUrlOpener assigns through this reference, so every later
    // openWebBrowser uses the replacement.
    static UrlOpener current = [](const UrlLaunchRequest &request) { return QDesktopServices::openUrl(request.url); };
    return current;
}

QStringList &allowedSchemes()
{
    // The environment is read once, on first use, so later changes to the variable are not seen.
    // Names are trimmed and lowercased, and empty names and duplicates are skipped: " FTP,,https "
    // adds only "ftp".
    static QStringList schemes = [] {
        QStringList out{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("tel")};
        const QStringList extra =
            qEnvironmentVariable("VORN_ALLOWED_URL_SCHEMES").split(u',', Qt::SkipEmptyParts);
        for (const QString &scheme : extra) {
            const QString name = scheme.trimmed().toLower();
            if (!name.isEmpty() && !out.contains(name))
                out.append(name);
        }
        return out;
    }();
    return schemes;
}

} // namespace

// Returns a copy, so editing it does not change what is allowed.
QStringList allowedUrlSchemes() { return allowedSchemes(); }

// Replaces the whole list, the four defaults and the environment names included. The names are
// only trimmed and lowercased. An empty list makes every address refused.
void setAllowedUrlSchemes(const QStringList &schemes)
{
    QStringList out;
    for (const QString &scheme : schemes)
        out.append(scheme.trimmed().toLower());
    allowedSchemes() = out;
}

std::optional<Url> parseUrl(const Value &value)
{
    if (value.isString())
        return Url{value.toString(), std::nullopt};
    if (!value.isMap())
        return std::nullopt;
    // A map whose "url" is missing or not text raises TypeError instead of giving nothing.
    const Value address = value["url"];
    if (!address.isString())
        throw TypeError(QStringLiteral("The \"url\" of a url value must be a text, got %1").arg(address.typeName()));
    const Value target = value["target"];
    if (!target.isNil() && !target.isString())
        throw TypeError(QStringLiteral("The \"target\" of a url value must be a text, got %1").arg(target.typeName()));
    return Url{address.toString(), target.isNil() ? std::nullopt : std::optional<QString>(target.toString())};
}

std::optional<Url> getUrl(const Control &control) { return parseUrl(controlValue(control, "url")); }

UrlLaunchRequest urlLaunchRequest(const Url &url, LaunchMode mode, std::optional<BrowserConfiguration> browser,
                                  std::optional<WebViewConfiguration> webView, std::optional<QString> webOnlyWindowName)
{
    UrlLaunchRequest request;
    // The value's own target wins over the caller's window name.
    request.target = url.target ? url.target : webOnlyWindowName;
    // Only the platform default is redirected; an explicitly chosen mode is kept even with
    // "_blank".
    request.mode = (request.target == QStringLiteral("_blank") && mode == LaunchMode::PlatformDefault)
                       ? LaunchMode::ExternalApplication
                       : mode;
    request.url = QUrl(url.url, QUrl::StrictMode);
    // A blank or whitespace-only address is refused even when QUrl would accept it.
    if (!request.url.isValid() || url.url.trimmed().isEmpty())
        throw FormatError(QStringLiteral("Invalid web address \"%1\": %2").arg(url.url, request.url.errorString()));
    // Schemes are compared in lower case, matching how the list is stored. An address with no
    // scheme gives an empty scheme and gets its own message.
    const QString scheme = request.url.scheme().toLower();
    if (!allowedUrlSchemes().contains(scheme))
        throw FormatError(
            scheme.isEmpty()
                ? QStringLiteral("Refusing to open \"%1\": an address needs a scheme (%2)")
                      .arg(url.url, allowedUrlSchemes().join(QStringLiteral(", ")))
                : QStringLiteral("Refusing to open \"%1\": the scheme \"%2\" is not allowed (allowed: %3; an app adds "
                                 "schemes with VORN_ALLOWED_URL_SCHEMES)")
                      .arg(url.url, scheme, allowedUrlSchemes().join(QStringLiteral(", "))));
    // Missing configurations become the struct defaults: JavaScript and DOM storage on, no headers
    // and no title.
    request.browser = browser.value_or(BrowserConfiguration{});
    request.webView = webView.value_or(WebViewConfiguration{});
    return request;
}

void setUrlOpener(UrlOpener newOpener)
{
    // Passing an empty function restores the desktop opener instead of leaving nothing to call.
    opener() = newOpener ? std::move(newOpener)
                         : [](const UrlLaunchRequest &request) { return QDesktopServices::openUrl(request.url); };
}

void openWebBrowser(const Url &url, LaunchMode mode, std::optional<BrowserConfiguration> browser,
                    std::optional<WebViewConfiguration> webView, std::optional<QString> webOnlyWindowName)
{
    // Any FormatError propagates from here, so the opener is never called for a refused address.
    const UrlLaunchRequest request = urlLaunchRequest(url, mode, browser, webView, webOnlyWindowName);
    const bool accepted = opener()(request);
    VORN_DEBUG(QStringLiteral("openWebBrowser %1: %2").arg(request.url.toString(), accepted ? "opened" : "not opened"));
}

/*
 * Turns a page control's properties into settings applied outside its views: the design, theme
 * mode and platform brightness its views read, the locale that becomes the process default, custom
 * fonts added to the font database, and lifecycle events sent back to the page. For the locale,
 * parseLocale reads each locale map, parseLocaleConfiguration gathers them and applyLocale picks
 * one against the system's languages. Fonts share one process-wide set of family-and-source keys
 * and one network manager, so a source is read once however many sessions ask for it. The Linux
 * device record comes from the kernel, /proc, os-release files and the environment.
 */
#include "controls/page/page_support.h"

#include "models/diagnostics.h"
#include "props/enums.h"
#include "session/vorn_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSysInfo>
#include <QThread>

#include <sys/utsname.h>

// ---- Page context -------------------------------------------------------------------------------

PageContext pageContext(const Control &page, VornBackend *backend)
{
    // Starts as the Material design with no theme mode and a light platform; Cupertino needs both
    // an adaptive page and an iOS or macOS platform, so an adaptive page on any other platform
    // stays Material.
    PageContext ctx;
    const TargetPlatform platform = parseTargetPlatform(page.get("platform"));
    if (page.adaptive().value_or(false) && (platform == TargetPlatform::IOS || platform == TargetPlatform::MacOS))
        ctx.design = PageDesign::Cupertino;
    ctx.themeMode = parseThemeMode(page.get("theme_mode"));
    // Without a backend the platform counts as light.
    ctx.darkPlatform = backend && backend->platformBrightness() == PlatformBrightness::dark;
    return ctx;
}

ControlPtr enclosingPage(const ControlPtr &control)
{
    // Walks up parent links until it finds a control of type Page; running past the root yields
    // null.
    ControlPtr c = control;
    while (c && c->type() != QLatin1String("Page"))
        c = c->parent();
    return c;
}

// ---- Locale -------------------------------------------------------------------------------------

std::optional<QLocale> parseLocale(const Value &value)
{
    // Any value that is not a map, nil included, gives no locale.
    if (!value.isMap())
        return std::nullopt;
    const ValueMap &m = value.map();
    // Reads a key as trimmed text; a missing or non-string key reads as empty, so it adds nothing
    // to the name.
    auto text = [&](const char *key) { return m.value(key).isString() ? m.value(key).toString().trimmed() : QString(); };
    QString name = text("language_code");
    if (name.isEmpty())
        name = QStringLiteral("und");
    // Builds the name in language_script_country order, e.g. language zh, script Hant and country
    // TW give "zh_Hant_TW", and language pt with country BR gives "pt_BR".
    if (const QString script = text("script_code"); !script.isEmpty())
        name += QLatin1Char('_') + script;
    if (const QString country = text("country_code"); !country.isEmpty())
        name += QLatin1Char('_') + country;
    const QLocale locale(name);
    // QLocale falls back to "C" for a language it does not know: such a locale is not supported.
    if (locale.language() == QLocale::C && name != QLatin1String("C"))
        return std::nullopt;
    return locale;
}

LocaleConfiguration parseLocaleConfiguration(const Value &value)
{
    LocaleConfiguration config;
    // Unusable entries in supported_locales are dropped one by one rather than failing the whole
    // list; a non-list value leaves the list empty.
    if (value.isMap()) {
        const Value supported = value.map().value("supported_locales");
        if (supported.isList()) {
            for (const Value &entry : supported.list())
                if (const auto locale = parseLocale(entry))
                    config.supported.append(*locale);
        }
        config.current = parseLocale(value.map().value("current_locale"));
    }
    // Keeps the list non-empty, which applyLocale relies on when it takes the first entry.
    if (config.supported.isEmpty())
        config.supported.append(QLocale(QLocale::English, QLocale::UnitedStates));
    return config;
}

QLocale applyLocale(const Value &configuration)
{
    const LocaleConfiguration config = parseLocaleConfiguration(configuration);
    // The first supported locale is the answer when there is no current locale and no system
    // language matches.
    QLocale chosen = config.supported.first();
    if (config.current) {
        chosen = *config.current;
    } else {
        bool found = false;
        // System languages are tried in preference order and, for each, the supported locales in
        // their order; the first pair that matches wins. E.g. system languages fr-CA then en-US
        // against supported en_US and fr_FR: fr-CA matches neither (Canada is not France), en-US
        // matches en_US, so en_US is chosen.
        for (const QString &preferred : QLocale::system().uiLanguages()) {
            const QLocale want(preferred);
            for (const QLocale &l : config.supported) {
                // A supported locale without a territory matches any territory of the same
                // language.
                if (l.language() == want.language() && (l.territory() == want.territory() || l.territory() == QLocale::AnyTerritory)) {
                    chosen = l;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    // The process default is replaced only when it differs from the chosen locale.
    if (QLocale() != chosen)
        QLocale::setDefault(chosen);
    return chosen;
}

// ---- Fonts --------------------------------------------------------------------------------------

namespace {

// Family + source -> done; entries outlive sessions, so a source is fetched once per process.
QSet<QString> &fontLoaders()
{
    // Function-local static, made on first use and kept for the life of the process.
    static QSet<QString> loaders;
    return loaders;
}

void registerFont(const QString &family, const QByteArray &bytes)
{
    // A negative id means the data was rejected; the family list is then empty and the same error
    // is thrown.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw std::runtime_error("not a font file the system can read");
    // When the file names its family differently, the page's family name becomes a substitute for
    // the file's first family, so text styles that use the page's name find it.
    if (!families.contains(family))
        QFont::insertSubstitution(family, families.first()); // the page's name for it
    VORN_DEBUG(QStringLiteral("Font loaded: ") + family + QStringLiteral(" (") + families.first() + QLatin1Char(')'));
}

void fontFailed(const QString &family, const QString &error)
{
    // Failures reach only the diagnostic log; nothing is sent to the page.
    VORN_DEBUG(QStringLiteral("Error loading font ") + family + QStringLiteral(": ") + error);
}

} // namespace

void loadFonts(const Control &page, VornBackend *backend)
{
    const Value fonts = page.get("fonts");
    if (!fonts.isMap())
        return;
    // Each entry maps a family name to a source; an empty family or source, or a family-and-source
    // pair seen before in this process, is skipped.
    for (const auto &[key, value] : fonts.map()) {
        const QString family = key.toString();
        const QString source = value.toString();
        if (family.isEmpty() || source.isEmpty() || fontLoaders().contains(family + source))
            continue;
        // Because the key is marked before loading, a failed load is not retried by later calls
        // for the same pair.
        fontLoaders().insert(family + source); // before any byte is read: one load per source
        // Without a backend the source is used as a path when such a file exists, otherwise as a
        // network address.
        const AssetSource asset = backend ? backend->getAssetSource(source) : AssetSource{source, QFileInfo::exists(source)};
        try {
            // Local files load synchronously and the loop moves on; anything else is fetched over
            // the network.
            if (asset.isFile) {
                QFile file(asset.path);
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error(file.errorString().toStdString());
                registerFont(family, file.readAll());
                continue;
            }
            // One network manager for the process, parented to the application object so it is
            // destroyed along with it.
            static QNetworkAccessManager *network = new QNetworkAccessManager(QCoreApplication::instance());
            QNetworkReply *reply = network->get(QNetworkRequest(QUrl(asset.path)));
            const QString address = asset.path;
            // The reply is the connection's context, so the handler goes with it, and deleteLater
            // frees the reply once the handler returns. Only HTTP status 200 is accepted; errors
            // inside the handler are logged here because the outer try has already ended.
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, family, address] {
                reply->deleteLater();
                try {
                    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                        throw std::runtime_error(("Failed to load font " + address).toStdString());
                    registerFont(family, reply->readAll());
                } catch (const std::exception &e) {
                    fontFailed(family, QString::fromUtf8(e.what()));
                }
            });
        } catch (const std::exception &e) {
            // Catches a file that cannot be opened or read as a font, and errors from starting the
            // request.
            fontFailed(family, QString::fromUtf8(e.what()));
        }
    }
}

// ---- Lifecycle ----------------------------------------------------------------------------------

QObject *watchLifecycle(QQuickItem *pageItem, ControlPtr page)
{
    // The owner has no parent: the caller must delete it, which disconnects every handler below.
    auto *owner = new QObject;
    // A weak reference lets the page control be destroyed while the connections live on; events
    // are then dropped.
    std::weak_ptr<Control> weak = page;
    auto send = [weak](const char *state) {
        if (const ControlPtr p = weak.lock())
            p->triggerEventWithoutSubscribers(QStringLiteral("app_lifecycle_state_change"),
                                              ValueMap{{"state", state}});
    };
    // Maps application states to event names: active to resume, inactive to inactive, hidden to
    // hide, suspended to pause.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, owner, [send](Qt::ApplicationState s) {
        switch (s) {
        case Qt::ApplicationActive: send("resume"); break;
        case Qt::ApplicationInactive: send("inactive"); break;
        case Qt::ApplicationHidden: send("hide"); break;
        case Qt::ApplicationSuspended: send("pause"); break;
        }
    });
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, owner, [send] { send("detach"); });
    // Connects to a window's visibility; a null window, as when the item leaves its window, is
    // ignored.
    auto watchWindow = [owner, send](QQuickWindow *window) {
        if (!window)
            return;
        QObject::connect(window, &QWindow::visibleChanged, owner, [send](bool visible) { send(visible ? "show" : "hide"); });
    };
    QObject::connect(pageItem, &QQuickItem::windowChanged, owner, watchWindow);
    // Covers the window the item already has, since windowChanged reports only later changes.
    watchWindow(pageItem->window());
    return owner;
}

// ---- Device information -------------------------------------------------------------------------

namespace {

// KEY=value lines of /etc/os-release (quotes removed).
QHash<QString, QString> osRelease()
{
    // Falls back to /usr/lib/os-release when /etc/os-release cannot be opened; with neither, the
    // map is empty.
    QHash<QString, QString> out;
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        file.setFileName(QStringLiteral("/usr/lib/os-release"));
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Skips comments and lines whose '=' is missing or first; e.g. NAME="Debian GNU/Linux"
        // stores NAME with the value Debian GNU/Linux, quotes removed.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        out.insert(line.left(eq), value);
    }
    return out;
}

// Empty text becomes nil, so missing information reads as nil rather than as an empty string.
Value textOrNil(const QString &text) { return text.isEmpty() ? Value() : Value(text); }

Value memoryMegabytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // E.g. "MemTotal:       16318420 kB" simplifies and splits into MemTotal:, 16318420 and kB,
    // and 16318420 / 1024 gives 15935 whole megabytes, rounded down. An unreadable file or a
    // missing line gives nil.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts[1].toLongLong() / 1024; // kB
        }
    }
    return {};
}

// The installation's date: when the installer left its log, else when the machine id was made.
Value installDate()
{
    // Paths are tried in order; the first that exists with a usable time wins.
    for (const char *path : {"/var/log/installer", "/etc/machine-id"}) {
        const QFileInfo info(QString::fromLatin1(path));
        // The birth time is invalid where the file system does not record it, so the last
        // modification time stands in.
        QDateTime when = info.birthTime();
        if (!when.isValid())
            when = info.lastModified();
        if (info.exists() && when.isValid())
            return when.toUTC();
    }
    return {};
}

} // namespace

Value linuxDeviceInfo()
{
    struct utsname uts = {};
    // Without uname the release comes from QSysInfo and build_lab is nil.
    const bool haveUname = uname(&uts) == 0;
    // "6.1.0-18-amd64": major 6, minor 1, build 0.
    const QString release = haveUname ? QString::fromLatin1(uts.release) : QSysInfo::kernelVersion();
    const QStringList numbers = release.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    // A missing or non-numeric part gives nil, e.g. release "5.15" has no build number.
    auto number = [&](int i) -> Value {
        bool ok = false;
        const int n = numbers.value(i).toInt(&ok);
        return ok ? Value(n) : Value();
    };
    const QHash<QString, QString> os = osRelease();
    // USER first, then LOGNAME; with neither set, user_name is nil.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");

    // Keys are appended in order, so the record always has the same key order.
    ValueMap info;
    info.append("computer_name", textOrNil(QHostInfo::localHostName()));
    info.append("number_of_cores", QThread::idealThreadCount());
    info.append("system_memory", memoryMegabytes());
    info.append("user_name", textOrNil(user));
    info.append("major_version", number(0));
    info.append("minor_version", number(1));
    info.append("build_number", number(2));
    // Records of the other desktop's service packs and product suites: nothing like them here.
    for (const char *key : {"platform_id", "csd_version", "service_pack_major", "service_pack_minor", "suit_mask",
                            "product_type", "reserved"})
        info.append(key, Value());
    info.append("build_lab", textOrNil(haveUname ? QString::fromLatin1(uts.version) : QString()));
    info.append("build_lab_ex", textOrNil(release));
    info.append("display_version", textOrNil(os.value(QStringLiteral("VERSION"))));
    info.append("edition_id", textOrNil(os.value(QStringLiteral("ID"))));
    info.append("install_date", installDate());
    info.append("product_id", textOrNil(os.value(QStringLiteral("VERSION_CODENAME"))));
    // QSysInfo's product name is used only when PRETTY_NAME is absent; an empty PRETTY_NAME gives
    // nil.
    info.append("product_name", textOrNil(os.value(QStringLiteral("PRETTY_NAME"), QSysInfo::prettyProductName())));
    info.append("registered_owner", Value());
    info.append("release_id", textOrNil(os.value(QStringLiteral("VERSION_ID"))));
    info.append("device_id", textOrNil(QString::fromLatin1(QSysInfo::machineUniqueId())));
    return info;
}

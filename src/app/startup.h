#pragma once

// Start-up of the client: command line, packaged archive, storage folders, environment for the
// Python program, the free port and the page address.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorn::app {

// Settings fixed when an application is packaged.
struct BuildSettings {
    bool showAppBootScreen = false;
    bool showAppStartupScreen = false;
    bool hideWindowOnStart = false;
    QList<QPair<QString, QString>> environmentVariables;
};

// Booleans are stored as text in the package: "true" (any case) is true, anything else false.
bool parseSettingBool(const QString &text);

// Removes the first "--debug" from the arguments; true when there was one.
bool takeDebugFlag(QStringList &arguments);

// Removes the first "--route <route or address>" (or "--route=...") from the arguments and
// returns its value: the page's first route (a desktop entry passes a link it opens this way).
std::optional<QString> takeRouteArgument(QStringList &arguments);

// Where the packaged archive and its hash live: the "app" folder beside the executable.
QString defaultAssetsRoot();

// The name a packaged app goes by: the first line of <assetsRoot>/app.name (written when the app
// is packed), else the executable's name; characters other than ASCII letters, digits, ".", "_"
// and "-" become "_", leading dots are dropped, and an empty result is "app".
QString packagedAppName(const QString &assetsRoot);

// The folder the archive of the app named appName is unpacked into: "apps/<appName>" below the
// application support directory, so that two packaged apps never share one.
QString defaultExtractDirectory(const QString &appName);

struct ExtractResult {
    QString directory;
    bool reused = false; // true when the stored hash matched and nothing was unpacked
};

// Called now and then while unpacking: bytes written so far, bytes the archive declares.
using UnpackProgress = std::function<void(qint64 done, qint64 total)>;

// Bounds of what an archive may unpack to: 2 GiB in all, and no entry beyond 1 MiB that
// unpacks to more than 200 times its packed size (a compression bomb; code and data compress
// a few times, rarely more than 20).
inline constexpr qint64 kMaxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;
inline constexpr qint64 kMaxCompressionRatio = 200;
inline constexpr qint64 kRatioCheckedFrom = 1024 * 1024;

// True when targetDir/.hash holds the (non-empty) content of <assetsRoot>/app.zip.hash: the
// archive is unpacked there already.
bool archiveIsUnpacked(const QString &assetsRoot, const QString &targetDir);

// Unpacks <assetsRoot>/app.zip into targetDir unless targetDir/.hash already holds the
// (non-empty) content of <assetsRoot>/app.zip.hash. Throws VornError when unpacking fails; the
// target directory is then removed.
ExtractResult extractAssetZip(const QString &assetsRoot, const QString &targetDir,
                              const UnpackProgress &progress = {});

// Writes every entry of the ZIP file below targetDir. Entries whose names would land outside
// targetDir (absolute names, ".."), and archives beyond the bounds above, fail the whole
// unpacking before anything is written (the bounds are checked again on the bytes themselves).
// Throws VornError.
void unzipArchive(const QString &zipPath, const QString &targetDir, const UnpackProgress &progress = {});

// A new folder below the temporary folder that only this user can open. Throws VornError.
QString createPrivateFolder();

// True when a socket of this very process listens on the port of 127.0.0.1 (or of every
// address). The packaged program runs inside the client, so its server is one of ours; a port
// that someone else took between our choice and the program's bind is not.
bool processListensOn(quint16 port);

// A TCP port on 127.0.0.1 that was free a moment ago (no application object needed). Throws
// VornError.
quint16 getUnusedPort();

// Creates or truncates the file and writes the decimal process id. Throws VornError.
void writePidFile(const QString &path);

// The result of start-up.
struct StartupState {
    QStringList arguments;       // command line without the program name and the first "--debug"
    bool debug = false;
    bool developerMode = false;
    QString pageUrl;
    QString pidFile;
    QString assetsDir;
    QString appDir;              // packaged mode: where the archive was unpacked
    QString consoleLogPath;      // packaged mode
    quint16 serverPort = 0;      // packaged mode: where a program may listen (VORN_SERVER_PORT)
    QString privateDir;          // packaged mode: a folder of this user alone, removed at the end
    QString serverSocketPath;    // packaged mode: where our Python side listens (VORN_SERVER_SOCKET_PATH)
    bool unpacked = false;       // packaged mode: the archive was unpacked on this start
    QList<QPair<QString, QString>> environmentVariables; // for the Python program, in order
};

struct PrepareOptions {
    BuildSettings settings;
    QString assetsRoot;          // defaults to defaultAssetsRoot()
    QString extractDir;          // defaults to defaultExtractDirectory(packagedAppName(assetsRoot))
    UnpackProgress unpackProgress;
};

// Developer mode when arguments are left after "--debug": page address, PID file, assets
// directory. Packaged mode otherwise: unpack, storage folders, environment, free port. The
// environment variables are also set in this process (the embedded interpreter reads them).
// Throws VornError with the text that the error screen shows.
StartupState prepareApp(const QStringList &commandLine, const PrepareOptions &options);

} // namespace vorn::app

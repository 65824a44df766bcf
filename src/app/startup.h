#pragma once

// Start-up of the client: command line, packaged archive, storage folders, environment for the
// Python program, the free port and the page address.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// Unpacks <assetsRoot>/app.zip into targetDir unless targetDir/.hash already holds the
// (non-empty) content of <assetsRoot>/app.zip.hash. Throws VornError when unpacking fails; the
// target directory is then removed.
ExtractResult extractAssetZip(const QString &assetsRoot, const QString &targetDir);

// Writes every entry of the ZIP file below targetDir. Entries whose names would land outside
// targetDir (absolute names, "..") fail the whole unpacking. Throws VornError.
void unzipArchive(const QString &zipPath, const QString &targetDir);

// A TCP port on 127.0.0.1 that was free a moment ago. Throws VornError.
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
    quint16 serverPort = 0;      // packaged mode: where the program's UI server will listen
    bool unpacked = false;       // packaged mode: the archive was unpacked on this start
    QList<QPair<QString, QString>> environmentVariables; // for the Python program, in order
};

struct PrepareOptions {
    BuildSettings settings;
    QString assetsRoot;          // defaults to defaultAssetsRoot()
    QString extractDir;          // defaults to defaultExtractDirectory(packagedAppName(assetsRoot))
};

// Developer mode when arguments are left after "--debug": page address, PID file, assets
// directory. Packaged mode otherwise: unpack, storage folders, environment, free port. The
// environment variables are also set in this process (the embedded interpreter reads them).
// Throws VornError with the text that the error screen shows.
StartupState prepareApp(const QStringList &commandLine, const PrepareOptions &options);

} // namespace vorn::app

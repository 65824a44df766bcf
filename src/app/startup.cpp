/*
 * Prepares the client's start from its command line. With a positional argument left after
 * "--debug" is removed, it runs in developer mode and takes the page URL, PID file and assets
 * folder from the arguments. Otherwise it unpacks the packaged app archive to a per-app folder,
 * reusing it when the recorded hash matches, and enters that folder. It then creates the data and
 * private cache folders and the console log, exports the variables the Python program reads, and
 * picks a free loopback port and a private socket folder. prepareApp drives these steps, and the
 * helpers before it can also be called alone.
 */
#include "app/startup.h"

#include "models/diagnostics.h"
#include "models/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <zip.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::app {

namespace {

QString readTrimmed(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// A ZIP entry name is accepted only when it stays below the target: relative, no "..", no
// drive letter, no NUL. Both separators count, archives made elsewhere use backslashes.
bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    // Rejects drive-letter names such as "C:foo" or "c:\x"; any name whose second character is ':'
    // is refused, "a:b" included.
    if (name.size() >= 2 && name[1] == u':')
        return false;
    // Only whole ".." parts are refused: "a/..b" passes, while "a\..\b" fails once the backslashes
    // become slashes.
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString zipErrorText(int code)
{
    zip_error_t error;
    // libzip builds the text for an error code only through a zip_error_t, which is finalised
    // again before returning.
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ZipCloser {
    // zip_discard closes without writing anything back; the archive is only read.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Creates (or keeps) the file with permissions 0600, even when it existed with wider ones.
void createPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes a symlink at path fail the open instead of reaching its target. There is no
    // O_TRUNC, so an existing log keeps its content, and the fchmod narrows an existing file's
    // mode, which open's 0600 does not do.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw VornError(QStringLiteral("cannot create %1: %2").arg(path, why));
    }
    ::close(fd);
}

void setEnv(QList<QPair<QString, QString>> &env, const QString &name, const QString &value)
{
    // The variable goes both into the list handed on to the launcher and into this process's
    // environment.
    env.append({name, value});
    qputenv(name.toUtf8().constData(), value.toUtf8());
}

} // namespace

bool parseSettingBool(const QString &text)
{
    // Only "true" in any letter case counts: "1", "yes" and an empty string are false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool takeDebugFlag(QStringList &arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--debug"));
    if (index < 0)
        return false;
    // Only the first "--debug" is removed; a second one stays among the arguments.
    arguments.removeAt(index);
    return true;
}

std::optional<QString> takeRouteArgument(QStringList &arguments)
{
    // The first route argument of either form wins, and its value is removed with it: {"--route",
    // "/home", "x"} gives "/home" and leaves {"x"}. A trailing "--route" with no value is skipped
    // and left in place, and "--route=" gives an empty route.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(QLatin1String("--route="))) {
            const QString route = a.mid(8);
            arguments.removeAt(i);
            return route;
        }
        if (a == QLatin1String("--route") && i + 1 < arguments.size()) {
            const QString route = arguments.at(i + 1);
            arguments.remove(i, 2);
            return route;
        }
    }
    return std::nullopt;
}

QString defaultAssetsRoot()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("app"));
}

QString packagedAppName(const QString &assetsRoot)
{
    // The name comes from app.name in the assets root, else the application name.
    QString name = readTrimmed(QDir(assetsRoot).filePath(QStringLiteral("app.name")));
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    // The name becomes a folder name: nothing in it may lead elsewhere.
    QString safe;
    for (const QChar c : std::as_const(name))
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'_' || c == u'-' ? c : u'_';
    // Leading dots go, so the result is neither hidden nor "..": "..x" gives "x", and "..." ends
    // empty and becomes "app".
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("app") : safe;
}

QString defaultExtractDirectory(const QString &appName)
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The app's folder is apps/<name> below the per-user application data location.
    return QDir(support).filePath(QStringLiteral("apps/") + appName);
}

// Three passes over the entries: every name is checked, then the declared sizes are bounded, and
// only then is anything written.
void unzipArchive(const QString &zipPath, const QString &targetDir, const UnpackProgress &progress)
{
    int errorCode = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &errorCode));
    if (!archive)
        throw VornError(QStringLiteral("cannot open %1: %2").arg(zipPath, zipErrorText(errorCode)));

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Every name is checked before anything is written, so a hostile archive leaves nothing.
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        // A null name becomes an empty string, which isSafeEntryName refuses.
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isSafeEntryName(name))
            throw VornError(QStringLiteral("archive entry outside the target directory: \"%1\"").arg(name));
        // Backslashes become slashes, so names from such archives create subfolders.
        names.append(QString(name).replace(u'\\', u'/'));
    }

    // A small archive may claim (or hold) an enormous content: bound the sum of what it says it
    // holds and the compression ratio of its large entries, and count what it really gives.
    quint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0)
            throw VornError(QStringLiteral("cannot read %1: %2").arg(names[i], QString::fromUtf8(zip_strerror(archive.get()))));
        // An unknown size counts as 0 here; the byte count during writing then catches content
        // beyond the declared total.
        const quint64 size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        const quint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        declared += size;
        // Checked after each entry, so the unpack stops as soon as the running sum passes the
        // limit.
        if (declared > quint64(kMaxUnpackedBytes))
            throw VornError(QStringLiteral("the archive unpacks to more than %1 MiB; refusing to unpack it")
                                .arg(kMaxUnpackedBytes >> 20));
        // Only entries larger than kRatioCheckedFrom are checked, and an entry of size S is
        // refused when S exceeds kMaxCompressionRatio times its packed size. A packed size of 0
        // counts as 1, so the check and the ratio in the message never divide by zero.
        if (size > quint64(kRatioCheckedFrom) && size > quint64(kMaxCompressionRatio) * qMax<quint64>(compressed, 1))
            throw VornError(QStringLiteral("the archive entry %1 unpacks to %2 times its packed size; refusing to "
                                           "unpack it")
                                .arg(names[i])
                                .arg(size / qMax<quint64>(compressed, 1)));
    }

    const QDir target(targetDir);
    // One 64 KiB buffer is reused for every entry.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    quint64 written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names[i];
        const QString path = target.filePath(name);
        // A trailing '/' marks a directory entry; it only creates the folder.
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(path))
                throw VornError(QStringLiteral("cannot create directory %1").arg(path));
            continue;
        }
        // Parent folders are made for each file, since an archive need not list its directory
        // entries.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw VornError(QStringLiteral("cannot create directory %1").arg(QFileInfo(path).absolutePath()));
        const std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!entry)
            throw VornError(QStringLiteral("cannot read %1: %2")
                                .arg(name, QString::fromUtf8(zip_strerror(archive.get()))));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VornError(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                throw VornError(QStringLiteral("cannot read %1: %2").arg(name, QString::fromUtf8(zip_file_strerror(entry.get()))));
            if (n == 0)
                break;
            // written is summed over all entries and compared with the declared total for the
            // whole archive, not per entry.
            written += quint64(n);
            // The sizes in the archive's directory may lie.
            if (written > declared)
                throw VornError(QStringLiteral("the archive holds more than it declares; refusing to unpack it"));
            // The progress gets the cumulative bytes and the declared total, before the chunk is
            // written to disk.
            if (progress)
                progress(qint64(written), qint64(declared));
            if (out.write(buffer.constData(), n) != n)
                throw VornError(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        }
    }
}

bool archiveIsUnpacked(const QString &assetsRoot, const QString &targetDir)
{
    const QString expectedHash = readTrimmed(QDir(assetsRoot).filePath(QStringLiteral("app.zip.hash")));
    // An empty or missing app.zip.hash never counts as unpacked, so the archive is then unpacked
    // at every start.
    return !expectedHash.isEmpty() && readTrimmed(QDir(targetDir).filePath(QStringLiteral(".hash"))) == expectedHash;
}

ExtractResult extractAssetZip(const QString &assetsRoot, const QString &targetDir, const UnpackProgress &progress)
{
    const QDir assets(assetsRoot);
    const QString expectedHash = readTrimmed(assets.filePath(QStringLiteral("app.zip.hash")));
    QDir target(targetDir);
    const QString hashFile = target.filePath(QStringLiteral(".hash"));

    if (target.exists()) {
        if (archiveIsUnpacked(assetsRoot, targetDir)) {
            VORN_DEBUG(QStringLiteral("Application archive already unpacked to ") + targetDir);
            return {targetDir, true};
        }
        // A folder whose hash does not match is wiped whole, so no file from an earlier unpack
        // survives.
        target.removeRecursively();
    }

    if (!QDir().mkpath(targetDir))
        throw VornError(QStringLiteral("cannot create directory %1").arg(targetDir));
    VORN_DEBUG(QStringLiteral("extractAssetOrFile directory: ") + targetDir);
    VORN_DEBUG(QStringLiteral("Start unpacking archive: app/app.zip"));
    QElapsedTimer timer;
    timer.start();
    try {
        unzipArchive(assets.filePath(QStringLiteral("app.zip")), targetDir, progress);
    } catch (const VornError &error) {
        VORN_DEBUG(QStringLiteral("Error unpacking archive: ") + error.message());
        // The partial folder is removed before rethrowing; with no .hash left, the next start
        // unpacks again.
        QDir(targetDir).removeRecursively();
        throw;
    }
    VORN_DEBUG(QStringLiteral("Finished unpacking application archive in %1 ms").arg(timer.elapsed()));
    VORN_DEBUG(QStringLiteral("Writing hash file: ") + hashFile + QStringLiteral(", hash: ") + expectedHash);
    // The hash is written last and marks the unpack as complete: if anything fails before it, the
    // folder does not count as unpacked.
    QFile out(hashFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(expectedHash.toUtf8()) < 0) {
        QDir(targetDir).removeRecursively();
        throw VornError(QStringLiteral("cannot write %1").arg(hashFile));
    }
    return {targetDir, false};
}

QString createPrivateFolder()
{
    // mkdtemp: a fresh folder that only this user can open (0700).
    QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("vorn-XXXXXX")));
    // mkdtemp replaces the XXXXXX in place in path's buffer, which is why path is a mutable
    // QByteArray.
    if (!mkdtemp(path.data()))
        throw VornError(QStringLiteral("cannot create a private folder in %1: %2")
                            .arg(QDir::tempPath(), QString::fromLocal8Bit(strerror(errno))));
    return QFile::decodeName(path);
}

bool processListensOn(quint16 port)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long fd = strtol(entry->d_name, &end, 10);
        // Skips names that are not whole numbers, such as "." and "..".
        if (end == entry->d_name || *end)
            continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // Descriptors that are not sockets, the directory's own among them, fail getsockname and
        // are skipped.
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&address), &length) != 0 || address.ss_family != AF_INET)
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
        if (ntohs(in->sin_port) != port ||
            (in->sin_addr.s_addr != htonl(INADDR_LOOPBACK) && in->sin_addr.s_addr != htonl(INADDR_ANY)))
            continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

quint16 getUnusedPort()
{
    // Plain sockets: start-up may run before the application object (and its event loop) exists.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding port 0 on the loopback address lets the kernel pick a free port, which getsockname
    // reads back.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    // errno is taken before close, which may change it.
    const QString why = QString::fromLocal8Bit(strerror(errno));
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw VornError(QStringLiteral("cannot find a free port: ") + why);
    return ntohs(address.sin_port);
}

void writePidFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VornError(QStringLiteral("cannot write the PID file %1: %2").arg(path, file.errorString()));
    // The file holds only the process ID's digits, with no newline.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    if (file.write(pid) != pid.size())
        throw VornError(QStringLiteral("cannot write the PID file %1: %2").arg(path, file.errorString()));
}

StartupState prepareApp(const QStringList &commandLine, const PrepareOptions &options)
{
    StartupState state;
    state.arguments = commandLine;
    // "--debug" is taken out first, so a command line of only "--debug" still starts in packaged
    // mode, with debug on.
    state.debug = takeDebugFlag(state.arguments);
    state.environmentVariables = options.settings.environmentVariables;

    // Positional arguments are the page URL, the PID file and the assets folder, in that order.
    // With two arguments the PID file is written and assetsDir stays empty; nothing is unpacked
    // and no environment variable is set in this mode.
    if (!state.arguments.isEmpty()) {
        VORN_DEBUG(QStringLiteral("Vorn app is running in Developer mode"));
        state.developerMode = true;
        state.pageUrl = state.arguments.at(0);
        if (state.arguments.size() >= 2) {
            state.pidFile = state.arguments.at(1);
            writePidFile(state.pidFile);
        }
        if (state.arguments.size() >= 3)
            state.assetsDir = state.arguments.at(2);
        return state;
    }

    const QString assetsRoot = options.assetsRoot.isEmpty() ? defaultAssetsRoot() : options.assetsRoot;
    const QString extractDir = options.extractDir.isEmpty() ? defaultExtractDirectory(packagedAppName(assetsRoot))
                                                           : options.extractDir;
    const ExtractResult extracted = extractAssetZip(assetsRoot, extractDir, options.unpackProgress);
    state.appDir = extracted.directory;
    state.unpacked = !extracted.reused;
    // The app's folder becomes the current directory, so relative paths in the program resolve
    // there.
    if (!QDir::setCurrent(state.appDir))
        throw VornError(QStringLiteral("cannot enter the application directory %1").arg(state.appDir));
    state.assetsDir = QDir(state.appDir).filePath(QStringLiteral("assets"));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The data folder uses the application name as it is, not the sanitised packaged name used for
    // the unpack folder.
    const QString dataDir = QDir(documents).filePath(QStringLiteral("vorn/") + QCoreApplication::applicationName());
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    state.consoleLogPath = QDir(cacheDir).filePath(QStringLiteral("console.log"));
    if (!QDir().mkpath(dataDir))
        throw VornError(QStringLiteral("cannot create the data directory %1").arg(dataDir));
    // The console log is written by the Python program; its folder must exist beforehand. What
    // the program prints is nobody else's business: the folder is the user's alone, the log too.
    if (!QDir().mkpath(cacheDir))
        throw VornError(QStringLiteral("cannot create the cache directory %1").arg(cacheDir));
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Applied even when the folder existed, narrowing it to owner-only access.
    if (!QFile::setPermissions(cacheDir, ownerOnly))
        throw VornError(QStringLiteral("cannot make the cache directory %1 private").arg(cacheDir));
    createPrivateFile(state.consoleLogPath);

    setEnv(state.environmentVariables, QStringLiteral("VORN_APP_STORAGE_DATA"), dataDir);
    setEnv(state.environmentVariables, QStringLiteral("VORN_APP_STORAGE_TEMP"), cacheDir);
    setEnv(state.environmentVariables, QStringLiteral("VORN_APP_CONSOLE"), state.consoleLogPath);
    setEnv(state.environmentVariables, QStringLiteral("VORN_PLATFORM"), QStringLiteral("linux"));

    // The port is chosen here and passed on both as the page URL and as VORN_SERVER_PORT.
    const quint16 port = getUnusedPort();
    state.serverPort = port;
    // The address the port was checked on (serverOwnedAddress): "localhost" may resolve to
    // another address, where someone else may listen.
    state.pageUrl = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    setEnv(state.environmentVariables, QStringLiteral("VORN_SERVER_PORT"), QString::number(port));
    state.privateDir = createPrivateFolder();
    // Only the path is made here: the socket itself is not created, and it lives inside the
    // owner-only folder from createPrivateFolder.
    state.serverSocketPath = QDir(state.privateDir).filePath(QStringLiteral("ui.sock"));
    setEnv(state.environmentVariables, QStringLiteral("VORN_SERVER_SOCKET_PATH"), state.serverSocketPath);
    return state;
}

} // namespace vorn::app

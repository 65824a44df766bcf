// Start-up without Python: command line, developer mode, archive unpacking and its hash rule,
// hostile archives, the exit-code callback protocol and the error screen.

#include "app/host.h"
#include "app/python_launcher.h"
#include "app/screens.h"
#include "app/startup.h"
#include "models/errors.h"
#include "zip_fixture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vorn::app;

namespace {

// Returns an empty string when the file cannot be opened. A missing file therefore fails a
// comparison against expected text instead of crashing the test.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A failed open records the test failure but returns only from this helper, so the calling test
// keeps running. Truncate makes sure a shorter new content fully replaces the old one.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Masks with 07777 to keep only the permission bits and drop the file-type bits. Returns -1 when
// stat fails, so a missing path can never compare equal to 0600 or 0700.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Searches the whole item tree recursively by objectName. It returns null when no item has that
// name.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

} // namespace

class TestHostStartup : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before every test function. Each test therefore gets a fresh, empty
    // temporary directory, and replacing the pointer deletes the previous one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // "PID" in a row stands for the real pid file path, which is substituted in the test. The
    // first positional argument is the page address, the second a pid file, and the third an
    // assets directory.
    void developerMode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<bool>("pidFile");
        QTest::addColumn<QString>("assetsDir");
        QTest::newRow("one argument") << QStringList{"tcp://127.0.0.1:9"} << false << "tcp://127.0.0.1:9" << false << "";
        QTest::newRow("debug anywhere") << QStringList{"tcp://h:1", "--debug"} << true << "tcp://h:1" << false << "";
        QTest::newRow("pid file") << QStringList{"--debug", "/tmp/s.sock", "PID"} << true << "/tmp/s.sock" << true << "";
        QTest::newRow("assets") << QStringList{"ws://h/ws", "PID", "/srv/assets"} << false << "ws://h/ws" << true << "/srv/assets";
        // Only the first "--debug" is taken; the second is a page address.
        QTest::newRow("debug twice") << QStringList{"--debug", "--debug"} << true << "--debug" << false << "";
    }

    // "--route" leaves the argument list before the mode is decided: a route alone keeps the
    // packaged mode.
    void routeArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("rest");
        QTest::newRow("none") << QStringList{"tcp://h:1"} << QString() << QStringList{"tcp://h:1"};
        QTest::newRow("separate") << QStringList{"--route", "/orders/7"} << "/orders/7" << QStringList{};
        QTest::newRow("joined") << QStringList{"tcp://h:1", "--route=myapp://x/a?b=1"} << "myapp://x/a?b=1"
                                << QStringList{"tcp://h:1"};
        // A "--route" with no value after it stays in the list and gives no route at all, not an
        // empty one.
        QTest::newRow("no value") << QStringList{"--route"} << QString() << QStringList{"--route"};
    }

    void routeArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, route);
        QFETCH(QStringList, rest);
        // The route is removed from args in place; the remaining list is compared below.
        const std::optional<QString> taken = takeRouteArgument(args);
        QCOMPARE(taken.value_or(QString()), route);
        // This tells "no route" apart from an empty route: a value must be present exactly when
        // the expected string is not null.
        QCOMPARE(taken.has_value(), !route.isNull());
        QCOMPARE(args, rest);
    }

    void developerMode()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, debug);
        QFETCH(QString, pageUrl);
        QFETCH(bool, pidFile);
        QFETCH(QString, assetsDir);
        const QString pidPath = m_dir->filePath("app.pid");
        // The stale text is longer than any pid. If the pid were written without truncating, its
        // leftover tail would remain and the comparison would fail. Rows without a pid file
        // require the text to stay untouched.
        writeFile(pidPath, "stale content that is longer than any pid");
        // The anchors make sure only an argument that is exactly "PID" is replaced, never a part
        // of a longer argument.
        args.replaceInStrings(QRegularExpression("^PID$"), pidPath);

        const StartupState state = prepareApp(args, {});
        QVERIFY(state.developerMode);
        QCOMPARE(state.debug, debug);
        QCOMPARE(state.pageUrl, pageUrl);
        QCOMPARE(state.assetsDir, assetsDir);
        const QString expectedPid = pidFile ? QString::number(QCoreApplication::applicationPid())
                                            : QStringLiteral("stale content that is longer than any pid");
        QCOMPARE(readFile(pidPath), expectedPid);
    }

    void pidFileFailureFailsStartup()
    {
        // The second argument names a pid file inside a directory that does not exist. Writing it
        // fails, and start-up must throw rather than go on.
        QVERIFY_THROWS_EXCEPTION(VornError, prepareApp({"tcp://h:1", m_dir->filePath("missing/dir/pid")}, {}));
    }

    void packagedModeEnvironment()
    {
        const QString assets = m_dir->filePath("assets-root");
        QDir().mkpath(assets);
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "x"}, {"assets/logo.txt", "logo"}}));
        // The hash is written with surrounding spaces and a newline; a stored hash is compared
        // trimmed, as hashDecidesReuse shows.
        writeFile(assets + "/app.zip.hash", "  abc\n");
        PrepareOptions options;
        options.assetsRoot = assets;
        options.extractDir = m_dir->filePath("support/vorn/app");
        options.settings.environmentVariables = {{"FROM_BUILD", "1"}};
        // prepareApp may change the working directory, so the test saves it and restores it after
        // each call.
        const QString cwd = QDir::currentPath();

        const StartupState state = prepareApp({"--debug"}, options);
        QDir::setCurrent(cwd);
        QVERIFY(!state.developerMode);
        QVERIFY(state.debug);
        QCOMPARE(state.appDir, options.extractDir);
        QCOMPARE(state.assetsDir, options.extractDir + "/assets");
        QCOMPARE(readFile(state.assetsDir + "/logo.txt"), QStringLiteral("logo"));

        QStringList names;
        // Each variable except FROM_BUILD, which comes only from the build settings, must also be
        // present in the process environment with the same value.
        for (const auto &[name, value] : state.environmentVariables) {
            names << name;
            if (name != "FROM_BUILD")
                QCOMPARE(qEnvironmentVariable(name.toUtf8().constData()), value);
        }
        // The order is fixed: the build's own variables come first, then the ones the host adds.
        QCOMPARE(names, (QStringList{"FROM_BUILD", "VORN_APP_STORAGE_DATA", "VORN_APP_STORAGE_TEMP",
                                     "VORN_APP_CONSOLE", "VORN_PLATFORM", "VORN_SERVER_PORT",
                                     "VORN_SERVER_SOCKET_PATH"}));
        QCOMPARE(qEnvironmentVariable("VORN_PLATFORM"), QStringLiteral("linux"));
        QVERIFY(QDir(qEnvironmentVariable("VORN_APP_STORAGE_DATA")).exists());
        // The console log goes into the temporary storage folder that the program is also told
        // about.
        QCOMPARE(state.consoleLogPath, qEnvironmentVariable("VORN_APP_STORAGE_TEMP") + "/console.log");
        const int port = qEnvironmentVariableIntValue("VORN_SERVER_PORT");
        QVERIFY(port > 0);
        QCOMPARE(state.pageUrl, QStringLiteral("tcp://127.0.0.1:%1").arg(port));
        QCOMPARE(qEnvironmentVariable("VORN_SERVER_SOCKET_PATH"), state.serverSocketPath);
        QDir(state.privateDir).removeRecursively();
    }

    void hashDecidesReuse()
    {
        const QString assets = m_dir->filePath("assets-root");
        const QString target = m_dir->filePath("support/vorn/app");
        QDir().mkpath(assets);
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "v1"}}));
        writeFile(assets + "/app.zip.hash", "h1\n");

        // Nothing has been unpacked yet, so there is no stored hash to match and the archive must
        // be read.
        ExtractResult first = extractAssetZip(assets, target);
        QVERIFY(!first.reused);
        QCOMPARE(readFile(target + "/main.pyc"), QStringLiteral("v1"));
        // "h1\n" was written but "h1" is stored, so the stored hash is kept trimmed.
        QCOMPARE(readFile(target + "/.hash"), QStringLiteral("h1"));

        // Same hash: the archive is not even read (here it is no longer a ZIP at all).
        writeFile(assets + "/app.zip", "not a zip");
        // A file the app itself left in the folder must survive reuse, since a matching hash
        // leaves the folder alone.
        writeFile(target + "/left-by-the-app", "kept");
        ExtractResult second = extractAssetZip(assets, target);
        QVERIFY(second.reused);
        QCOMPARE(readFile(target + "/left-by-the-app"), QStringLiteral("kept"));

        // A new hash replaces the old content completely.
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "v2"}}));
        writeFile(assets + "/app.zip.hash", "h2");
        ExtractResult third = extractAssetZip(assets, target);
        QVERIFY(!third.reused);
        QCOMPARE(readFile(target + "/main.pyc"), QStringLiteral("v2"));
        // A changed hash clears the folder before unpacking, so files from the previous content
        // are gone.
        QVERIFY(!QFile::exists(target + "/left-by-the-app"));

        // No hash: unpacked again on every start.
        QFile::remove(assets + "/app.zip.hash");
        writeFile(target + "/left-by-the-app", "x");
        // Without a hash file there is nothing to compare, so the archive is unpacked again and
        // the folder is cleared.
        QVERIFY(!extractAssetZip(assets, target).reused);
        QVERIFY(!QFile::exists(target + "/left-by-the-app"));
    }

    // "../../Tally Counter" is expected to give "_.._Tally_Counter", which contains no slash and
    // so cannot climb out of the apps folder. A name of only dots gives "app".
    void appNameComesFromThePackage_data()
    {
        QTest::addColumn<QByteArray>("file"); // content of app.name, or null for no file
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << QByteArray("counter\n") << "counter";
        QTest::newRow("path parts") << QByteArray("../../Tally Counter") << "_.._Tally_Counter";
        QTest::newRow("only dots") << QByteArray("..") << "app";
        QTest::newRow("no file") << QByteArray() << QCoreApplication::applicationName();
    }

    void appNameComesFromThePackage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        // QByteArray() is null, which marks the row without an app.name file; a non-null empty
        // content would still create the file.
        if (!file.isNull())
            writeFile(m_dir->filePath("app.name"), file);
        QCOMPARE(packagedAppName(m_dir->path()), name);
    }

    // Two packaged apps keep their own unpacked folders (and hash rule) side by side.
    void twoPackagedAppsUnpackIntoTheirOwnFolders()
    {
        // XDG_DATA_HOME is pointed into the temporary directory so the unpacked folders land
        // there. It is restored afterwards, and unset again if it was unset before.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
        const QString cwd = QDir::currentPath();
        QStringList dirs;
        for (const char *app : {"alpha", "beta"}) {
            const QString assets = m_dir->filePath(QString("%1-dist/app").arg(app));
            QDir().mkpath(assets);
            QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", app}}));
            // Both apps carry the same hash. Reuse is decided per app folder, so beta is still
            // unpacked after alpha.
            writeFile(assets + "/app.zip.hash", "same-hash");
            writeFile(assets + "/app.name", app);
            PrepareOptions options;
            options.assetsRoot = assets;
            // No extractDir is given, so the folder comes from the data home plus apps/ and the
            // name read from app.name.
            const StartupState state = prepareApp({}, options);
            QVERIFY(state.unpacked);
            QVERIFY(state.appDir.startsWith(m_dir->filePath("data/")));
            QVERIFY(state.appDir.endsWith(QString("/apps/") + app));
            dirs << state.appDir;
        }
        // Starting alpha again reuses its folder; beta's files are untouched by either start.
        PrepareOptions again;
        again.assetsRoot = m_dir->filePath("alpha-dist/app");
        // Alpha's folder already holds its matching hash, so the second start reuses it and
        // unpacks nothing.
        QVERIFY(!prepareApp({}, again).unpacked);
        QDir::setCurrent(cwd);
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        QVERIFY(dirs[0] != dirs[1]);
        QCOMPARE(readFile(dirs[0] + "/main.pyc"), QStringLiteral("alpha"));
        QCOMPARE(readFile(dirs[1] + "/main.pyc"), QStringLiteral("beta"));
    }

    // Each name would resolve outside the target: parent steps, an absolute path, a Windows-style
    // separator, or a drive prefix.
    void hostileEntriesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("parent") << QByteArray("../evil.txt");
        QTest::newRow("nested parent") << QByteArray("pkg/../../evil.txt");
        QTest::newRow("absolute") << QByteArray("/tmp/vorn-evil.txt");
        QTest::newRow("backslash parent") << QByteArray("..\\evil.txt");
        QTest::newRow("drive") << QByteArray("C:evil.txt");
    }

    void hostileEntriesAreRefused()
    {
        QFETCH(QByteArray, name);
        const QString assets = m_dir->filePath("assets-root");
        const QString target = m_dir->filePath("support/vorn/app");
        QDir().mkpath(assets);
        // The good entry comes first: nothing may be written before the bad one is seen.
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "ok"}, {name, "evil"}}));
        writeFile(assets + "/app.zip.hash", "h1");

        try {
            extractAssetZip(assets, target);
            QFAIL("a hostile entry was unpacked");
        } catch (const VornError &error) {
            QVERIFY2(error.message().contains("outside the target directory"), qPrintable(error.message()));
        }
        // The target directory must not even exist. The whole archive is checked before anything
        // is written.
        QVERIFY(!QDir(target).exists());
        // This is where "../evil.txt" would land if it were resolved against the target's parent.
        QVERIFY(!QFile::exists(m_dir->filePath("support/vorn/evil.txt")));
        QVERIFY(!QFile::exists("/tmp/vorn-evil.txt"));
    }

    // A 4 MB archive unpacked to 4 GiB before anything showed: refused before writing, with a
    // progress report for archives that are merely big.
    void compressionBombIsRefused()
    {
        const QString assets = m_dir->filePath("assets-root");
        const QString target = m_dir->filePath("support/vorn/app");
        QDir().mkpath(assets);
        // 8 MiB of zeros (8 << 20 = 8388608 bytes) compresses to far less than 64 KiB, a ratio
        // above 128 to 1.
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "ok"}, {"data.bin", QByteArray(8 << 20, '\0')}}));
        writeFile(assets + "/app.zip.hash", "bomb");
        // Checking the packed size keeps the test meaningful: the archive really is small compared
        // with what it unpacks to.
        QVERIFY(QFileInfo(assets + "/app.zip").size() < (64 << 10));
        try {
            extractAssetZip(assets, target);
            QFAIL("the bomb was unpacked");
        } catch (const VornError &error) {
            QVERIFY2(error.message().contains("times its packed size"), qPrintable(error.message()));
        }
        QVERIFY(!QDir(target).exists());

        // Ordinary content passes, and the progress reaches the whole.
        QByteArray noise(3 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + (i >> 9) * 131) & 0xff);
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "ok"}, {"data.bin", noise}}));
        qint64 lastDone = 0, lastTotal = 0;
        // The callback receives the bytes done so far and the total; done must never go backwards.
        extractAssetZip(assets, target, [&](qint64 done, qint64 total) {
            QVERIFY(done >= lastDone);
            lastDone = done;
            lastTotal = total;
        });
        // The total is the sum of the unpacked sizes: 2 bytes of "ok" plus 3 << 20 = 3145728 bytes
        // of data, which gives 3145730.
        QCOMPARE(lastTotal, noise.size() + 2);
        QCOMPARE(lastDone, lastTotal);
    }

    // What the program prints was readable by every local user.
    void consoleLogIsPrivate()
    {
        const QString assets = m_dir->filePath("assets-root");
        QDir().mkpath(assets);
        // No hash file is written, so each prepareApp call below unpacks again.
        QVERIFY(writeZip(assets + "/app.zip", {{"main.pyc", "x"}}));
        PrepareOptions options;
        options.assetsRoot = assets;
        options.extractDir = m_dir->filePath("support/vorn/app");
        const QString cwd = QDir::currentPath();
        StartupState state = prepareApp({}, options);
        QDir::setCurrent(cwd);
        // Also when an earlier run left it readable.
        QFile::setPermissions(state.consoleLogPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QDir::setCurrent(cwd);
        state = prepareApp({}, options);
        QDir::setCurrent(cwd);
        // The log must be readable by its owner only, and its folder open to its owner only.
        QCOMPARE(modeOf(state.consoleLogPath), 0600);
        QCOMPARE(modeOf(QFileInfo(state.consoleLogPath).path()), 0700);
        // The program's socket path lies in a folder of this user alone.
        QCOMPARE(modeOf(QFileInfo(state.serverSocketPath).path()), 0700);
        QDir(state.privateDir).removeRecursively();
    }

    // The chosen port may be taken by another process before the program binds it: only a
    // listener of this process counts.
    void onlyOurOwnListenerCounts()
    {
        QTcpServer ours;
        // Port 0 lets the system pick a free port, on which this process then listens.
        QVERIFY(ours.listen(QHostAddress::LocalHost, 0));
        QVERIFY(processListensOn(ours.serverPort()));
        // The port is free at this moment, so nobody, this process included, listens on it yet.
        const quint16 free = getUnusedPort();
        QVERIFY(!processListensOn(free));
        QProcess other;
        // A separate Python process binds and listens on that port. Because the listener belongs
        // to another process, processListensOn must still report false.
        other.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import socket,sys,time\ns=socket.socket()\ns.bind(('127.0.0.1',%1))\n"
                                    "s.listen()\nprint('ok',flush=True)\ntime.sleep(30)")
                         .arg(free)});
        // The child prints "ok" only after listen(), so once it is read the port is really taken.
        QVERIFY(other.waitForReadyRead(10000));
        QVERIFY(!processListensOn(free));
        other.kill();
        other.waitForFinished();
    }

    // An archive whose directory understates a stored entry's size is refused once the entry
    // yields more than declared; the entry is closed on that path too (the sanitizer build
    // reports the leak it used to be).
    void entryLargerThanDeclaredIsRefused()
    {
        const QString assets = m_dir->filePath("assets-root");
        const QString target = m_dir->filePath("support/vorn/app");
        QDir().mkpath(assets);
        const QString zipPath = assets + "/app.zip";
        // The entry is stored uncompressed, so its 32 bytes come out as they are and only the size
        // field below is wrong.
        QVERIFY(writeZip(zipPath, {{"main.pyc", "0123456789abcdef0123456789abcdef"}}, /*stored=*/true));

        // The central directory entry: signature, then the uncompressed size at offset 24.
        QFile file(zipPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // There is one entry, so the first central header found is its own. It follows the local
        // header, which is why its offset is above 0.
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(central > 0);
        // The size is little-endian: the entry now declares 4 bytes while it still holds 32.
        bytes[central + 24] = 4;
        bytes[central + 25] = bytes[central + 26] = bytes[central + 27] = 0;
        file.seek(0);
        file.write(bytes);
        file.close();
        writeFile(assets + "/app.zip.hash", "lie");

        try {
            extractAssetZip(assets, target);
            QFAIL("an entry larger than declared was unpacked");
        } catch (const VornError &e) {
            QVERIFY2(e.message().contains("more than it declares"), qPrintable(e.message()));
        }
        QVERIFY(!QDir(target).exists());
    }

    void brokenArchiveFailsCleanly()
    {
        const QString assets = m_dir->filePath("assets-root");
        const QString target = m_dir->filePath("support/vorn/app");
        QDir().mkpath(assets);
        // The content starts like a ZIP archive but is not one. Unpacking must throw without
        // creating the target.
        writeFile(assets + "/app.zip", "PK not really");
        QVERIFY_THROWS_EXCEPTION(VornError, extractAssetZip(assets, target));
        QVERIFY(!QDir(target).exists());
        QFile::remove(assets + "/app.zip");
        // An archive that is missing entirely is also an error, not an empty app.
        QVERIFY_THROWS_EXCEPTION(VornError, extractAssetZip(assets, target));
    }

    void settingsAndWindow()
    {
        // "TRUE" counts as true whatever its case, while "None" counts as false.
        QCOMPARE(parseSettingBool("TRUE"), true);
        QCOMPARE(parseSettingBool("None"), false);
        qunsetenv("VORN_HIDE_WINDOW_ON_START");
        // With the variable unset, the result is the opposite of the argument. Once
        // VORN_HIDE_WINDOW_ON_START is set to any value, even "false", the result is always false.
        QVERIFY(setupDesktop(false));
        QVERIFY(!setupDesktop(true));
        qputenv("VORN_HIDE_WINDOW_ON_START", "false"); // any value hides
        QVERIFY(!setupDesktop(false));
        qunsetenv("VORN_HIDE_WINDOW_ON_START");
    }

    // The exit-code callback, driven by a fake runner that plays the bootstrap's part.
    void callbackProtocol_data()
    {
        QTest::addColumn<QByteArray>("intruder");   // sent first by a connection without our token
        QTest::addColumn<QByteArray>("report");     // sent after our token ("" = nothing at all)
        QTest::addColumn<int>("exitCode");          // -1: failed() expected instead
        QTest::addColumn<QString>("errorText");
        QTest::newRow("code 3") << QByteArray() << QByteArray("3") << 3 << "";
        QTest::newRow("code 0 with spaces") << QByteArray() << QByteArray(" 0\n") << 0 << "";
        QTest::newRow("nothing is 0") << QByteArray() << QByteArray() << 0 << "";
        QTest::newRow("not a number is 0") << QByteArray() << QByteArray("x") << 0 << "";
        // Report 100 means the program failed: failed() is expected to carry the console log's
        // text instead of an exit code.
        QTest::newRow("failure shows the log") << QByteArray() << QByteArray("100") << -1 << "Traceback: boom\n";
        // The intruder sends an empty token line and then 7. It must not end the launcher, and the
        // real report of 5 must still win.
        QTest::newRow("intruder cannot end") << QByteArray("\n7") << QByteArray("5") << 5 << "";
        // The intruder sends a wrong token followed by the failure code. It must neither fail the
        // launcher nor block the real report of 0.
        QTest::newRow("intruder cannot fail") << QByteArray("deadbeef\n100") << QByteArray("0") << 0 << "";
    }

    void callbackProtocol()
    {
        QFETCH(QByteArray, intruder);
        QFETCH(QByteArray, report);
        QFETCH(int, exitCode);
        QFETCH(QString, errorText);
        const QString logPath = m_dir->filePath("console.log");
        writeFile(logPath, "Traceback: boom\n");

        PythonLauncher launcher;
        QByteArray token;
        quint16 port = 0;
        // The fake runner starts no Python. It only captures the token and the callback address
        // from the environment, and it never calls Done, so only the socket can report the end.
        launcher.setRunner([&](const QString &appPath, const PythonLauncher::Environment &env, const QString &script,
                               PythonLauncher::Done) {
            QVERIFY(appPath.endsWith("/app/main.pyc"));
            QVERIFY(script.contains("runpy.run_module(\"main\""));
            for (const auto &[name, value] : env) {
                if (name == PythonLauncher::tokenVariable)
                    token = value.toLatin1();
                if (name == PythonLauncher::addressVariable) {
                    QVERIFY(value.startsWith("127.0.0.1:"));
                    port = quint16(value.mid(10).toUInt());
                }
            }
        });
        QSignalSpy exits(&launcher, &PythonLauncher::exitRequested);
        QSignalSpy failures(&launcher, &PythonLauncher::failed);
        launcher.start({{}, m_dir->filePath("app"), logPath, {}});
        // The token handed to the bootstrap is 64 characters long.
        QCOMPARE(token.size(), 64);
        QVERIFY(port > 0);

        if (!intruder.isEmpty()) {
            QTcpSocket other;
            other.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(other.waitForConnected(2000));
            other.write(intruder);
            QVERIFY(other.waitForBytesWritten(2000));
            other.disconnectFromHost();
            QTRY_VERIFY(other.state() == QAbstractSocket::UnconnectedState);
            // The short wait gives the launcher time to act on the intruder's bytes; no signal may
            // follow from them.
            QTest::qWait(50);
            QCOMPARE(exits.size() + failures.size(), 0);
        }

        // A silent connection left open neither blocks the result nor outlives it.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(idle.waitForConnected(2000));

        QTcpSocket bootstrap;
        bootstrap.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(bootstrap.waitForConnected(2000));
        bootstrap.write(token + '\n');
        bootstrap.write(report);
        QVERIFY(bootstrap.waitForBytesWritten(2000) || report.isEmpty());
        bootstrap.disconnectFromHost();

        QTRY_COMPARE(exits.size() + failures.size(), 1);
        // After a short extra wait, a second signal, for example from the closing or idle
        // connections, would show up here.
        QTest::qWait(20);
        QCOMPARE(exits.size() + failures.size(), 1);
        QTRY_COMPARE(idle.state(), QAbstractSocket::UnconnectedState);
        if (exitCode >= 0)
            QCOMPARE(exits.at(0).at(0).toInt(), exitCode);
        else
            QCOMPARE(failures.at(0).at(0).toString(), errorText);
    }

    // Idle connections to the callback port were kept without limit or time: a few hundred
    // used up the client's files.
    void callbackConnectionsAreBounded()
    {
        PythonLauncher launcher;
        QByteArray token;
        quint16 port = 0;
        launcher.setRunner([&](const QString &, const PythonLauncher::Environment &env, const QString &,
                               PythonLauncher::Done) {
            for (const auto &[name, value] : env) {
                if (name == PythonLauncher::tokenVariable)
                    token = value.toLatin1();
                if (name == PythonLauncher::addressVariable)
                    port = quint16(value.mid(10).toUInt());
            }
        });
        QSignalSpy exits(&launcher, &PythonLauncher::exitRequested);
        launcher.start({{}, m_dir->filePath("app"), m_dir->filePath("console.log"), {}});
        QVERIFY(port > 0);

        // One idle connection is dropped after a moment.
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(slow.waitForConnected(2000));
        // A connection that sends nothing is closed by the launcher within five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 5000);

        // A flood keeps only a few.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        // Two hundred connections are opened and none of them sends anything.
        for (int i = 0; i < 200; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        auto connected = [&] {
            return std::count_if(flood.begin(), flood.end(), [](const auto &s) {
                return s->state() == QAbstractSocket::ConnectedState;
            });
        };
        QTest::qWait(300);
        // Once things settle, at most four of the flood may still be connected.
        QTRY_VERIFY2_WITH_TIMEOUT(connected() <= 4, qPrintable(QString::number(connected())), 3000);

        // The bootstrap still gets through, and then nobody else does.
        QTcpSocket bootstrap;
        bootstrap.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(bootstrap.waitForConnected(2000));
        // The token and the exit code 3 arrive in one write, with no newline after the code.
        bootstrap.write(token + "\n3");
        QVERIFY(bootstrap.waitForBytesWritten(2000));
        QTest::qWait(100);
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        // Once the bootstrap has identified itself, new connections are not accepted, so this one
        // must not connect within 500 ms.
        QVERIFY(!late.waitForConnected(500));
        bootstrap.disconnectFromHost();
        QTRY_COMPARE(exits.size(), 1);
        QCOMPARE(exits.at(0).at(0).toInt(), 3);
    }

    void runnerErrorWithoutReport()
    {
        PythonLauncher launcher;
        // This runner reports an error at once through Done, with no socket report. The text must
        // arrive through failed(), and exitRequested must never fire.
        launcher.setRunner([](const QString &, const PythonLauncher::Environment &, const QString &,
                              PythonLauncher::Done done) { done(QStringLiteral("cannot start Python: no luck")); });
        QSignalSpy failures(&launcher, &PythonLauncher::failed);
        QSignalSpy exits(&launcher, &PythonLauncher::exitRequested);
        launcher.start({{}, m_dir->path(), m_dir->filePath("console.log"), {}});
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("cannot start Python: no luck"));
        QCOMPARE(exits.size(), 0);
    }

    void errorScreenCopies()
    {
        // StartupScreens' QML items are reached by their objectName through findItem.
        StartupScreens screens;
        const QString text = "Traceback (most recent call last):\n  File \"main.py\"\nZeroDivisionError";
        screens.showError("Error running app", text);
        QQuickWindow *window = screens.window();
        QVERIFY(window->isVisible());
        QQuickItem *root = screens.rootItem();
        QVERIFY(root);
        QCOMPARE(findItem(root, "errorTitle")->property("text").toString(), QStringLiteral("Error running app"));
        QCOMPARE(findItem(root, "errorText")->property("text").toString(), text);
        QVERIFY(findItem(root, "errorScreen")->isVisible());
        QVERIFY(!findItem(root, "bootScreen")->isVisible());
        QQuickItem *snackBar = findItem(root, "snackBar");
        QVERIFY(!snackBar->isVisible());

        // The clipboard is filled with other text first, so a match afterwards proves the click
        // copied the error text.
        QGuiApplication::clipboard()->setText("before");
        QQuickItem *button = findItem(root, "copyButton");
        // The window must be exposed before the click, or the mouse event could be lost.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The click goes to the button's centre, mapped into window coordinates.
        const QPointF center = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, center.toPoint());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QVERIFY(snackBar->isVisible());
        QCOMPARE(findItem(root, "snackBarText")->property("text").toString(), QStringLiteral("Copied to clipboard"));
    }

    void bootScreen()
    {
        StartupScreens screens;
        screens.setVisibleOnStart(false);
        // The window was asked to stay hidden, yet the boot screen item inside it is still the
        // visible one.
        screens.showBoot();
        QVERIFY(!screens.window()->isVisible()); // kept hidden on request
        QVERIFY(findItem(screens.rootItem(), "bootScreen")->isVisible());
        // A failure is shown even so.
        screens.showError("Error starting app", "no archive");
        QVERIFY(screens.window()->isVisible());
    }

private:
    // Replaced in init before each test, so no test sees another test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A full GUI application is used rather than a GUI-less one, because the error screen needs
// windows and the clipboard.
QTEST_MAIN(TestHostStartup)
#include "test_host_startup.moc"

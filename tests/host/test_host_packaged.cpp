// The real `vorn` executable as a packaged app: a copy of it with app/app.zip beside it, run in
// a private home so the unpacked folder, data and cache folders are the test's own.

#include "zip_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected in stderr only on a run that finds the archive already unpacked; the tests compare its
// presence against whether the start is the first or a later one.
const QByteArray kEarlyStart = "The program starts before the window";

// Writes the source to main.py in workDir and compiles it with the system python3 to main.pyc,
// returning the bytecode; every failure (file not writable, no finish within 30 s, nonzero exit,
// unreadable output) returns an empty array, which packageProgram treats as a failed packaging.
QByteArray compilePython(const QByteArray &source, const QString &workDir)
{
    const QString py = workDir + "/main.py";
    const QString pyc = workDir + "/main.pyc";
    QFile file(py);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(source);
    file.close();
    QProcess compile;
    // The two paths reach the inline script as sys.argv[1] and sys.argv[2]; doraise=True turns a
    // syntax error into a nonzero exit instead of a printed message.
    compile.start("/usr/bin/python3", {"-c", "import py_compile,sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True)", py, pyc});
    if (!compile.waitForFinished(30000) || compile.exitCode() != 0)
        return {};
    QFile out(pyc);
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// Drives one packaged client under a temporary root: package() lays out dist/, start() runs the
// copied executable with a private home, and finished() or waitForOutput() collect its stderr into
// m_stderr for the checks; the destructor kills a still-running process.
class Client {
public:
    explicit Client(const QString &root) : m_root(root) {}

    // Builds <root>/dist: the client and its app/ folder with the archive and its hash.
    bool package(const QList<QPair<QByteArray, QByteArray>> &entries, const QByteArray &hash)
    {
        const QString app = m_root + "/dist/app";
        QDir().mkpath(app);
        const QString exe = m_root + "/dist/vorn";
        // The executable is copied only once, so a later package() only rewrites the hash and the
        // archive, which is how hashDecidesUnpacking swaps the program between runs.
        if (!QFile::exists(exe) && !QFile::copy(VORN_BINARY, exe))
            return false;
        // Truncate matters when repackaging: a shorter hash must not leave bytes of the previous
        // one behind.
        QFile hashFile(app + "/app.zip.hash");
        if (!hashFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        hashFile.write(hash);
        return writeZip(app + "/app.zip", entries);
    }

    bool packageProgram(const QByteArray &source, const QByteArray &hash)
    {
        // The .py and .pyc land in the root beside dist/, outside the archive; only the bytecode
        // goes in, as main.pyc.
        const QByteArray pyc = compilePython(source, m_root);
        return !pyc.isEmpty() && package({{"main.pyc", pyc}}, hash);
    }

    void start(const QStringList &args = {"--debug"})
    {
        // Home and every XDG folder point inside the root, so the unpacked app, data and cache
        // belong to this test and vanish with its temporary directory.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_root + "/home");
        env.insert("XDG_DATA_HOME", m_root + "/home/data");
        env.insert("XDG_CACHE_HOME", m_root + "/home/cache");
        env.insert("XDG_CONFIG_HOME", m_root + "/home/config");
        env.insert("XDG_RUNTIME_DIR", m_root + "/home/run");
        QDir().mkpath(m_root + "/home/run");
        // Qt expects the runtime directory to be accessible by its owner only and warns otherwise.
        QFile::setPermissions(m_root + "/home/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Removed so a value inherited from the test's own environment cannot reach the client.
        env.remove("VORN_HIDE_WINDOW_ON_START");
        m_process.setProcessEnvironment(env);
        m_process.setProgram(m_root + "/dist/vorn");
        m_process.setArguments(args);
        // Cleared on each start, so the stderr checks, kEarlyStart included, see only the current
        // run.
        m_stderr.clear();
        m_process.start();
    }

    // True only when the process ended within the timeout and by a normal exit; one ended by a
    // signal counts as a failure whatever exitCode() reports.
    bool finished(int timeoutMs = 20000)
    {
        const bool done = m_process.waitForFinished(timeoutMs);
        m_stderr += m_process.readAllStandardError();
        return done && m_process.exitStatus() == QProcess::NormalExit;
    }

    // Waits until stderr holds the text (the process still running).
    bool waitForOutput(const QByteArray &text, int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        // Polls in steps of up to 200 ms and gives up early once the process has stopped, so a
        // client that dies does not hold the test for the whole timeout.
        while (!m_stderr.contains(text)) {
            if (m_process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
                return false;
            m_process.waitForReadyRead(200);
            m_stderr += m_process.readAllStandardError();
        }
        return true;
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    const QByteArray &stderrText() const { return m_stderr; }
    // Without app/app.name the app goes by the executable's name.
    QString unpackedDir() const { return m_root + "/home/data/vorn/apps/vorn"; }

    // Waits up to 5 s after the kill so the process is reaped before the next start or the end of
    // the test.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Keeps a client from outliving its test and the temporary directory it runs in.
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

private:
    QString m_root;
    QProcess m_process;
    QByteArray m_stderr;
};

} // namespace

class TestHostPackaged : public QObject {
    Q_OBJECT

private slots:
    void exitCodeEndsClient_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("code");
        QTest::newRow("sys.exit(3)") << QByteArray("import sys\nsys.exit(3)\nraise RuntimeError('never')\n") << 3;
        QTest::newRow("builtin exit") << QByteArray("exit(4)\n") << 4;
        QTest::newRow("end of program") << QByteArray("print('hi')\n") << 0;
        // The code comes from another thread while the program goes on: the client still ends,
        // whether the program can be interrupted (a Python loop) or not (blocked in accept()).
        QTest::newRow("exit from a thread, busy program")
            << QByteArray("import sys, threading, time\nthreading.Thread(target=sys.exit, args=(7,)).start()\n"
                          "while True:\n    time.sleep(0.02)\n") << 7;
        QTest::newRow("exit from a thread, blocked program")
            << QByteArray("import socket, sys, threading, time\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\n"
                          "s.listen()\nthreading.Timer(0.2, sys.exit, args=(8,)).start()\ns.accept()\n") << 8;
        // Writing to a connection the peer has closed is an error for the program to handle, not
        // a signal that ends the whole client.
        QTest::newRow("write to a closed connection")
            << QByteArray("import socket, sys\na, b = socket.socketpair()\nb.close()\ntry:\n"
                          "    for _ in range(8):\n        a.sendall(b'x' * 65536)\nexcept OSError:\n    sys.exit(9)\n") << 9;
    }

    // The same package is started twice; the exit code must match on both runs, and only the
    // second may show kEarlyStart.
    void exitCodeEndsClient()
    {
        QFETCH(QByteArray, program);
        QFETCH(int, code);
        QTemporaryDir tmp;
        Client client(tmp.path());
        QVERIFY(client.packageProgram(program, "h1"));
        // The first start unpacks the archive, then starts the program; the next one finds it
        // unpacked and starts the program before Qt's own start.
        for (const bool early : {false, true}) {
            client.start();
            QVERIFY2(client.finished(), client.stderrText().constData());
            QCOMPARE(client.exitCode(), code);
            QCOMPARE(client.stderrText().contains(kEarlyStart), early);
        }
    }

    // An uncaught Python exception is printed with its traceback, but the client keeps running
    // instead of exiting.
    void exceptionKeepsClientAlive()
    {
        QTemporaryDir tmp;
        Client client(tmp.path());
        QVERIFY(client.packageProgram("1 / 0\n", "h1"));
        for (const bool early : {false, true}) {
            client.start();
            QVERIFY2(client.waitForOutput("Error running app: "), client.stderrText().constData());
            QVERIFY2(client.waitForOutput("ZeroDivisionError: division by zero"), client.stderrText().constData());
            QVERIFY(client.stderrText().contains("Traceback (most recent call last):"));
            QCOMPARE(client.stderrText().contains(kEarlyStart), early);
            // Gives the client time to end if it were going to, so running() proves it stayed up.
            QTest::qWait(300);
            QVERIFY(client.running());
            client.kill();
        }
    }

    void hashDecidesUnpacking()
    {
        QTemporaryDir tmp;
        Client client(tmp.path());
        QVERIFY(client.packageProgram("import sys\nsys.exit(5)\n", "h1"));
        client.start();
        QVERIFY(client.finished());
        QCOMPARE(client.exitCode(), 5);
        QVERIFY(client.stderrText().contains("Start unpacking archive: app/app.zip"));

        // Same hash: not unpacked again, whatever the archive holds now.
        QVERIFY(client.package({{"main.pyc", "not a program"}}, "h1"));
        // Exit code 5 shows the previously unpacked main.pyc ran rather than the new "not a
        // program" bytes.
        client.start();
        QVERIFY(client.finished());
        QCOMPARE(client.exitCode(), 5);
        QVERIFY(client.stderrText().contains("Application archive already unpacked to "));
        QVERIFY(!client.stderrText().contains("Start unpacking"));

        // A new hash replaces the program.
        QVERIFY(client.packageProgram("import sys\nsys.exit(6)\n", "h2"));
        // Both the exit code 6 and the unpacking line show that a changed hash alone triggers a
        // fresh unpack.
        client.start();
        QVERIFY(client.finished());
        QCOMPARE(client.exitCode(), 6);
        QVERIFY(client.stderrText().contains("Start unpacking archive: app/app.zip"));
    }

    // An archive entry that climbs out of the target folder is refused before anything is written;
    // the client reports it and stays up.
    void hostileArchiveIsRefused()
    {
        QTemporaryDir tmp;
        Client client(tmp.path());
        QVERIFY(client.package({{"main.pyc", "x"}, {"../../evil.txt", "evil"}}, "h1"));
        client.start();
        QVERIFY2(client.waitForOutput("Error starting app: archive entry outside the target directory"),
                 client.stderrText().constData());
        QVERIFY(client.running());
        // Neither the app folder nor the places the "../../" entry would reach may exist after the
        // refusal.
        QVERIFY(!QFile::exists(client.unpackedDir()));
        QVERIFY(!QFile::exists(tmp.path() + "/home/data/vorn/evil.txt"));
        QVERIFY(!QFile::exists(tmp.path() + "/home/data/vorn/apps/evil.txt"));
    }

    // With a server address and a pid file path as arguments the client runs in developer mode;
    // the archive is empty and the hash is empty.
    void developerModePidFile()
    {
        QTemporaryDir tmp;
        Client client(tmp.path());
        QVERIFY(client.package({}, ""));
        const QString pidFile = tmp.filePath("client.pid");
        client.start({"--debug", "tcp://127.0.0.1:9", pidFile});
        QVERIFY2(client.waitForOutput("Vorn app is running in Developer mode"), client.stderrText().constData());
        // The pid file may appear after the log line, so it is polled for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(QFile::exists(pidFile), true, 10000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds just the decimal process id, with no trailing newline.
        QCOMPARE(file.readAll(), QByteArray::number(client.pid()));
        // Developer mode never unpacks or runs Python.
        QVERIFY(!QFile::exists(client.unpackedDir()));
        QVERIFY(client.running());
    }
};

// The test itself needs no GUI; only the child client runs, on the offscreen platform set in
// start().
QTEST_GUILESS_MAIN(TestHostPackaged)
#include "test_host_packaged.moc"

// The launcher on the real embedded interpreter. One interpreter per process, so one program
// run covers it: hostile arguments and log path, output capture, and a failing program.

#include "app/python_launcher.h"
#include "app/python_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn::app;

class TestHostPython : public QObject {
    Q_OBJECT

private slots:
    void failingProgramWithHostileArguments()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString appDir = tmp.filePath("app");
        QVERIFY(QDir().mkpath(appDir));
        {
            QFile main(appDir + "/main.py");
            QVERIFY(main.open(QIODevice::WriteOnly));
            main.write("import json, os, sys\n"
                       "import msgpack\n"
                       "with open(os.environ['ARGV_OUT'], 'w', encoding='utf-8') as out:\n"
                       "    import ctypes, ctypes.util\n"
                       "    json.dump({'argv': sys.argv[1:], 'token': os.environ.get('VORN_PYTHON_CALLBACK_TOKEN'),\n"
                       "               'lookup': ctypes.util.find_library(sys.argv[0]) == sys.argv[0],\n"
                       "               'libc': ctypes.CDLL('c')._name}, out)\n"
                       "print('before the failure')\n"
                       "1 / 0\n");
        }
        QProcess compile;
        compile.start("/usr/bin/python3", {"-c", "import py_compile,sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True)",
                                           appDir + "/main.py", appDir + "/main.pyc"});
        QVERIFY(compile.waitForFinished(30000));
        QCOMPARE(compile.exitCode(), 0);
        QFile::remove(appDir + "/main.py"); // only the compiled program is shipped

        // Slot 0 is the program's own path once it runs; the rest must arrive byte for byte.
        const QStringList hostile = {
            "plain",
            "quote\"inside",
            "ends with backslash\\",
            "backslash quote \\\"",
            "\"]; import os; os._exit(9) #",
            "\\\"]+[__import__('os')._exit(9)]#",
            "new\nline and\ttab\x01",
            QString::fromUtf8("unicod\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e"),
            "{argv}",
            "{outLogFilename}",
        };
        // The log path is put into the script too: quotes, backslashes and a placeholder.
        const QString logDir = tmp.filePath("log \"dir\\ {argv}");
        QVERIFY(QDir().mkpath(logDir));
        const QString logPath = logDir + "/console.log";

        PythonLauncher launcher;
        QSignalSpy failures(&launcher, &PythonLauncher::failed);
        QSignalSpy exits(&launcher, &PythonLauncher::exitRequested);
        launcher.start({QStringList{"--debug"} + hostile, appDir, logPath, {{"ARGV_OUT", tmp.filePath("argv.json")}}});

        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 20000);
        QCOMPARE(exits.size(), 0);
        const QString text = failures.at(0).at(0).toString();
        QVERIFY2(text.startsWith("before the failure\n"), qPrintable(text));
        QVERIFY2(text.contains("Traceback (most recent call last):"), qPrintable(text));
        QVERIFY2(text.trimmed().endsWith("ZeroDivisionError: division by zero"), qPrintable(text));

        QFile argvFile(tmp.filePath("argv.json"));
        QVERIFY(argvFile.open(QIODevice::ReadOnly));
        const QJsonObject seen = QJsonDocument::fromJson(argvFile.readAll()).object();
        QCOMPARE(seen.value("argv").toVariant().toStringList(), hostile);
        // Native libraries: an existing path is taken as it is; a bare name goes through the lookup.
        QVERIFY(seen.value("lookup").toBool());
        QVERIFY2(seen.value("libc").toString().startsWith("libc.so"), qPrintable(seen.value("libc").toString()));
        // The token is for the bootstrap only, the program never sees it.
        QVERIFY(seen.value("token").isNull());

        // The interpreter ends on its own thread without ending this process.
        QVERIFY(VendrelPython::instance().shutdown(10000));
        QVERIFY(!VendrelPython::instance().isRunning());
    }
};

QTEST_GUILESS_MAIN(TestHostPython)
#include "test_host_python.moc"

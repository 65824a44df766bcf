// The end of the client while its Python program idles in an event loop, the usual state of a
// program serving a page. Its own process: one interpreter per process.

#include "app/python_runner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn::app;

class TestHostPythonEnd : public QObject {
    Q_OBJECT

private slots:
    void idleProgramEndsWhenItsPageCloses()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString marker = tmp.filePath("marker");
        const QString script = QStringLiteral(
            "import asyncio, os\n"
            "marker = os.environ['END_MARKER']\n"
            "def touch(suffix, text=''):\n"
            "    with open(marker + suffix + '.part', 'w') as f:\n"
            "        f.write(text)\n"
            "    os.replace(marker + suffix + '.part', marker + suffix)\n"
            "async def serve(reader, writer):\n"
            "    await reader.read()\n"
            "    touch('.eof')\n"
            "async def main():\n"
            "    server = await asyncio.start_server(serve, '127.0.0.1', 0)\n"
            "    touch('.ready', str(server.sockets[0].getsockname()[1]))\n"
            "    await asyncio.Event().wait()\n"
            "try:\n"
            "    asyncio.run(main())\n"
            "finally:\n"
            "    touch('.end')\n");
        VendrelPython::instance().runProgram(tmp.filePath("main.pyc"), {{"END_MARKER", marker}}, script, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker + ".ready"), 20000);
        QFile ready(marker + ".ready");
        QVERIFY(ready.open(QIODevice::ReadOnly));
        const quint16 port = ready.readAll().toUShort();
        QVERIFY(port != 0);

        QTcpSocket page;
        page.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(page.waitForConnected(5000));

        // The page closes; the program handles that and waits again before the stop request could
        // reach it, unless the request was in place first.
        const bool ended = VendrelPython::instance().shutdown(3000, [&] {
            page.abort();
            QDeadlineTimer deadline(5000);
            while (!QFile::exists(marker + ".eof") && !QFile::exists(marker + ".end") && !deadline.hasExpired())
                QTest::qSleep(5);
            QTest::qSleep(100);
        });
        QVERIFY(ended);
        // It unwound: its finally blocks ran.
        QVERIFY(QFile::exists(marker + ".end"));
    }
};

QTEST_GUILESS_MAIN(TestHostPythonEnd)
#include "test_host_python_end.moc"

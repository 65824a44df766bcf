// The choice of the scene graph renderer: the user's word, then Qt's own variables, then the
// machine; and update requests without Qt's idle wait.

#include "app/renderer.h"

#include <QTest>

using vorn::app::chooseRenderer;

class TestHostRenderer : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the VORN_RENDERER text, whether one of Qt's own backend variables is set, and
    // whether a GPU render node exists, then the expected software flag and a fragment the reason
    // must contain. Together the rows check the precedence: the user's word, then Qt's variables,
    // then the machine.
    void choice_data()
    {
        QTest::addColumn<QByteArray>("vornRenderer");
        QTest::addColumn<bool>("qtChoiceSet");
        QTest::addColumn<bool>("hasGpu");
        QTest::addColumn<bool>("software");
        QTest::addColumn<QString>("reasonHas");
        QTest::newRow("no GPU") << QByteArray() << false << false << true << "no GPU render node";
        QTest::newRow("a GPU") << QByteArray() << false << true << false << "a GPU is there";
        // The word is matched with spaces trimmed and case ignored: " Software " still selects
        // software, even with a GPU present.
        QTest::newRow("asked for software on a GPU") << QByteArray(" Software ") << false << true << true
                                                     << "VORN_RENDERER";
        QTest::newRow("asked for the GPU without one") << QByteArray("gpu") << false << false << false
                                                       << "VORN_RENDERER";
        QTest::newRow("the word beats Qt's variables") << QByteArray("software") << true << true << true
                                                       << "VORN_RENDERER";
        // Qt's variable is set and there is no GPU, yet software is false: the choice is left to
        // Qt, and the reason names QT_QUICK_BACKEND.
        QTest::newRow("Qt's variables beat the machine") << QByteArray() << true << false << false
                                                         << "QT_QUICK_BACKEND";
        // An unrecognised word with no GPU gives software, and the reason quotes the word exactly
        // as it was given.
        QTest::newRow("an unknown word is named") << QByteArray("vulkan") << false << false << true
                                                  << "VORN_RENDERER=vulkan is neither";
    }

    void choice()
    {
        QFETCH(QByteArray, vornRenderer);
        QFETCH(bool, qtChoiceSet);
        QFETCH(bool, hasGpu);
        QFETCH(bool, software);
        QFETCH(QString, reasonHas);
        const vorn::app::RendererChoice choice = chooseRenderer(vornRenderer, qtChoiceSet, hasGpu);
        QCOMPARE(choice.software, software);
        // Only a fragment is checked, so the rest of the reason's wording can change without
        // breaking the rows.
        QVERIFY2(choice.reason.contains(reasonHas), qPrintable(choice.reason));
    }

    // The variable is cleared first, so the first call sees it unset and writes "0". A value the
    // user set, here "12", must survive a second call unchanged.
    void updateRequestsComeWithoutIdleWaitUnlessTheUserSetOne()
    {
        qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
        vorn::app::drawChangesWithoutIdleWait();
        QCOMPARE(qgetenv("QT_QPA_UPDATE_IDLE_TIME"), QByteArray("0"));
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "12");
        vorn::app::drawChangesWithoutIdleWait();
        QCOMPARE(qgetenv("QT_QPA_UPDATE_IDLE_TIME"), QByteArray("12"));
    }
};

// No window is created here: the tests use only the pure choice function and the process
// environment.
QTEST_GUILESS_MAIN(TestHostRenderer)
#include "test_host_renderer.moc"

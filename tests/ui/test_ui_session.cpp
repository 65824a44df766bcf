// The views' side of the session: page size and media reports, and views that follow the
// page size.

#include "ui_harness.h"

#include "framework/vorn_store_mixin.h"
#include "root/vorn_app.h"
#include "session/vorn_backend.h"
#include "root/page_media.h"

class TestUiSession : public QObject {
    Q_OBJECT

    static std::unique_ptr<VornBackend> session()
    {
        VornBackendOptions o; // no address: it never connects
        return std::make_unique<VornBackend>(std::move(o));
    }

    static QQuickItem *findLook(QQuickItem *root, const char *property)
    {
        if (root->property(property).isValid())
            return root;
        for (QQuickItem *kid : root->childItems())
            if (QQuickItem *found = findLook(kid, property))
                return found;
        return nullptr;
    }

private slots:
    // The root window: while the session connects, the page shows the loading page with the
    // start-up message.
    void rootWindowShowsTheLoadingPage()
    {
        VornAppOptions options;
        options.session.pageUrl = QStringLiteral("tcp://127.0.0.1:1");
        options.session.showAppStartupScreen = true;
        options.session.appStartupScreenMessage = QStringLiteral("Getting things ready\u2026");
        options.initialSize = QSize(320, 240);
        options.session.reconnectIntervalMs = 100000; // one attempt is enough here
        VornAppWindow app(options);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY(app.backend()->firstSizeKnown());
        QCOMPARE(app.backend()->pageSize(), QSizeF(320, 240));
        QQuickItem *loading = findLook(app.window()->contentItem(), "errorContentColor");
        QVERIFY(loading);
        QVERIFY(loading->isVisible());
        QCOMPARE(loading->property("message").toString(), QStringLiteral("Getting things ready\u2026"));
        QCOMPARE(loading->size(), QSizeF(320, 240));
    }


    // The first size goes out at once; a burst of later sizes as one report of the last.
    void pageMediaDebouncesLaterSizes()
    {
        auto backend = session();
        QQuickItem area;
        area.setSize({300, 200});
        PageMedia media(backend.get(), {}, &area);
        media.check();
        QTRY_VERIFY(backend->firstSizeKnown());
        QCOMPARE(backend->pageSize(), QSizeF(300, 200));
        QVERIFY(backend->media().devicePixelRatio > 0);

        for (int i = 1; i <= 10; ++i) {
            area.setSize({300.0 + i, 200});
            media.check();
        }
        QCOMPARE(backend->pageSize(), QSizeF(300, 200));
        QVERIFY(media.debouncer().isPending());
        QTRY_COMPARE(backend->pageSize(), QSizeF(310, 200));

        // The same size again is not reported again.
        media.check();
        QVERIFY(!media.debouncer().isPending());
    }

    // A view that read the page size is re-run when it changes, not on other session changes.
    void storeMixinFollowsThePageSize()
    {
        auto backend = session();
        UiHarness h;
        h.context->backend = backend.get();
        ControlWidget *w = h.render(ctl("Text", 1, {{"value", "x"}}));
        VornStoreMixin store(w);
        QCOMPARE(store.withPageSize().size, backend->pageSize());
        const quint64 before = ControlWidget::buildCount();
        backend->updateBrightness(PlatformBrightness::dark);
        QTRY_COMPARE(backend->platformBrightness(), PlatformBrightness::dark);
        QCOMPARE(ControlWidget::buildCount(), before);
        backend->updatePageSize({640, 480});
        QTRY_VERIFY(ControlWidget::buildCount() > before);
        h.context->backend = nullptr;
    }
};

QTEST_MAIN(TestUiSession)
#include "test_ui_session.moc"

// The views' side of the session: page size and media reports, and views that follow the
// page size.

#include "ui_harness.h"

#include "controls/vorn_store_mixin.h"
#include "vorn_backend.h"
#include "widgets/page_media.h"

class TestUiSession : public QObject {
    Q_OBJECT

    static std::unique_ptr<VornBackend> session()
    {
        VornBackendOptions o; // no address: it never connects
        return std::make_unique<VornBackend>(std::move(o));
    }

private slots:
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

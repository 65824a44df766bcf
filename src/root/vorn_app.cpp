/*
 * VornAppWindow builds and owns the engine, window, render context, error handler and session
 * backend, then puts a VornApp item in the window's content item. VornApp rebuilds its page widget
 * whenever the backend signals a change, keeping one ControlWidget under a LayoutRoot. The
 * window's destructor takes things down so the item goes before the context and backend it points
 * to.
 */
#include "root/vorn_app.h"

#include "framework/control_widget.h"
#include "layout/layout_item.h"
#include "models/diagnostics.h"
#include "session/vorn_backend.h"
#include "extensions/vorn_core_extension.h"
#include "window/quick_window_manager.h"

#include <QQmlEngine>
#include <QQuickWindow>

VornApp::VornApp(RenderContext *context, VornBackend *backend, QQuickItem *parent)
    : QQuickItem(parent), m_context(context), m_backend(backend), m_root(new LayoutRoot(this))
{
    connect(backend, &VornBackend::changed, this, &VornApp::selectPage);
    selectPage();
}

VornApp::~VornApp()
{
    delete m_page;
    m_page = nullptr;
}

void VornApp::selectPage()
{
    const ControlPtr page = m_backend->page();
    // The widget is kept while the backend still reports the same page control. Otherwise the old
    // one is deleted, and a null page leaves the root with no child.
    if (m_page && page && m_page->control() == page)
        return;
    delete m_page;
    m_page = page ? new ControlWidget(page, m_context) : nullptr;
    m_root->setChild(m_page);
}

struct VornAppWindow::Private {
    VornAppOptions options;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<RenderContext> context;
    std::unique_ptr<VornBackend> backend;
    std::shared_ptr<VornAppErrorsHandler> errors;
    VornApp *app = nullptr;
    int errorsListener = 0;
};

VornAppWindow::VornAppWindow(const VornAppOptions &options) : d(std::make_unique<Private>())
{
    d->options = options;
    d->engine = std::make_unique<QQmlEngine>();
    d->window = std::make_unique<QQuickWindow>();
    d->window->setTitle(options.title);
    d->window->resize(options.initialSize);
    d->window->setColor(Qt::white);
    d->context = std::make_unique<RenderContext>(d->engine.get());
    VornBackendOptions bo = options.session;
    // App extensions are asked before the built-in one.
    bo.extensions.append(d->context->extensions);
    // The combined list replaces the context's own, so the backend and the context see the same
    // order.
    d->context->extensions = bo.extensions;

    d->errors = std::make_shared<VornAppErrorsHandler>();
    if (options.onError) {
        auto callback = options.onError;
        auto errors = d->errors;
        // The callback receives an empty string when the handler holds no error.
        d->errorsListener = d->errors->addListener([callback, errors] { callback(errors->error().value_or(QString())); });
    }

    bo.errorsHandler = d->errors;
    bo.windowManager = std::make_shared<QuickWindowManager>(d->window.get());
    d->backend = std::make_unique<VornBackend>(std::move(bo));
    // The backend serves as both the context's backend and its host.
    d->context->backend = d->backend.get();
    d->context->host = d->backend.get();

    d->app = new VornApp(d->context.get(), d->backend.get(), d->window->contentItem());
    // Keeps the app item the size of the content item, now and on each resize.
    auto fill = [this] { d->app->setSize(d->window->contentItem()->size()); };
    QObject::connect(d->window->contentItem(), &QQuickItem::widthChanged, d->app, fill);
    QObject::connect(d->window->contentItem(), &QQuickItem::heightChanged, d->app, fill);
    fill();
}

VornAppWindow::~VornAppWindow()
{
    if (d->errorsListener)
        d->errors->removeListener(d->errorsListener);
    // The app item is deleted first, while the context and backend it holds raw pointers to still
    // exist. The backend is disposed before it is freed.
    delete d->app;
    d->app = nullptr;
    if (d->backend)
        d->backend->dispose();
    d->window.reset();
    d->context.reset();
    d->backend.reset();
    d->engine.reset();
}

QQuickWindow *VornAppWindow::window() const { return d->window.get(); }
QQmlEngine *VornAppWindow::engine() const { return d->engine.get(); }
VornBackend *VornAppWindow::backend() const { return d->backend.get(); }

void VornAppWindow::show()
{
    if (!d->options.hideWindowOnStart)
        d->window->show();
    else
        d->backend->updatePageSize(d->window->size()); // no frames while hidden: report the size now
    // The page reports the first route itself (its router), which starts the session.
}

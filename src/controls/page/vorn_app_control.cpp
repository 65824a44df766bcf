// "VornApp": a second, independent app (its own session to its own address) inside a page.

#include "framework/control_widget.h"
#include "controls/page/page_controls.h"
#include "models/diagnostics.h"
#include "root/vorn_app.h"
#include "session/vorn_backend.h"

#include <algorithm>
#include <limits>

namespace {

class VornAppControl : public ItemControlView<VisualLeaf> {
public:
    explicit VornAppControl(ControlWidget *widget) : ItemControlView(widget)
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("VornApp build: %1").arg(c.id()));
        RenderContext *outer = context();
        m_context = new RenderContext(outer->engine(), m_item);
        m_context->extensions = outer->extensions;

        // The embedded session reports its fatal errors itself, as the "error" event of this
        // control to the enclosing session.
        m_errors = std::make_shared<VornAppErrorsHandler>();

        VornBackendOptions o;
        o.pageUrl = c.getString("url");
        o.showAppStartupScreen = c.getOptionalBool("show_app_startup_screen");
        o.appStartupScreenMessage = c.getOptionalString("app_startup_screen_message");
        o.appErrorMessage = c.getOptionalString("app_error_message");
        o.controlId = c.id();
        o.errorsHandler = m_errors;
        if (auto v = c.getOptionalInt("reconnect_interval_ms"))
            o.reconnectIntervalMs = int(std::clamp<qint64>(*v, 0, std::numeric_limits<int>::max()));
        if (auto v = c.getOptionalInt("reconnect_timeout_ms"))
            o.reconnectTimeoutMs = int(std::clamp<qint64>(*v, 0, std::numeric_limits<int>::max()));
        o.extensions = outer->extensions;
        const Value args = c.get("args");
        if (args.isMap()) {
            ValueMap textKeys;
            for (const auto &[k, v] : args.map())
                textKeys.insert(Value(k.isString() ? k.toString() : k.toText()), v);
            o.args = textKeys;
        }
        o.forceScriptHost = c.getOptionalBool("force_pyodide");
        o.parentSession = outer->backend;
        m_session = std::make_unique<VornBackend>(std::move(o));
        m_context->backend = m_session.get();
        m_context->host = m_session.get();
        m_item->setExpands(true);
        m_item->setVisual(new VornApp(m_context, m_session.get())); // its page reports the first route
    }
    ~VornAppControl() override
    {
        delete m_item->visual(); // the page views go before the session and the context
        m_session->dispose();
    }

    // The session is made once, on first rendering; later changes of the control keep it.
    void build() override {}

private:
    RenderContext *m_context = nullptr;
    std::shared_ptr<VornAppErrorsHandler> m_errors;
    std::unique_ptr<VornBackend> m_session;
};

} // namespace

std::unique_ptr<ControlView> createVornAppControl(ControlWidget *widget)
{
    return std::make_unique<VornAppControl>(widget);
}

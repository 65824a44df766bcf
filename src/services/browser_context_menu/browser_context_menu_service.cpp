// The web browser's own context menu: the client never runs inside a browser, so switching it
// off and on has nothing to act on; the state is kept for the diagnostics.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "services/service_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class BrowserContextMenuService : public MethodService {
public:
    explicit BrowserContextMenuService(ControlPtr c)
        : MethodService(std::move(c), u"BrowserContextMenu"_s, u"BrowserContextMenuService"_s) {}

protected:
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        if (name != "disable_menu"_L1 && name != "enable_menu"_L1)
            return false;
        VORN_DEBUG(u"BrowserContextMenuService: no browser context menu on the desktop"_s);
        reply({}, std::nullopt);
        return true;
    }
};

} // namespace

VORN_SERVICE(browser_context_menu)
{
    table.add("BrowserContextMenu"_L1,
              [](const ControlPtr &c) { return std::make_unique<BrowserContextMenuService>(c); });
}

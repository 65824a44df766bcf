// The system clipboard's text.

#include "extensions/control_families.h"
#include "services/service_support.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace {

class ClipboardService : public MethodService {
public:
    explicit ClipboardService(ControlPtr c) : MethodService(std::move(c), u"Clipboard"_s, u"ClipboardService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        // Reads and writes the QGuiApplication's clipboard, so the application object must exist.
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (name == "set"_L1) {
            const Value data = args["data"];
            // Strings are copied as they are, nil clears the clipboard to an empty string, and
            // other values are sent as their text form.
            clipboard->setText(data.isString() ? data.toString() : data.isNil() ? QString() : data.toText());
            reply({}, std::nullopt);
        } else if (name == "get"_L1) {
            const QString text = clipboard->text();
            // A null text is answered with nil, while an empty but non-null text is still sent as
            // a string.
            reply(text.isNull() ? Value() : Value(text), std::nullopt);
        } else {
            // Names other than set and get are left unhandled.
            return false;
        }
        return true;
    }
};

} // namespace

VORN_SERVICE(clipboard)
{
    table.add("Clipboard"_L1, [](const ControlPtr &c) { return std::make_unique<ClipboardService>(c); });
}

// Haptic feedback: a desktop has no vibration motor, so every pattern is accepted and ignored.

#include "extensions/control_families.h"
#include "services/service_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Accepts exactly the five pattern names, answering each with an empty success; any other method
// name returns false.
class HapticFeedbackService : public MethodService {
public:
    explicit HapticFeedbackService(ControlPtr c)
        : MethodService(std::move(c), u"HapticFeedback"_s, u"HapticFeedbackService"_s) {}

protected:
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        static const QStringList patterns = {u"heavy_impact"_s, u"light_impact"_s, u"medium_impact"_s,
                                             u"vibrate"_s, u"selection_click"_s};
        if (!patterns.contains(name))
            return false;
        reply({}, std::nullopt);
        return true;
    }
};

} // namespace

// Registers the service for the HapticFeedback control type.
VORN_SERVICE(haptic_feedback)
{
    table.add("HapticFeedback"_L1, [](const ControlPtr &c) { return std::make_unique<HapticFeedbackService>(c); });
}

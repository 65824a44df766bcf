// The preference store of the user and the application (preference_store.h).

#include "extensions/control_families.h"
#include "models/errors.h"
#include "services/service_support.h"
#include "services/shared_preferences/preference_store.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Maps preference method calls onto one PreferenceStore at its default path; the store re-reads
// the file on each call, so changes by other processes show through.
class SharedPreferencesService : public MethodService {
public:
    explicit SharedPreferencesService(ControlPtr c)
        : MethodService(std::move(c), u"SharedPreferences"_s, u"SharedPreferencesService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        if (name == "set"_L1) {
            const Value value = services::required(args, "value");
            // Only texts are stored; a number or bool is refused with its type name rather than
            // converted.
            if (!value.isString())
                throw TypeError(u"Preference values are texts, not "_s + value.typeName());
            m_store.set(services::requiredText(args, "key"), value.toString());
            reply(true, std::nullopt);
        } else if (name == "get"_L1) {
            const std::optional<QString> value = m_store.get(services::requiredText(args, "key"));
            // An absent key, or one holding a non-text value, answers nil.
            reply(value ? Value(*value) : Value(), std::nullopt);
        } else if (name == "contains_key"_L1) {
            reply(m_store.contains(services::requiredText(args, "key")), std::nullopt);
        } else if (name == "get_keys"_L1) {
            ValueList keys;
            // key_prefix is required, yet may be empty to list every key.
            for (const QString &key : m_store.keys(services::requiredText(args, "key_prefix")))
                keys.append(key);
            reply(keys, std::nullopt);
        } else if (name == "remove"_L1) {
            // The store answers true whether or not the key existed.
            reply(m_store.remove(services::requiredText(args, "key")), std::nullopt);
        } else if (name == "clear"_L1) {
            m_store.clear();
            reply(true, std::nullopt);
        } else {
            // Unknown method names are left unhandled.
            return false;
        }
        return true;
    }

private:
    PreferenceStore m_store;
};

} // namespace

VORN_SERVICE(shared_preferences)
{
    table.add("SharedPreferences"_L1,
              [](const ControlPtr &c) { return std::make_unique<SharedPreferencesService>(c); });
}

/*
 * Converts backend messages and their body records between typed structs and Value maps and lists.
 * fromList checks the outer two-element array and maps the action number through
 * messageActionFromWire. Each fromJson then validates its own keys through the required and
 * optional helpers, which throw TypeError naming the record and the key. The toMap methods build
 * maps with reserve and append, so the keys keep the order written.
 */
#include "message.h"

#include "models/errors.h"

#include <algorithm>
#include <limits>

namespace {

// Errors report only the offending value's type name, not its content.
QString describe(const Value &v) { return v.typeName(); }

[[noreturn]] void missingKey(const char *record, const char *key)
{
    throw TypeError(QStringLiteral("%1: missing required key \"%2\"")
                        .arg(QLatin1StringView(record), QLatin1StringView(key)));
}

[[noreturn]] void wrongType(const char *record, const char *key, const char *expected,
                            const Value &got)
{
    throw TypeError(QStringLiteral("%1: key \"%2\" must be %3, got %4")
                        .arg(QLatin1StringView(record), QLatin1StringView(key),
                             QLatin1StringView(expected), describe(got)));
}

// Returns a reference into the map, valid only while the map lives. missingKey never returns, so
// the dereference runs only for a key that was found.
const Value &required(const ValueMap &map, const char *record, const char *key)
{
    const Value *v = map.find(key);
    if (!v)
        missingKey(record, key);
    return *v;
}

qint64 requiredInt(const ValueMap &map, const char *record, const char *key)
{
    const Value &v = required(map, record, key);
    if (!v.isInt())
        wrongType(record, key, "an integer", v);
    return v.toInt();
}

QString requiredText(const ValueMap &map, const char *record, const char *key)
{
    const Value &v = required(map, record, key);
    if (!v.isString())
        wrongType(record, key, "a text", v);
    return v.toString();
}

// An optional text: absent and nil both read as nil.
Value optionalText(const ValueMap &map, const char *record, const char *key)
{
    const Value v = map.value(key);
    if (!v.isNil() && !v.isString())
        wrongType(record, key, "a text or nil", v);
    return v;
}

} // namespace

QString messageActionName(MessageAction action)
{
    switch (action) {
    case MessageAction::registerClient: return QStringLiteral("registerClient");
    case MessageAction::patchControl: return QStringLiteral("patchControl");
    case MessageAction::controlEvent: return QStringLiteral("controlEvent");
    case MessageAction::updateControl: return QStringLiteral("updateControl");
    case MessageAction::invokeControlMethod: return QStringLiteral("invokeControlMethod");
    case MessageAction::sessionCrashed: return QStringLiteral("sessionCrashed");
    }
    // Reached only for a number outside the listed actions, such as one cast directly from an
    // integer.
    return QStringLiteral("unknown");
}

MessageAction messageActionFromWire(qint64 number)
{
    // The check relies on the wire numbers 1 to 6 being contiguous: 0 or 7 throw, and any number
    // in between is a valid member.
    if (number < int(MessageAction::registerClient) || number > int(MessageAction::sessionCrashed))
        throw StateError(QStringLiteral("No element: no message action has the wire number %1")
                             .arg(number));
    return MessageAction(int(number));
}

Value Message::toList() const
{
    return ValueList{Value(int(action)), Value(body)};
}

Message Message::fromList(const Value &list)
{
    // Checks run on the shape first, then the action's type, then its number, then the body, so
    // [9, "x"] raises StateError for the action before the body's type is looked at.
    if (!list.isList() || list.list().size() != 2)
        throw TypeError(QStringLiteral("Message: expected a two-element list, got ") +
                        (list.isList() ? QStringLiteral("a list of %1").arg(list.list().size())
                                       : describe(list)));
    const Value &number = list.list().at(0);
    const Value &body = list.list().at(1);
    if (!number.isInt())
        throw TypeError(QStringLiteral("Message: the action must be an integer, got ") +
                        describe(number));
    const MessageAction action = messageActionFromWire(number.toInt());
    if (!body.isMap())
        throw TypeError(QStringLiteral("Message: the body must be a map, got ") + describe(body));
    return Message{action, body.map()};
}

ValueMap RegisterClientRequestBody::toMap() const
{
    // Key order is session_id, page_name, page; a nil session id is still written.
    ValueMap m;
    m.reserve(3);
    m.append("session_id", sessionId);
    m.append("page_name", pageName);
    m.append("page", page);
    return m;
}

RegisterClientResponseBody RegisterClientResponseBody::fromJson(const ValueMap &map)
{
    static const char record[] = "RegisterClientResponseBody";
    RegisterClientResponseBody body;
    body.sessionId = optionalText(map, record, "session_id");
    const Value &patch = required(map, record, "page_patch");
    if (!patch.isMap())
        wrongType(record, "page_patch", "a map", patch);
    body.pagePatch.reserve(patch.map().size());
    // Entries are copied in wire order, and the first non-text key aborts the whole record.
    for (const auto &[key, value] : patch.map()) {
        if (!key.isString())
            throw TypeError(QStringLiteral("%1: \"page_patch\" keys must be texts, got %2")
                                .arg(QLatin1StringView(record), describe(key)));
        body.pagePatch.append(key, value);
    }
    body.error = optionalText(map, record, "error");
    return body;
}

PatchControlRequestBody PatchControlRequestBody::fromJson(const ValueMap &map)
{
    static const char record[] = "PatchControlRequestBody";
    PatchControlRequestBody body;
    body.id = requiredInt(map, record, "id");
    const Value &patch = required(map, record, "patch");
    if (!patch.isList())
        wrongType(record, "patch", "a list", patch);
    body.patch = patch.list();
    return body;
}

ValueMap ControlEventBody::toMap() const
{
    ValueMap m;
    m.reserve(3);
    m.append("target", target);
    m.append("name", name);
    m.append("data", data);
    return m;
}

ValueMap UpdateControlBody::toMap() const
{
    ValueMap m;
    m.reserve(2);
    m.append("id", id);
    m.append("props", props);
    return m;
}

InvokeMethodRequestBody InvokeMethodRequestBody::fromJson(const ValueMap &map)
{
    static const char record[] = "InvokeMethodRequestBody";
    InvokeMethodRequestBody body;
    body.controlId = requiredInt(map, record, "control_id");
    body.callId = requiredText(map, record, "call_id");
    body.name = requiredText(map, record, "name");
    // An absent "args" reads as nil, so callers get nil rather than an error.
    body.args = map.value("args");
    const Value timeout = map.value("timeout");
    // An absent or nil timeout keeps the 10-second default.
    if (!timeout.isNil()) {
        if (!timeout.isInt())
            wrongType(record, "timeout", "an integer", timeout);
        // Saturated: the wire may carry any integer, and the product must not overflow.
        constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1000000;
        // maxSeconds is 9223372036854, the largest whole number of seconds whose product with
        // 1000000 fits in qint64. A timeout of 10^15 is cut to it, and negative values are cut at
        // its negation.
        body.timeout = Duration::fromSeconds(std::clamp(timeout.toInt(), -maxSeconds, maxSeconds));
    }
    return body;
}

InvokeMethodResponseBody InvokeMethodResponseBody::success(qint64 controlId, const QString &callId,
                                                           Value result)
{
    // Aggregate order is controlId, callId, result, error, so a success carries a nil error.
    return {controlId, callId, std::move(result), Value()};
}

InvokeMethodResponseBody InvokeMethodResponseBody::failure(qint64 controlId, const QString &callId,
                                                           const QString &error)
{
    // The result is nil. An empty error text still counts as a failure in toMap, because it is a
    // text and not nil.
    return {controlId, callId, Value(), Value(error)};
}

ValueMap InvokeMethodResponseBody::toMap() const
{
    ValueMap m;
    m.reserve(4);
    m.append("control_id", controlId);
    m.append("call_id", callId);
    // A non-nil error forces a nil result, so a record holding both sends only the error.
    m.append("result", error.isNil() ? result : Value());
    m.append("error", error);
    return m;
}

SessionCrashedBody SessionCrashedBody::fromJson(const ValueMap &map)
{
    // The message key is required and must be text.
    return {requiredText(map, "SessionCrashedBody", "message")};
}

ValueMap PaddingData::toMap() const
{
    ValueMap m;
    m.reserve(4);
    m.append("top", top);
    m.append("right", right);
    m.append("bottom", bottom);
    m.append("left", left);
    return m;
}

ValueMap PageMediaData::toMap() const
{
    ValueMap m;
    m.reserve(6);
    // Each padding is nested as its own four-key map in top, right, bottom, left order.
    m.append("padding", padding.toMap());
    m.append("view_padding", viewPadding.toMap());
    m.append("view_insets", viewInsets.toMap());
    m.append("device_pixel_ratio", devicePixelRatio);
    m.append("orientation", orientation);
    m.append("always_use_24_hour_format", alwaysUse24HourFormat);
    return m;
}

#pragma once

// The messages exchanged with the backend and their body records. On the wire a message is
// a two-element array: the action's number and the body map. Body maps are written with
// their keys in a fixed order; keys that may be nil are always written.

#include "models/value.h"

#include <QString>

enum class MessageAction : int {
    registerClient = 1,
    patchControl = 2,
    controlEvent = 3,
    updateControl = 4,
    invokeControlMethod = 5,
    sessionCrashed = 6,
};

// Name of an action for diagnostics ("registerClient", ...).
QString messageActionName(MessageAction action);
// The action with this wire number; throws StateError when there is none.
MessageAction messageActionFromWire(qint64 number);

struct Message {
    MessageAction action = MessageAction::registerClient;
    ValueMap body;

    // [action number, body]
    Value toList() const;
    // Throws StateError for an unknown action number, TypeError for any other shape.
    static Message fromList(const Value &list);

    bool operator==(const Message &) const = default;
};

// Client to backend, action 1.
struct RegisterClientRequestBody {
    Value sessionId; // always nil from this client
    QString pageName;
    ValueMap page;
    ValueMap toMap() const;
};

// Backend to client, action 1.
struct RegisterClientResponseBody {
    Value sessionId;   // text or nil
    ValueMap pagePatch; // text keys only
    Value error;       // text or nil; nil or empty means success
    bool succeeded() const { return error.isNil() || error.utf8().isEmpty(); }
    static RegisterClientResponseBody fromJson(const ValueMap &map);
};

// Backend to client, action 2.
struct PatchControlRequestBody {
    qint64 id = 0;
    ValueList patch; // tree index first, then operations
    static PatchControlRequestBody fromJson(const ValueMap &map);
};

// Client to backend, action 3.
struct ControlEventBody {
    qint64 target = 0;
    QString name;
    Value data;
    ValueMap toMap() const;
};

// Client to backend, action 4.
struct UpdateControlBody {
    qint64 id = 0;
    ValueMap props;
    ValueMap toMap() const;
};

// Backend to client, action 5.
struct InvokeMethodRequestBody {
    qint64 controlId = 0;
    QString callId;
    QString name;
    Value args;
    Duration timeout = Duration::fromSeconds(10);
    static InvokeMethodRequestBody fromJson(const ValueMap &map);
};

// Client to backend, action 5. A failed call carries nil as its result, whatever the
// record holds; a successful one carries a nil error.
struct InvokeMethodResponseBody {
    qint64 controlId = 0;
    QString callId;
    Value result;
    Value error; // text or nil
    static InvokeMethodResponseBody success(qint64 controlId, const QString &callId, Value result);
    static InvokeMethodResponseBody failure(qint64 controlId, const QString &callId,
                                            const QString &error);
    ValueMap toMap() const;
};

// Backend to client, action 6.
struct SessionCrashedBody {
    QString message;
    static SessionCrashedBody fromJson(const ValueMap &map);
};

struct PaddingData {
    double top = 0, right = 0, bottom = 0, left = 0;
    ValueMap toMap() const;
    bool operator==(const PaddingData &) const = default;
};

// The page's "media" property and the data of its "media_change" event.
struct PageMediaData {
    PaddingData padding;
    PaddingData viewPadding;
    PaddingData viewInsets;
    double devicePixelRatio = 0;
    QString orientation = QStringLiteral("portrait");
    bool alwaysUse24HourFormat = false;
    ValueMap toMap() const;
    bool operator==(const PageMediaData &) const = default;
};

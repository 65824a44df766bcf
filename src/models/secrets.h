#pragma once

// Obscured texts stay out of diagnostics. A control whose "password" is set holds a secret in
// its "value": every diagnostic line and error text shows the mask instead. Value::toText()
// masks the "value" of any map that says "password" itself (control maps in registration
// answers and patches, controls); messages that name a control only by id (patches, updates,
// events, method calls) are masked by looking the control up.

#include "models/value.h"

#include <QLatin1StringView>

namespace secrets {

inline constexpr QLatin1StringView kMask{"********"};

// "password" holds anything but nil or false.
bool obscures(const ValueMap &props);
bool obscures(const Control &control);

// The value with every text inside it (map keys aside) replaced by the mask.
Value masked(const Value &value);

// The patch as a diagnostic may show it: the value of every replace or add of "value" on an
// obscured control under root masked (a control the same patch makes obscured counts).
ValueList maskedPatch(const ControlPtr &root, const ValueList &patch);

// The text with what every obscured field under root holds (and the texts in more) replaced by
// the mask: for crash texts and tracebacks from the backend, which may quote a secret.
QString scrubbed(QString text, const Control *root, const QStringList &more = {});

} // namespace secrets

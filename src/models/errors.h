#pragma once

// Every failure the client raises carries a message text; the subclasses let callers tell
// the kinds apart (a stream waiting for more bytes is not an error at all, for instance).

#include <QString>
#include <stdexcept>

class VornError : public std::runtime_error {
public:
    explicit VornError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A value of the wrong type where a typed one was required.
class TypeError : public VornError {
public:
    using VornError::VornError;
};

// A text or number that does not follow its grammar (date-time, hex color, ...).
class FormatError : public VornError {
public:
    using VornError::VornError;
};

// Lookup in a fixed table (message actions, enumerations) found nothing.
class StateError : public VornError {
public:
    using VornError::VornError;
};

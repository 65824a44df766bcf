#pragma once

// The one diagnostic printer. Silent unless the client was started with "--debug";
// every diagnostic line of the client goes through it.

#include <QString>

namespace diagnostics {

void setEnabled(bool enabled);
bool enabled();

// Writes one line to stderr when enabled. Prefer the macro below: it skips building
// the text at all when diagnostics are off.
void print(const QString &line);

// Lines written so far are also handed to this sink when set (tests capture them).
using Sink = void (*)(const QString &line);
void setSink(Sink sink);

} // namespace diagnostics

#define VORN_DEBUG(expr)                                                                           \
    do {                                                                                           \
        if (diagnostics::enabled())                                                                \
            diagnostics::print(expr);                                                              \
    } while (0)

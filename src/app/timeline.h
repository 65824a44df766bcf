#pragma once

// The start-up timeline: named moments of a start (and of the first page's build), each written
// as "<name> <seconds on the monotonic clock>" to the file that VORN_TIMELINE names, so that a
// benchmark can place them beside its own clock (Python's time.monotonic() reads the same one)
// without the cost of the debug output. With "--debug" each moment is also a diagnostic line.
// Safe to call from any thread; costs nothing but a check when neither is on.

namespace vorn::app::timeline {

void mark(const char *name);

} // namespace vorn::app::timeline

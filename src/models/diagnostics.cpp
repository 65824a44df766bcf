/*
 * Holds two process-wide settings, kept in atomics so any thread may read them: a stderr switch
 * and an optional sink. print hands each line to the sink first, then to stderr when enabled.
 */
#include "diagnostics.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_enabled{false};
std::atomic<diagnostics::Sink> g_sink{nullptr};
} // namespace

namespace diagnostics {

void setEnabled(bool enabled) { g_enabled = enabled; }
bool enabled() { return g_enabled || g_sink.load() != nullptr; }

void print(const QString &line)
{
    if (Sink sink = g_sink.load())
        sink(line);
    if (g_enabled) {
        const QByteArray utf8 = line.toUtf8();
        std::fprintf(stderr, "%s\n", utf8.constData());
    }
}

void setSink(Sink sink) { g_sink = sink; }

} // namespace diagnostics

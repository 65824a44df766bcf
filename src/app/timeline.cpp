/*
 * Opens the timeline file once, on the first mark, and keeps it open for the process. Each mark
 * then reads the monotonic clock only if that file is open or diagnostics are on. It formats the
 * moment as a single line, writes it with one call, and mirrors it as a debug message.
 */
#include "app/timeline.h"

#include "models/diagnostics.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace vorn::app::timeline {

namespace {

int timelineFile()
{
    // The local static is opened once, even when several threads call in at the same time. It
    // stays -1 when VORN_TIMELINE is unset or the open fails, and later calls never retry.
    static const int fd = [] {
        const QByteArray path = qgetenv("VORN_TIMELINE");
        return path.isEmpty() ? -1 : ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return fd;
}

} // namespace

void mark(const char *name)
{
    const int fd = timelineFile();
    if (fd < 0 && !diagnostics::enabled())
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    if (fd >= 0) {
        char line[128];
        const int n = std::snprintf(line, sizeof line, "%s %.6f\n", name, seconds);
        // One write per line: lines from several threads never mix.
        if (n > 0 && ::write(fd, line, size_t(std::min<int>(n, sizeof line - 1))) < 0)
            return;
    }
    VORN_DEBUG(QStringLiteral("Timeline: %1 at %2 s").arg(QString::fromLatin1(name)).arg(seconds, 0, 'f', 6));
}

} // namespace vorn::app::timeline

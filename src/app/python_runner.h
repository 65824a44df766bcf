#pragma once

// The embedded Python runner. One interpreter lives on its own thread: it is initialised, runs
// one program and is finalised on that thread, so nothing the program does can block or end the
// client's UI thread. The interpreter is configured in isolation (no user site, no PYTHON*
// variables) with the program's folder and the system's dist-packages importable.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace vorn::app {

class VendrelPython {
public:
    using Environment = QList<QPair<QString, QString>>;
    // Called on the interpreter thread when the script has ended: nothing on success (SystemExit
    // counts as success: the exit code travels over the callback connection), else the error.
    using Done = std::function<void(const std::optional<QString> &error)>;

    static VendrelPython &instance();

    // Sets the variables in the process environment, then runs the script on the interpreter
    // thread with appPath's folder first on sys.path. Only one program per process: a second
    // call reports an error through done at once.
    void runProgram(const QString &appPath, const Environment &environment, const QString &script, Done done);

    bool isRunning() const;

    // Asks a running program to end (SystemExit raised on the interpreter thread the next time it
    // runs Python code), then calls wake, then waits up to timeoutMs for the interpreter to
    // finish. True when it has. A program idle in a blocking wait only runs code again when
    // something happens to it: wake is where the caller makes that happen (closing its
    // connections), after the request is in place.
    bool shutdown(int timeoutMs, const std::function<void()> &wake = {});

    VendrelPython(const VendrelPython &) = delete;
    VendrelPython &operator=(const VendrelPython &) = delete;

    struct State; // the interpreter thread's phase, shared with it

private:
    VendrelPython() = default;
    ~VendrelPython();
    State *state();
    State *m_state = nullptr;
};

} // namespace vorn::app

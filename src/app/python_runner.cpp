// Python.h first: it must precede every standard and Qt header.
#define PY_SSIZE_T_CLEAN
#undef slots
#include <Python.h>

#include "app/python_runner.h"
#include "app/timeline.h"

#include <QByteArray>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#ifndef VORN_PYTHON_HOME
// Becomes PyConfig.home in runOnThisThread unless the build defines another value.
#define VORN_PYTHON_HOME "/usr"
#endif
#ifndef VORN_PYTHON_DIST_PACKAGES
// Appended to the end of sys.path by runOnThisThread, so the entries already on sys.path and the
// program's folder are searched before it.
#define VORN_PYTHON_DIST_PACKAGES "/usr/lib/python3/dist-packages"
#endif

namespace vorn::app {

// Shared by the calling thread and the interpreter thread; phase and stopRequested are only
// touched under mutex. The phase moves Idle, Starting (runProgram), Running (after
// initialisation), Finalizing, Finished, and never back, and changed is notified only on Finished,
// which is what shutdown waits for. stopRequested keeps a repeated shutdown from queuing a second
// pending call.
struct VendrelPython::State {
    enum Phase { Idle, Starting, Running, Finalizing, Finished };
    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Idle;
    bool stopRequested = false;
    std::thread thread;
};

namespace {

// Either part of the status may be null: with only err_msg set the text is "cannot start Python:
// <err_msg>", with neither it is just "cannot start Python".
QString statusText(const PyStatus &status)
{
    QString text = QStringLiteral("cannot start Python");
    if (status.func)
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(status.func));
    if (status.err_msg)
        text += QStringLiteral(": ") + QString::fromUtf8(status.err_msg);
    return text;
}

// Text of the pending exception with its traceback; clears it. Never PyErr_Print: it would end
// the process on SystemExit.
QString takeExceptionText()
{
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // Normalising makes value an exception instance, which is what format_exception expects.
    PyErr_NormalizeException(&type, &value, &traceback);
    QString text = QStringLiteral("unknown Python error");
    // If the traceback module cannot be imported or formatting fails, the text stays "unknown
    // Python error".
    if (PyObject *module = PyImport_ImportModule("traceback")) {
        PyObject *lines = PyObject_CallMethod(module, "format_exception", "OOO", type ? type : Py_None,
                                              value ? value : Py_None, traceback ? traceback : Py_None);
        if (lines) {
            PyObject *empty = PyUnicode_FromString("");
            PyObject *joined = empty ? PyUnicode_Join(empty, lines) : nullptr;
            if (joined)
                text = QString::fromUtf8(PyUnicode_AsUTF8(joined));
            Py_XDECREF(joined);
            Py_XDECREF(empty);
            Py_DECREF(lines);
        }
        Py_DECREF(module);
    }
    // Clears any error raised while formatting, so no exception is left pending for the caller;
    // the fetched references are owned and released below.
    PyErr_Clear();
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

// Puts folder's absolute path at the front or the end of sys.path unless it is already there.
// Returns false when decoding, the containment test or the list change raised, leaving the
// exception set for takeExceptionText.
bool prependPath(PyObject *path, const QString &folder, bool front)
{
    PyObject *item = PyUnicode_DecodeFSDefault(QFileInfo(folder).absoluteFilePath().toLocal8Bit().constData());
    if (!item)
        return false;
    const int present = PySequence_Contains(path, item);
    int rc = 0;
    if (present == 0)
        rc = front ? PyList_Insert(path, 0, item) : PyList_Append(path, item);
    Py_DECREF(item);
    // present is -1 when the containment test itself raised.
    return present >= 0 && rc == 0;
}

// Runs on the interpreter thread as the pending call queued by shutdown; returning -1 with
// SystemExit set makes the running Python code raise it.
int raiseSystemExit(void *)
{
    PyErr_SetNone(PyExc_SystemExit);
    return -1;
}

// The interpreter's whole lifetime on the calling thread: initialise, extend sys.path, run the
// script as __main__, finalise. Gives the error text, or nothing when the script ended normally or
// through SystemExit.
std::optional<QString> runOnThisThread(const QString &appPath, const QByteArray &script,
                                       VendrelPython::State *state)
{
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    PyStatus status = PyConfig_SetBytesString(&config, &config.home, VORN_PYTHON_HOME);
    if (!PyStatus_Exception(status))
        status = PyConfig_SetBytesString(&config, &config.program_name, "vorn");
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    // Cleared on every path before the status check, so a failed setup does not leak the config's
    // strings.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        return statusText(status);
    timeline::mark("python_initialized");

    {
        std::lock_guard lock(state->mutex);
        // Running is set only once initialisation succeeded, so shutdown queues its pending call
        // only when an interpreter exists to take it.
        state->phase = VendrelPython::State::Running;
    }

    std::optional<QString> error;
    PyObject *path = PySys_GetObject("path"); // borrowed
    const QString appDir = QFileInfo(appPath).absolutePath();
    if (!path || !PyList_Check(path) || !prependPath(path, appDir, true)
        || !prependPath(path, QStringLiteral(VORN_PYTHON_DIST_PACKAGES), false)) {
        error = takeExceptionText();
    } else {
        // The script is handed over as an in-memory file, it never touches the disk.
        FILE *file = fmemopen(const_cast<char *>(script.constData()), size_t(script.size()), "r");
        if (!file) {
            error = QStringLiteral("cannot open the bootstrap script");
        } else {
            PyObject *mainModule = PyImport_AddModule("__main__"); // borrowed
            PyObject *globals = mainModule ? PyModule_GetDict(mainModule) : nullptr;
            PyObject *result = globals ? PyRun_FileExFlags(file, "<vorn bootstrap>", Py_file_input, globals,
                                                           globals, 1, nullptr)
                                       : nullptr;
            // PyRun_FileExFlags is called with closeit set to 1 and closes the file itself; only
            // when it was never called must the file be closed here.
            if (!globals)
                std::fclose(file);
            if (result) {
                Py_DECREF(result);
            } else if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
                // The program's end: its code went over the callback connection already.
                PyErr_Clear();
            } else {
                // Any other exception, including one raised by the program itself, becomes the
                // error text with its traceback.
                error = takeExceptionText();
            }
        }
    }

    {
        std::lock_guard lock(state->mutex);
        // Set before Py_FinalizeEx so shutdown stops queuing pending calls on an interpreter being
        // torn down.
        state->phase = VendrelPython::State::Finalizing;
    }
    Py_FinalizeEx();
    return error;
}

} // namespace

VendrelPython &VendrelPython::instance()
{
    // Function-local static: created on first use, destroyed during static destruction.
    static VendrelPython runner;
    return runner;
}

VendrelPython::~VendrelPython()
{
    // Reached only from static destruction at a normal exit; a thread still inside Python is
    // left to the process end rather than joined forever.
    if (m_state && m_state->thread.joinable()) {
        bool finished;
        {
            std::lock_guard lock(m_state->mutex);
            finished = m_state->phase == State::Finished;
        }
        // Finished is set just before done is called, so a join here waits at most for done to
        // return.
        if (finished)
            m_state->thread.join();
        else
            m_state->thread.detach();
    }
}

VendrelPython::State *VendrelPython::state()
{
    // Created on first use and not deleted by the destructor, so a detached thread still holding
    // this pointer keeps valid state.
    if (!m_state)
        m_state = new State;
    return m_state;
}

void VendrelPython::runProgram(const QString &appPath, const Environment &environment, const QString &script,
                               Done done)
{
    State *s = state();
    {
        std::lock_guard lock(s->mutex);
        // Any phase but Idle refuses, including Finished: a second runProgram after the first
        // program ended still gets the error.
        if (s->phase != State::Idle) {
            if (done)
                done(QStringLiteral("the Python runner has already run a program in this process"));
            return;
        }
        s->phase = State::Starting;
    }
    // Set before the thread starts, so the interpreter, initialised on that thread, finds them in
    // the process environment.
    for (const auto &[name, value] : environment)
        qputenv(name.toUtf8().constData(), value.toUtf8());
    // The isolated interpreter installs no signal handlers, so a program writing to a socket its
    // peer has closed would end the whole client with SIGPIPE; it gets EPIPE (an OSError) instead.
    std::signal(SIGPIPE, SIG_IGN);

    const QByteArray bytes = script.toUtf8();
    s->thread = std::thread([s, appPath, bytes, done = std::move(done)]() {
        const std::optional<QString> error = runOnThisThread(appPath, bytes, s);
        {
            std::lock_guard lock(s->mutex);
            // Finished is set and announced before done runs, so a done that calls isRunning sees
            // false.
            s->phase = State::Finished;
        }
        s->changed.notify_all();
        if (done)
            done(error);
    });
}

bool VendrelPython::isRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    // True from runProgram's start through finalisation, Starting included.
    return m_state->phase != State::Idle && m_state->phase != State::Finished;
}

bool VendrelPython::shutdown(int timeoutMs, const std::function<void()> &wake)
{
    if (m_state) {
        std::lock_guard lock(m_state->mutex);
        // Only in Running: in Starting no interpreter exists yet to take the call, and in
        // Finalizing it is going away. stopRequested keeps a repeated shutdown from queuing a
        // second SystemExit.
        if (m_state->phase == State::Running && !m_state->stopRequested) {
            m_state->stopRequested = true;
            Py_AddPendingCall(&raiseSystemExit, nullptr);
        }
    }
    // Called without the lock held and after the request is queued, so anything it wakes already
    // meets the pending SystemExit.
    if (wake)
        wake();
    if (!m_state)
        return true;
    std::unique_lock lock(m_state->mutex);
    // Nothing was ever started: there is nothing to wait for.
    if (m_state->phase == State::Idle)
        return true;
    // Waits on the predicate, so spurious wake-ups do not end the wait early; with timeoutMs 0 and
    // the phase still Running it gives false at once.
    const bool finished = m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_state->phase == State::Finished;
    });
    lock.unlock();
    // Joined after unlocking, since the thread may still be inside done; the joinable check makes
    // a later shutdown return true without joining twice.
    if (finished && m_state->thread.joinable())
        m_state->thread.join();
    return finished;
}

} // namespace vorn::app

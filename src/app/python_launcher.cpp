/*
 * Runs a packaged Python program through a runner whose completion callback arrives on the
 * interpreter thread, and learns its exit code over a loopback TCP callback. A listener on an
 * OS-chosen localhost port and a random token go into the program's environment, with a bootstrap
 * script that connects, sends the token line, sends the exit number and closes. Connections wait
 * in a peer table until a token line matches. The first verified one closes the listener, and its
 * disconnect makes closeOutServer parse the code and emit exitRequested or failed. EarlyProgram
 * opens the same listener with POSIX sockets before the application object exists, and adopt()
 * hands its socket, token and runner result to a launcher.
 */
#include "app/python_launcher.h"

#include "app/python_runner.h"
#include "models/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::app {

namespace {

// Placeholders are replaced by Python literals made by pythonStringLiteral/pythonArgvLiteral.
const char *const kBootstrapTemplate = R"PY(import os, runpy, socket, sys, traceback

os.environ["CRYPTOGRAPHY_OPENSSL_NO_LEGACY"] = "1"
os.environ["OPENBLAS_NUM_THREADS"] = "1"


def _vorn_find_library(name, interpreter_find):
    # A native library name that is an existing path is taken as it is, before the
    # interpreter's own lookup.
    if name and os.path.exists(name):
        return name
    return interpreter_find(name)


def _vorn_patch_ctypes(name, module):
    if name == "ctypes.util":
        interpreter_find = module.find_library
        module.find_library = lambda lib: _vorn_find_library(lib, interpreter_find)
    else:
        cdll_init = module.CDLL.__init__

        def init(self, lib, *args, **kwargs):
            if isinstance(lib, str) and os.sep not in lib and not os.path.exists(lib):
                import ctypes.util
                found = ctypes.util.find_library(lib)
                if found:
                    lib = found
            cdll_init(self, lib, *args, **kwargs)

        module.CDLL.__init__ = init


class _VornLibraryLookup:
    # Installs the lookup when the program first imports ctypes, so that programs which never
    # load native libraries do not pay for importing it at start-up.
    def find_spec(self, name, path=None, target=None):
        if name not in ("ctypes", "ctypes.util"):
            return None
        for finder in sys.meta_path:
            find = getattr(finder, "find_spec", None)
            if finder is self or find is None:
                continue
            found = find(name, path, target)
            if found is not None:
                break
        else:
            return None
        exec_module = found.loader.exec_module

        def exec_and_patch(module):
            exec_module(module)
            _vorn_patch_ctypes(name, module)

        found.loader.exec_module = exec_and_patch
        return found


sys.meta_path.insert(0, _VornLibraryLookup())
for _vorn_name in ("ctypes", "ctypes.util"):
    if _vorn_name in sys.modules:
        _vorn_patch_ctypes(_vorn_name, sys.modules[_vorn_name])

_vorn_out = open({outLogFilename}, "w", buffering=1, encoding="utf-8", errors="backslashreplace")

_vorn_token = os.environ.pop("VORN_PYTHON_CALLBACK_TOKEN", "")
_vorn_addr = os.environ.get("VORN_PYTHON_CALLBACK_SOCKET_ADDR", "")
if ":" in _vorn_addr:
    _vorn_host, _vorn_port = _vorn_addr.rsplit(":", 1)
    _vorn_callback = socket.create_connection((_vorn_host, int(_vorn_port)))
else:
    _vorn_callback = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    _vorn_callback.connect(_vorn_addr)
_vorn_callback.sendall((_vorn_token + "\n").encode("ascii"))
del _vorn_token

sys.stdout = _vorn_out
sys.stderr = _vorn_out

_vorn_reported = False


def _vorn_exit_number(code):
    if code is None:
        return 0
    if isinstance(code, int):
        return code
    print(code, file=sys.stderr)
    return 1


def _vorn_report(number):
    global _vorn_reported
    if _vorn_reported:
        return
    _vorn_reported = True
    try:
        _vorn_callback.sendall(str(number).encode("ascii"))
    finally:
        _vorn_out.close()
        _vorn_callback.close()


def _vorn_exit(code=None):
    # Reports the code; the client decides what happens to the process. Raising SystemExit
    # still unwinds the program the way Python programs expect.
    _vorn_report(_vorn_exit_number(code))
    raise SystemExit(code)


sys.exit = _vorn_exit

_vorn_failed = False
try:
    try:
        import certifi
    except ImportError:
        certifi = None
    if certifi is not None:
        os.environ["REQUESTS_CA_BUNDLE"] = certifi.where()
        os.environ["SSL_CERT_FILE"] = certifi.where()
        if os.environ.get("VORN_PLATFORM") == "android":
            import ssl
            ssl._create_default_https_context = lambda: ssl.create_default_context(cafile=certifi.where())
    sys.argv = {argv}
    runpy.run_module({module_name}, run_name="__main__", alter_sys=True)
except SystemExit as exit_request:
    _vorn_report(_vorn_exit_number(exit_request.code))
except BaseException:
    traceback.print_exc()
    _vorn_failed = True
finally:
    _vorn_report(100 if _vorn_failed else 0)
)PY";

// Bytes an unverified connection may send without a newline before it is dropped; a real token
// line is 64 hex characters.
constexpr int kMaxTokenLine = 256;
// Connections that have not proven themselves yet: a few at most, for a short while. Other
// local processes can reach the port; idle connections by the hundred would use up our files.
constexpr int kMaxUnverifiedPeers = 4;
// Milliseconds a new connection has to send a matching token line, counted from its acceptance.
constexpr int kTokenTimeoutMs = 2000;
// The report buffer holds at most one byte more than this, so an overlong report stays too long to
// parse as a short number.
constexpr int kMaxOutput = 64;
// Milliseconds to wait, after the runner says the program ended, for the exit report that may
// still be in flight.
constexpr int kRunnerGraceMs = 300;

} // namespace

QString pythonStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    const QList<uint> codePoints = text.toUcs4();
    for (uint c : codePoints) {
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c == '"')
            out += QLatin1String("\\\"");
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c == '\t')
            out += QLatin1String("\\t");
        else if (c < 0x20 || c == 0x7f)
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else if (c < 0x7f)
            out += QChar(char16_t(c));
        else if (c <= 0xffff)
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\U%1").arg(c, 8, 16, QLatin1Char('0'));
    }
    out += u'"';
    return out;
}

QString pythonArgvLiteral(const QStringList &arguments)
{
    // An empty list still yields one empty element, so the program's sys.argv[0] exists.
    if (arguments.isEmpty())
        return QStringLiteral("[\"\"]");
    QStringList items;
    items.reserve(arguments.size());
    for (const QString &argument : arguments)
        items.append(pythonStringLiteral(argument));
    // For example, the arguments a b and x"y give ["a b","x\"y"].
    return u'[' + items.join(u',') + u']';
}

// Fills the template's three placeholders in one left-to-right pass. Replacement text is never
// rescanned, so an argument that contains "{argv}" stays literal.
QString bootstrapScript(const QString &consoleLogPath, const QStringList &arguments, const QString &moduleName)
{
    const QString source = QString::fromUtf8(kBootstrapTemplate);
    // Only these three names match, so any other braces in the template are copied unchanged.
    static const QRegularExpression placeholder(QStringLiteral("\\{(outLogFilename|module_name|argv)\\}"));
    QString out;
    out.reserve(source.size() + 256);
    qsizetype last = 0;
    auto it = placeholder.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the template text between the previous match and this one.
        out += QStringView(source).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        if (name == QLatin1String("outLogFilename"))
            out += pythonStringLiteral(consoleLogPath);
        else if (name == QLatin1String("module_name"))
            out += pythonStringLiteral(moduleName);
        else
            out += pythonArgvLiteral(arguments);
        last = match.capturedEnd();
    }
    // Copies the tail after the last placeholder, or the whole template if none matched.
    out += QStringView(source).mid(last);
    return out;
}

PythonLauncher::PythonLauncher(QObject *parent) : QObject(parent)
{
    // The default runner hands the program to the interpreter singleton; setRunner replaces it.
    m_runner = [](const QString &appPath, const Environment &env, const QString &script, Done done) {
        VendrelPython::instance().runProgram(appPath, env, script, std::move(done));
    };
}

PythonLauncher::~PythonLauncher() = default;

void PythonLauncher::setRunner(Runner runner) { m_runner = std::move(runner); }

namespace {

// 32 bytes from the system generator, hex-encoded to 64 characters of 0-9a-f. The token therefore
// never contains the newline that ends the token line.
QByteArray newToken()
{
    quint64 random[4];
    QRandomGenerator::system()->fillRange(random);
    return QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex();
}

// Hands the program, its environment with the callback's address and token, and the bootstrap
// script to the runner.
void runProgram(const PythonLauncher::Runner &runner, const PythonLauncher::Options &options, quint16 port,
                const QByteArray &token, PythonLauncher::Done done)
{
    PythonLauncher::Environment env = options.environment;
    env.append({QString::fromLatin1(PythonLauncher::addressVariable), QStringLiteral("127.0.0.1:%1").arg(port)});
    env.append({QString::fromLatin1(PythonLauncher::tokenVariable), QString::fromLatin1(token)});
    runner(QDir(options.appDir).filePath(QStringLiteral("main.pyc")), env,
           bootstrapScript(options.consoleLogPath, options.arguments), std::move(done));
}

} // namespace

// The QPointer means a launcher destroyed before the program ends receives no call. The queued
// call on the application object runs onRunnerDone on the main thread.
PythonLauncher::Done PythonLauncher::doneHere()
{
    QPointer<PythonLauncher> self(this);
    return [self](const std::optional<QString> &error) {
        // Runs on the interpreter thread: hop over to ours.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, error] { if (self) self->onRunnerDone(error); }, Qt::QueuedConnection);
    };
}

void PythonLauncher::start(const Options &options)
{
    // Port 0 lets the system choose a free port. A listen failure is reported through a queued
    // call, so failed is emitted only after start() has returned.
    m_consoleLogPath = options.consoleLogPath;
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        const QString why = m_server->errorString();
        QMetaObject::invokeMethod(this, [this, why] { finishWithError(why); }, Qt::QueuedConnection);
        return;
    }
    VORN_DEBUG(QStringLiteral("Python output TCP Server is listening on port %1").arg(m_server->serverPort()));
    connect(m_server, &QTcpServer::newConnection, this, &PythonLauncher::onNewConnection);
    // The token is made before the runner starts because the environment has to carry it.
    m_token = newToken();
    runProgram(m_runner, options, m_server->serverPort(), m_token, doneHere());
}

// Shared by the runner's callback on the interpreter thread and adopt() on the main thread, under
// the mutex. A result that arrives before adoption is stored and replayed; one that arrives later
// goes straight to forward.
struct EarlyProgram::Report {
    std::mutex mutex;
    bool ended = false;
    std::optional<QString> error;
    PythonLauncher::Done forward; // set once a launcher adopted the program
};

std::shared_ptr<EarlyProgram> EarlyProgram::start(const PythonLauncher::Options &options, PythonLauncher::Runner runner)
{
    // Binds a plain loopback socket to port 0 and reads the chosen port back with getsockname. The
    // backlog of 8 holds the bootstrap's connection until a launcher adopts the socket. On any
    // failure this returns null, and the destructor closes the descriptor.
    std::shared_ptr<EarlyProgram> program(new EarlyProgram);
    program->m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (program->m_socket < 0 || ::bind(program->m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(program->m_socket, 8) != 0
        || ::getsockname(program->m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return nullptr;
    program->m_token = newToken();
    program->m_consoleLogPath = options.consoleLogPath;
    program->m_report = std::make_shared<Report>();
    // Without a runner, uses the same default as the launcher's constructor.
    if (!runner) {
        runner = [](const QString &appPath, const PythonLauncher::Environment &env, const QString &script,
                    PythonLauncher::Done done) {
            VendrelPython::instance().runProgram(appPath, env, script, std::move(done));
        };
    }
    // getsockname gives the port in network byte order; ntohs turns it back into a number for the
    // address string.
    runProgram(runner, options, ntohs(address.sin_port), program->m_token,
               [report = program->m_report](const std::optional<QString> &error) {
                   std::lock_guard lock(report->mutex);
                   report->ended = true;
                   report->error = error;
                   if (report->forward)
                       report->forward(error);
               });
    return program;
}

// The descriptor is -1 once adopt() has taken it, so only an unadopted socket is closed here.
EarlyProgram::~EarlyProgram()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

// Takes the early listener, token, log path and runner result, so the launcher continues the way
// start() would have.
void PythonLauncher::adopt(const std::shared_ptr<EarlyProgram> &program)
{
    m_server = new QTcpServer(this);
    // Sets the early program's descriptor to -1, so its destructor cannot close a socket the
    // server now owns; a descriptor the server rejects is closed here instead.
    const int socket = std::exchange(program->m_socket, -1);
    if (!m_server->setSocketDescriptor(socket)) {
        ::close(socket);
        const QString why = m_server->errorString();
        QMetaObject::invokeMethod(this, [this, why] { finishWithError(why); }, Qt::QueuedConnection);
        return;
    }
    VORN_DEBUG(QStringLiteral("Python output TCP Server is listening on port %1").arg(m_server->serverPort()));
    connect(m_server, &QTcpServer::newConnection, this, &PythonLauncher::onNewConnection);
    // A connection that waits in the queue already is announced as soon as the loop runs.
    m_token = program->m_token;
    m_consoleLogPath = program->m_consoleLogPath;
    // The call is made while holding the lock, which is fine because done only queues work to the
    // main thread. Either branch delivers the result exactly once.
    const Done done = doneHere();
    std::lock_guard lock(program->m_report->mutex);
    if (program->m_report->ended)
        done(program->m_report->error);
    else
        program->m_report->forward = done;
}

void PythonLauncher::onNewConnection()
{
    // Drains every pending connection; the null check covers a server that is already gone.
    while (QTcpSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        VORN_DEBUG(QStringLiteral("Connection from: %1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
        // Serials only increase, which lets dropSurplusPeers find the oldest unverified
        // connection.
        m_peers.insert(socket, Peer{{}, false, ++m_peerSerial});
        // The timer's context is the socket, so it dies with it. The lookup skips a peer that was
        // dropped or verified meanwhile.
        QTimer::singleShot(kTokenTimeoutMs, socket, [this, socket] {
            auto it = m_peers.find(socket);
            if (it != m_peers.end() && !it->verified)
                dropPeer(it, QStringLiteral("Dropping a callback connection that sent no token in time"));
        });
        // The new connection has the highest serial, so it is never the one dropped here.
        dropSurplusPeers();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                onDisconnected(socket);
        });
        // Bytes may have arrived before readyRead was connected; read them now.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Before verification, collects bytes until a newline and checks the token; afterwards, appends to
// the exit report. For example, "<token>\n42" in one read verifies the peer and keeps "42".
void PythonLauncher::onReadyRead(QTcpSocket *socket)
{
    auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    Peer &peer = *it;
    QByteArray data = socket->readAll();
    if (!peer.verified) {
        peer.pending += data;
        const qsizetype newline = peer.pending.indexOf('\n');
        if (newline < 0) {
            if (peer.pending.size() > kMaxTokenLine)
                dropPeer(it, QStringLiteral("Dropping a callback connection without a token"));
            return;
        }
        const QByteArray token = peer.pending.left(newline);
        // After the launcher is done, even a correct token is refused.
        if (m_done || token != m_token) {
            dropPeer(it, QStringLiteral("Dropping a callback connection with a wrong token"));
            return;
        }
        peer.verified = true;
        m_verifiedSeen = true;
        // The bootstrap connects once: nobody else needs the port any more.
        if (m_server)
            m_server->close();
        // Bytes after the newline are the start of the exit report.
        data = peer.pending.mid(newline + 1);
        peer.pending.clear();
    }
    // Only a short decimal code is expected; anything longer is not one and reads as 0.
    if (m_output.size() <= kMaxOutput)
        m_output += data.left(kMaxOutput + 1 - m_output.size());
}

// Rescans after each drop until no more than kMaxUnverifiedPeers unverified peers remain. With six
// unverified peers, the two oldest are dropped.
void PythonLauncher::dropSurplusPeers()
{
    for (;;) {
        int unverified = 0;
        auto oldest = m_peers.end();
        for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
            if (it->verified)
                continue;
            ++unverified;
            if (oldest == m_peers.end() || it->serial < oldest->serial)
                oldest = it;
        }
        if (unverified <= kMaxUnverifiedPeers)
            return;
        dropPeer(oldest, QStringLiteral("Dropping the oldest of too many callback connections without a token"));
    }
}

// Removes a peer from the table and disposes of its socket; deletion is deferred because this can
// run inside the socket's own signal.
void PythonLauncher::dropPeer(QHash<QTcpSocket *, Peer>::iterator peer, const QString &why)
{
    VORN_DEBUG(why);
    QTcpSocket *socket = peer.key();
    // abort() may report the disconnect at once, which looks the peer up: forget it first.
    m_peers.erase(peer);
    socket->abort();
    socket->deleteLater();
}

// The report may arrive together with the close, so any remaining bytes are read first. That read
// can drop the peer, hence the second lookup. Only a verified peer's disconnect ends the run; an
// unverified one is simply forgotten.
void PythonLauncher::onDisconnected(QTcpSocket *socket)
{
    auto it = m_peers.find(socket);
    if (it == m_peers.end())
        return;
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
    it = m_peers.find(socket);
    const bool verified = it != m_peers.end() && it->verified;
    m_peers.remove(socket);
    socket->deleteLater();
    if (verified)
        closeOutServer();
}

// Runs at most once, guarded by m_done. It closes the listener, discards every other connection
// and turns the collected report into a result.
void PythonLauncher::closeOutServer()
{
    if (m_done)
        return;
    m_done = true;
    if (m_server)
        m_server->close();
    // abort() may report the disconnect at once, which looks the peer up: empty the table first.
    const QList<QTcpSocket *> others = m_peers.keys();
    m_peers.clear();
    for (QTcpSocket *socket : others) {
        socket->abort();
        socket->deleteLater();
    }

    bool ok = false;
    // The trimmed report is parsed as decimal, and anything that does not parse counts as 0. For
    // example, "3" emits exitRequested(3), and an empty or overlong report emits exitRequested(0).
    int code = QString::fromLatin1(m_output).trimmed().toInt(&ok, 10);
    if (!ok)
        code = 0;
    VORN_DEBUG(QStringLiteral("Python program exited with code %1").arg(code));
    // Only the value failureExitCode counts as a failure, which shows the console log.
    if (code != failureExitCode) {
        emit exitRequested(code);
        return;
    }
    // If the log cannot be opened, failed carries empty text.
    QFile log(m_consoleLogPath);
    QString text;
    if (log.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(log.readAll());
    emit failed(text);
}

// The error is stored even when the run has already ended, for the grace timer to use. One timer
// is created lazily and restarted on every call. Once a verified peer exists, the report path
// decides the result, and the timer's check returns without acting.
void PythonLauncher::onRunnerDone(const std::optional<QString> &error)
{
    m_runnerError = error;
    if (m_done)
        return;
    if (error)
        VORN_DEBUG(QStringLiteral("Python runner error: ") + *error);
    // The exit report may still be on its way; the runner's word only counts when it does not come.
    if (!m_graceTimer) {
        m_graceTimer = new QTimer(this);
        m_graceTimer->setSingleShot(true);
        connect(m_graceTimer, &QTimer::timeout, this, [this] {
            if (m_done || m_verifiedSeen)
                return;
            // With no verified peer after 300 ms, the runner's error wins, or a generic message if
            // it reported none.
            finishWithError(m_runnerError.value_or(
                QStringLiteral("The Python program ended without reporting its exit code.")));
        });
    }
    m_graceTimer->start(m_verifiedSeen ? 0 : kRunnerGraceMs);
}

// Sets m_done first, so a later report can no longer produce a second result.
void PythonLauncher::finishWithError(const QString &text)
{
    if (m_done)
        return;
    m_done = true;
    if (m_server)
        m_server->close();
    emit failed(text);
}

} // namespace vorn::app

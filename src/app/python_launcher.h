#pragma once

// Runs the packaged Python program in-process and turns its end into the client's end.
//
// The bootstrap script sends the program's output to the console log and, when the program
// ends, reports its exit code over a TCP connection to a server of ours on 127.0.0.1. The
// connection first proves it comes from our bootstrap with a random token handed to the program
// in its environment; any other connection is dropped without effect. Code 100 means the program
// failed: the console log becomes the error text. Any other code ends the client with that code.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace vorn::app {

// A Python string literal (double-quoted, pure ASCII) holding exactly `text`.
QString pythonStringLiteral(const QString &text);

// A Python list literal of the arguments; [""] when there are none.
QString pythonArgvLiteral(const QStringList &arguments);

// The bootstrap script with its placeholders filled in, in one pass: a substituted value is
// never searched for placeholders again.
QString bootstrapScript(const QString &consoleLogPath, const QStringList &arguments,
                        const QString &moduleName = QStringLiteral("main"));

class EarlyProgram;

class PythonLauncher : public QObject {
    Q_OBJECT
public:
    using Environment = QList<QPair<QString, QString>>;
    using Done = std::function<void(const std::optional<QString> &error)>;
    // Hands appPath ("<app dir>/main.pyc"), the environment and the script to the interpreter;
    // done may be called on any thread.
    using Runner = std::function<void(const QString &appPath, const Environment &env, const QString &script, Done done)>;

    struct Options {
        QStringList arguments;     // the client's command line, "--debug" included
        QString appDir;
        QString consoleLogPath;
        Environment environment;   // from start-up; the callback address and token are added
    };

    explicit PythonLauncher(QObject *parent = nullptr);
    ~PythonLauncher() override;

    // Replaces the embedded interpreter (tests).
    void setRunner(Runner runner);

    // Binds the callback server and starts the program. Failures arrive as failed().
    void start(const Options &options);

    // Takes over a program started before this launcher (and the application object) existed:
    // its callback socket, its token and its end, even one that came already.
    void adopt(const std::shared_ptr<EarlyProgram> &program);

    static constexpr int failureExitCode = 100;
    static constexpr const char *tokenVariable = "VORN_PYTHON_CALLBACK_TOKEN";
    static constexpr const char *addressVariable = "VORN_PYTHON_CALLBACK_SOCKET_ADDR";

signals:
    // The program ended with this code (not 100): the client ends with it.
    void exitRequested(int code);
    // The program failed (code 100: the console log) or could not be run: "Error running app".
    void failed(const QString &text);

private:
    struct Peer {
        QByteArray pending;   // bytes before the token line
        bool verified = false;
        quint64 serial = 0;   // order of arrival
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void dropPeer(QHash<QTcpSocket *, Peer>::iterator peer, const QString &why);
    void dropSurplusPeers();
    void onRunnerDone(const std::optional<QString> &error);
    void closeOutServer();
    void finishWithError(const QString &text);
    // The runner's report, on whichever thread, brought over to this launcher.
    Done doneHere();

    Runner m_runner;
    QTcpServer *m_server = nullptr;
    QTimer *m_graceTimer = nullptr;
    QHash<QTcpSocket *, Peer> m_peers;
    QByteArray m_token;
    quint64 m_peerSerial = 0;
    QByteArray m_output;
    QString m_consoleLogPath;
    std::optional<QString> m_runnerError;
    bool m_verifiedSeen = false;
    bool m_done = false;
};

// A program started before the application object exists, so that the interpreter's start
// overlaps the client's own: the callback socket listens already (the bootstrap's connection waits
// in its queue), the program runs, and the runner's report waits here until a launcher adopts it.
class EarlyProgram {
public:
    // Binds the callback socket and hands the program to the runner (the embedded interpreter
    // when none is given). Null when the socket cannot be bound.
    static std::shared_ptr<EarlyProgram> start(const PythonLauncher::Options &options,
                                               PythonLauncher::Runner runner = {});
    ~EarlyProgram();

    EarlyProgram(const EarlyProgram &) = delete;
    EarlyProgram &operator=(const EarlyProgram &) = delete;

private:
    EarlyProgram() = default;
    friend class PythonLauncher;
    struct Report;
    int m_socket = -1;                 // the listening callback socket until a launcher takes it
    QByteArray m_token;
    QString m_consoleLogPath;
    std::shared_ptr<Report> m_report;  // shared with the runner's callback
};

} // namespace vorn::app

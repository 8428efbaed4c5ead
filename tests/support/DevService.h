#ifndef VESKAR_DEVSERVICE_H
#define VESKAR_DEVSERVICE_H

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// Runs a private veskar-devservice for one test: its own database in a temporary folder and a
// free loopback port. The admin helpers call its /dev/ routes so tests can log in without
// reading captcha pictures or waiting for an SMS. The service's output is read while the
// owning thread runs an event loop or calls output(); a thread that blocks for long while the
// service logs more than a pipe holds (about 2500 requests) stalls the service.
class DevService
{
public:
    DevService();
    ~DevService();
    DevService(const DevService &) = delete;
    DevService &operator=(const DevService &) = delete;

    // Another build of the service to start (benchmarks compare builds); default: the one in
    // the build's bin folder.
    void setProgram(const QString &path) { m_program = path; }
    // Starts the service and waits (at most 10 s) until it listens; false when it does not.
    bool start();
    // Talks to a service that runs already (the demo's) instead of starting one.
    void attach(const QByteArray &baseUrl) { m_baseUrl = baseUrl; }
    // "http://127.0.0.1:PORT", empty before a successful start.
    QByteArray baseUrl() const;

    // Blocking request (local event loop, 10 s at most); the reply parsed as JSON, or an
    // undefined value when the reply is missing or not JSON.
    QJsonValue admin(
        const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &formBody = {});
    QString captchaAnswer(const QString &captchaId);
    QString lastSmsCode(const QString &account = QStringLiteral("demo"));
    // An active token bound to the machine code, without going through the login.
    QByteArray activeToken(
        const QByteArray &machineCode, const QString &account = QStringLiteral("demo"));

    // The service's SQLite file, for tests that hold its lock.
    QString databasePath() const;

    // The service's process id, for tests that stop and resume it.
    qint64 processId() const;

    // Everything the service printed so far (standard output and standard error).
    QString output() const;
    // Waits (at most 10 s) until the service has printed the text; it prints from a thread of
    // its own, so a line may follow the reply that caused it.
    bool waitForOutput(const QString &text);
    // Reads and forgets what the service printed, for long runs that would otherwise keep it.
    void discardOutput();

private:
    void collectOutput() const;

    QString m_program = QStringLiteral(VESKAR_BIN_DIR "/veskar-devservice");
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    mutable QByteArray m_output;
    QByteArray m_baseUrl;
};

#endif // VESKAR_DEVSERVICE_H

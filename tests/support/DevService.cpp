/*
 * Runs the service as a child process, learns its address from what it prints, and talks to it
 * over HTTP. start() fills the base URL that admin() puts before each path, and attach() sets the
 * same field without a process. The captcha, SMS and token helpers are thin wrappers around
 * admin(). Printed text gathers in one buffer, which start() searches for the address and the
 * output methods share.
 */
#include "tests/support/DevService.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

const int startTimeoutMs = 10000;
const int requestTimeoutMs = 10000;

// Keeps a value from breaking the query or form it is put into: "a&b" becomes "a%26b".
QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

DevService::DevService() = default;

DevService::~DevService()
{
    // There is nothing to stop after attach() or when the service has already ended.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool DevService::start()
{
    if (!m_dir.isValid() || m_process)
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_dir.path());
    // Port 0 lets the system pick a free port, so the real one is known only from the line the
    // service prints.
    m_process->start(m_program, { "--host", "127.0.0.1", "--port", "0", "--db", databasePath() });
    if (!m_process->waitForStarted(startTimeoutMs))
        return false;

    // MultilineOption lets ^ and $ match at each line, so the address is found even when other
    // output surrounds it.
    const QRegularExpression listening(
        "^listening on (http://[^\\s]+)$", QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        const auto match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1).toUtf8();
            return true;
        }
        if (m_process->state() == QProcess::NotRunning)
            return false;
        // The time left can reach 0 after the loop's check, so the wait is kept at 1 ms or more;
        // the next check then ends the loop.
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_output += m_process->readAll();
    }
    return false;
}

QString DevService::databasePath() const
{
    return m_dir.filePath("devservice.sqlite");
}

QByteArray DevService::baseUrl() const
{
    return m_baseUrl;
}

QJsonValue DevService::admin(
    const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &formBody)
{
    QNetworkAccessManager manager;
    // The request goes straight to the service, whatever proxy the application or system has set.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QString::fromUtf8(m_baseUrl + pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.sendCustomRequest(request, method, formBody);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still running when this method returns
    // never fires.
    QTimer::singleShot(requestTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();

    // After a time-out the body stays empty, parses to neither object nor array, and so ends as
    // the undefined value below. The HTTP status isn't looked at: an error reply with a JSON body
    // is returned like any other.
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

QString DevService::captchaAnswer(const QString &captchaId)
{
    // An undefined reply turns into an empty object here, so a failed request and a missing field
    // both give an empty string.
    return admin("GET", "/dev/captcha?id=" + encoded(captchaId)).toObject()["answer"].toString();
}

QString DevService::lastSmsCode(const QString &account)
{
    return admin("GET", "/dev/smscode?account=" + encoded(account)).toObject()["code"].toString();
}

QByteArray DevService::activeToken(const QByteArray &machineCode, const QString &account)
{
    const QJsonValue reply
        = admin("POST", "/dev/session", "account=" + encoded(account) + "&machine=" + machineCode);
    return reply.toObject()["token"].toString().toUtf8();
}

qint64 DevService::processId() const
{
    // 0 without a process of its own, as after attach().
    return m_process ? m_process->processId() : 0;
}

QString DevService::output() const
{
    collectOutput();
    return QString::fromUtf8(m_output);
}

bool DevService::waitForOutput(const QString &text)
{
    QDeadlineTimer deadline(requestTimeoutMs);
    // output() fetches new text on each pass, and text printed before the call counts too unless
    // it was discarded.
    while (!output().contains(text)) {
        if (!m_process || deadline.hasExpired() || m_process->state() == QProcess::NotRunning)
            return false;
        m_process->waitForReadyRead(int(deadline.remainingTime()));
    }
    return true;
}

void DevService::discardOutput()
{
    // Collecting first also drops what still waits in the pipe, which would otherwise turn up in
    // the next output().
    collectOutput();
    m_output.clear();
}

void DevService::collectOutput() const
{
    if (!m_process)
        return;
    // A wait of 0 ms moves what the pipe holds into QProcess's buffer without blocking. It is
    // repeated until nothing new comes, and readAll() then takes it all.
    while (m_process->state() != QProcess::NotRunning && m_process->waitForReadyRead(0)) { }
    m_output += m_process->readAll();
}

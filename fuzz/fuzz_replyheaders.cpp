// The client's handling of a reply's status line and header fields: the input is what the
// service sends back, as raw bytes on a loopback connection, read through the real request
// recipe and the envelope step. A reply cut short by a bound never reads as a reply.
#include "core/ProcessValues.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Harness
{
    Harness()
    {
        server.listen(QHostAddress::LocalHost, 0);
        serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        // Bounded runs: the service that sends a header and then nothing is given up soon.
        serviceRequest::setTransferTimeout(500);
        serviceRequest::setDeadlines(1000, 1000);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write(answer);
                socket->disconnectFromHost();
            }
        });
    }

    int argc = 1;
    char name[16] = "fuzz";
    char *argv[2] = { name, nullptr };
    QCoreApplication app { argc, argv };
    QTcpServer server;
    HttpAccessManager manager;
    QByteArray answer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness *const harness = new Harness; // Qt's threads outlive a static's destructor
    harness->answer = QByteArray(reinterpret_cast<const char *>(data), int(size));
    QNetworkReply *reply
        = serviceRequest::get(harness->manager, endpoint::checkClientQrCode, "?token=t");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (reply->isRunning())
        loop.exec();
    using End = serviceRequest::ReplyEnd;
    const End end = serviceRequest::replyEnd(*reply);
    const QString text = ReplyEnvelope::takeText(reply);
    const bool cut = end == End::HeaderTooLarge || end == End::TooLarge || end == End::Deadline;
    if (cut && !text.isEmpty())
        __builtin_trap();
    ReplyEnvelope::parse(text, ReplyEnvelope::Flag::Required);
    return 0;
}

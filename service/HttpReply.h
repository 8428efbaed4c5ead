#ifndef VESKAR_HTTPREPLY_H
#define VESKAR_HTTPREPLY_H

#include "service/HttpReplyParser.h"

#include <QAbstractSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class QTcpSocket;
class QTimer;

// One plain-HTTP request on a connection of its own ("Connection: close"), read with
// HttpReplyParser, so a reply's header block is bounded as it arrives and costs the GUI
// thread time in proportion to its size. It behaves as Qt's own reply does for the client:
// the same signals, attributes and error codes, and the transfer timeout of the request (or
// of the manager). A request body is read from its device once and never sent again.
class HttpReply : public QNetworkReply
{
    Q_OBJECT

public:
    HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
        QIODevice *outgoingData, QNetworkAccessManager *manager);

    // Reads the request body and connects; the manager calls it when a connection is free.
    void start();
    // Ended with a protocol error because the header block passed its bound.
    bool headTooLarge() const;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void sendRequest();
    void noteSent();
    void readSocket();
    void askSocket();
    bool takePiece(const QByteArray &bytes);
    void announceHead();
    void announceBody(qint64 bytes);
    void connectionEnded();
    void endAtClose();
    void socketFailed(QAbstractSocket::SocketError socketError);
    void answered();
    void fail(NetworkError code, const QString &message);
    void end();
    void noteProgress();

    QTcpSocket *socket;
    QTimer *silence;
    QTimer *asking; // while connected: the socket asked directly, see askSocket()
    QPointer<QIODevice> outgoing;
    const bool sendsBody; // the request declares a body, an empty one perhaps
    QByteArray requestBody;
    HttpReplyParser parser;
    QByteArray body; // received and not yet read, from bodyStart on
    qint64 bodyStart = 0;
    qint64 received = 0;
    bool paused = false; // the read buffer is full
    bool closing = false; // the peer has closed the connection
    bool askingNow = false; // within askSocket(), whose "nothing yet" is no failure
};

#endif // VESKAR_HTTPREPLY_H

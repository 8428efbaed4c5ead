#ifndef VESKAR_TESTHTTPSERVER_H
#define VESKAR_TESTHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>

class QTcpSocket;

// One HTTP request as it arrived, byte for byte.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // path with its raw query, as on the request line
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const; // target up to the "?"
    QByteArray header(const char *name) const;
};

// A loopback HTTP/1.1 server for tests, living in the test's thread: it records every request
// and answers each path with the bodies queued for it, in order, then with the default body.
// Every answer is "200 OK" with Connection: close. It can also fail every request the way a
// broken network or service does, or hold them unanswered.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    // What becomes of each request once it has arrived whole.
    enum class Fault {
        None, // answered
        CloseAtOnce, // the connection closed without a byte of answer
        ResetHalfway, // the connection reset in the middle of an answer's body
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    QByteArray baseUrl() const; // "http://127.0.0.1:<port>"
    void queueReply(const QByteArray &path, const QByteArray &body);
    void setDefaultReply(const QByteArray &body);
    // The next request to `path` is answered with exactly these bytes (status line, header
    // block and body, well formed or not), then the connection is closed; empty bytes close it
    // at once. Taken before the queued bodies.
    void queueRawAnswer(const QByteArray &path, const QByteArray &bytes);
    // Off: answers carry no Content-Length; the body ends with the connection.
    void setLengthDeclared(bool declared) { lengthDeclared = declared; }
    void setFault(Fault fault) { this->fault = fault; }

    const QList<RecordedRequest> &requests() const { return received; }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    int count(const QByteArray &path) const { return requestsTo(path).size(); }
    // Runs the event loop until `path` has received `n` requests in all; false on time-out.
    bool waitFor(const QByteArray &path, int n, int timeoutMs = 5000) const;
    // The same for requests to any path.
    bool waitForRequests(int n, int timeoutMs = 5000) const;

    // While holding, requests are recorded but not answered until answerHeld(), so a test can
    // answer requests in flight in an order of its choosing.
    void setHolding(bool on) { holding = on; }
    int heldCount() const { return held.size(); }
    // Answers the index-th held request (in arrival order) with `body`.
    void answerHeld(int index, const QByteArray &body);
    // Whether the client still keeps the index-th held request's connection open.
    bool heldOpen(int index) const;

    // A port on loopback that nothing listens on, for unreachable-service cases.
    static quint16 closedPort();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void fail(QTcpSocket *socket) const;
    void reply(QTcpSocket *socket, const QByteArray &body) const;

    QList<RecordedRequest> received;
    QHash<QByteArray, QQueue<QByteArray>> queued;
    QHash<QByteArray, QQueue<QByteArray>> rawQueued;
    QByteArray defaultReply = "{}";
    bool lengthDeclared = true;
    Fault fault = Fault::None;
    QHash<QTcpSocket *, QByteArray> pending;
    bool holding = false;
    QList<QPointer<QTcpSocket>> held;
    // Last, so it goes first: its sockets, still open when a client gave up, report their end
    // to members that are still there.
    QTcpServer server;
};

#endif // VESKAR_TESTHTTPSERVER_H

#ifndef VESKAR_ONESHOTBODY_H
#define VESKAR_ONESHOTBODY_H

#include <QByteArray>
#include <QIODevice>

// A request body that can be read only once. Qt sends a request again on its own when the
// connection breaks before the reply's head arrived; for a request that costs a point that
// would charge the customer again, unseen. A body Qt cannot rewind makes that resend fail with
// QNetworkReply::ContentReSendError instead.
class OneShotBody : public QIODevice
{
    Q_OBJECT

public:
    explicit OneShotBody(const QByteArray &bytes, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray bytes;
    qint64 position = 0;
};

#endif // VESKAR_ONESHOTBODY_H

#include "fuzz/support/SlotHarness.h"

#include "core/ProcessValues.h"

#include <QApplication>
#include <QDir>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class BodyReply : public QNetworkReply
{
public:
    explicit BodyReply(const QByteArray &body)
        : m_body(body)
    {
        setOpenMode(QIODevice::ReadOnly);
        setFinished(true);
    }

    void abort() override { }
    qint64 bytesAvailable() const override
    {
        return m_body.size() - m_read + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

} // namespace

namespace slotHarness {

void start()
{
    static QApplication *application = nullptr;
    if (application)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What a window writes (user.ini, the token key) goes to a folder of the run's own.
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toLocal8Bit());
    QDir::setCurrent(folder.path());
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = { name, nullptr };
    application = new QApplication(argc, argv);
    // A scheme no network backend takes: requests a window sends fail at once, and no network
    // thread starts that could outlive the run and crash at its exit.
    serverBaseUrl = "veskar-fuzz://nowhere";
    // Message boxes run their own event loop, in which this closes them again.
    auto *closer = new QTimer(application);
    QObject::connect(closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer->start(0);
}

QNetworkReply *replyWith(const QByteArray &body)
{
    return new BodyReply(body);
}

void settle(QObject &window)
{
    // Calls queued to the window (a rendered QR picture on its way to set_qr_image) would pile
    // up for the whole run. Only the window's: the requests a window sends stay unstarted, so no
    // network thread outlives the run.
    QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace slotHarness

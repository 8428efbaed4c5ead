/*
 * Simulates a camera with live detection: one timer draws preview frames from a sample face,
 * another sends a configured sequence of status values. The two run independently, joined by the
 * detecting flag, which adds the frame and the sweeping line to the picture. Settings are read
 * from conf.ini again on each call that needs them, so a changed file takes effect without a
 * restart. Any start or stop can be configured to fail, and it then leaves the running state
 * untouched.
 */
#include "capture/LiveSimBackend.h"

#include "app/ConsoleLine.h"

#include <QFile>
#include <QPainter>
#include <QSettings>

#include <cmath>

namespace {

const char sampleFace[] = ":/samples/face.jpg";
constexpr int frameIntervalMs = 40;
const QSize frameSize(640, 480);

struct LiveSimSettings
{
    QList<int> events;
    int intervalMs;
    QString image;
    bool startVideo;
    bool startDetection;
    bool stopVideo;
};

// A missing key counts as success; any value that does not read as the number 1, "true" included,
// makes the call fail.
bool readResult(const QSettings &conf, const char *key)
{
    return conf.value(QLatin1String(key), 1).toInt() == 1;
}

LiveSimSettings readSettings()
{
    QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    conf.beginGroup(QStringLiteral("livesim"));
    LiveSimSettings settings;
    // QSettings splits an unquoted "1,2,3" into a list; a single value stays a string.
    const QStringList texts
        = conf.value(QStringLiteral("events"), QStringLiteral("1,2,3")).toStringList();
    // Joining and splitting again treats a list and a quoted "1,2,3" alike; entries that are not
    // numbers are skipped, so "1,x,3" gives 1 and 3.
    for (const QString &text : texts.join(QLatin1Char(',')).split(QLatin1Char(','))) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            settings.events.append(value);
    }
    // Zero, negative or unreadable intervals become 1 ms.
    settings.intervalMs = qMax(1, conf.value(QStringLiteral("interval"), 600).toInt());
    settings.image = conf.value(QStringLiteral("image"), QLatin1String(sampleFace)).toString();
    settings.startVideo = readResult(conf, "startvideo");
    settings.startDetection = readResult(conf, "startdetection");
    settings.stopVideo = readResult(conf, "stopvideo");
    return settings;
}

// Base64 as the vendor control hands it out: lines of 76 characters ended by CR LF.
QString wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray wrapped;
    // 100 bytes encode to 136 characters, giving lines of 76 and 60; the last line gets its CR LF
    // too.
    for (int at = 0; at < text.size(); at += 76) {
        wrapped += text.mid(at, 76);
        wrapped += "\r\n";
    }
    return QString::fromLatin1(wrapped);
}

} // namespace

LiveSimBackend::LiveSimBackend()
    : face(QLatin1String(sampleFace))
{
    frameTimer.setInterval(frameIntervalMs);
    connect(&frameTimer, &QTimer::timeout, this, &LiveSimBackend::drawFrame);
    connect(&eventTimer, &QTimer::timeout, this, &LiveSimBackend::raiseNextEvent);
}

LiveSimBackend::~LiveSimBackend() = default;

bool LiveSimBackend::startVideo()
{
    if (!readSettings().startVideo)
        return false;
    // A repeated start leaves the clock running, so the animation does not jump back to its
    // beginning.
    if (!frameTimer.isActive()) {
        clock.start();
        frameTimer.start();
        // Shows the first picture at once instead of after the first 40 ms; the clock must be
        // running by then.
        drawFrame();
    }
    return true;
}

bool LiveSimBackend::startFaceDetection()
{
    return startDetection();
}

bool LiveSimBackend::startLiveDetection()
{
    return startDetection();
}

bool LiveSimBackend::stopVideo()
{
    if (!readSettings().stopVideo)
        return false;
    frameTimer.stop();
    eventTimer.stop();
    detecting = false;
    // Sent after the timer has stopped, so no later frame undoes the clearing.
    emit frameReady(QImage());
    return true;
}

QString LiveSimBackend::qualifiedImage(int index)
{
    if (index != 0)
        return QString();
    const QString path = readSettings().image;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        consoleLine("livesim image not readable: ", path);
        return QString();
    }
    return wrappedBase64(file.readAll());
}

// Every start call begins the configured sequence again.
bool LiveSimBackend::startDetection()
{
    const LiveSimSettings settings = readSettings();
    if (!settings.startDetection)
        return false;
    events = settings.events;
    nextEvent = 0;
    detecting = true;
    eventTimer.start(settings.intervalMs);
    return true;
}

void LiveSimBackend::raiseNextEvent()
{
    // The timer stops one tick after the last event: three events at 600 ms come at 600, 1200 and
    // 1800, and it stops at 2400. The detecting flag stays set until the video stops.
    if (nextEvent >= events.size()) {
        eventTimer.stop();
        return;
    }
    // The index moves on before the signal goes out, so a receiver that restarts detection keeps
    // its reset to 0.
    emit statusEvent(events.at(nextEvent++));
}

// A slowly swaying face, with a frame round it and a sweeping line while detection runs.
void LiveSimBackend::drawFrame()
{
    const double t = clock.elapsed() / 1000.0;
    QImage image(frameSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, frameSize.height());
    backdrop.setColorAt(0, QColor(58, 64, 76));
    backdrop.setColorAt(1, QColor(30, 33, 40));
    p.fillRect(image.rect(), backdrop);

    QRectF faceRect(0, 0, 330, 440);
    // The centre sways 18 pixels sideways and 6 up and down around (320, 280). At rest the face
    // spans 60 to 500 in height, so the 480-pixel picture cuts off its lower edge.
    faceRect.moveCenter(QPointF(frameSize.width() / 2.0 + 18 * std::sin(t * 1.3),
        frameSize.height() / 2.0 + 40 + 6 * std::sin(t * 2.1)));
    p.drawImage(faceRect, face);

    if (detecting) {
        // Centred across the face: 60 + 210 + 60 makes its width of 330.
        const QRectF box(faceRect.left() + 60, faceRect.top() + 70, 210, 250);
        p.setPen(QPen(QColor(254, 198, 0), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
        // Maps the sine's -1 to 1 onto 0 to 1, the line's place between the top and bottom of the
        // box.
        const double sweep = 0.5 + 0.5 * std::sin(t * 3.0);
        p.setPen(QPen(QColor(254, 198, 0, 150), 2));
        const double y = box.top() + sweep * box.height();
        p.drawLine(QPointF(box.left() + 6, y), QPointF(box.right() - 6, y));
    }
    // The recording light blinks once a second.
    if (std::fmod(t, 1.0) < 0.6) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(28, 28), 8, 8);
    }
    // Copying an image that is still being painted on copies its pixels; ending the painter first
    // lets receivers share them.
    p.end();
    emit frameReady(image);
}

#include "capture/live/LiveSimBackend.h"

#include "capture/live/LiveStatus.h"
#include "core/ConsoleLine.h"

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
    for (const QString &text : texts.join(QLatin1Char(',')).split(QLatin1Char(','))) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            settings.events.append(value);
    }
    settings.intervalMs = qMax(1, conf.value(QStringLiteral("interval"), 600).toInt());
    settings.image = conf.value(QStringLiteral("image"), QLatin1String(sampleFace)).toString();
    settings.startVideo = readResult(conf, "startvideo");
    settings.startDetection = readResult(conf, "startdetection");
    settings.stopVideo = readResult(conf, "stopvideo");
    return settings;
}

} // namespace

LiveSimBackend::LiveSimBackend()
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
    if (!frameTimer.isActive()) {
        // Decoded with the first preview rather than with the window that owns the dialog.
        if (face.isNull())
            face.load(QLatin1String(sampleFace));
        clock.start();
        frameTimer.start();
        drawFrame();
    }
    return true;
}

bool LiveSimBackend::stopVideo()
{
    if (!readSettings().stopVideo)
        return false;
    frameTimer.stop();
    eventTimer.stop();
    detecting = false;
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
    if (nextEvent >= events.size()) {
        eventTimer.stop();
        return;
    }
    const int value = events.at(nextEvent++);
    emit guidanceChanged(guidanceFor(value));
    emit statusEvent(value);
}

// What the simulated detection's status values stand for: 1 a face not yet facing the camera,
// 2 a qualified face waiting for a movement, 0 a search that found nothing qualified (most
// often a customer standing back), below 0 a failed detection.
QString LiveSimBackend::guidanceFor(int value)
{
    if (value < liveStatus::noQualifiedImage)
        return QStringLiteral("检测未通过，正在重试");
    switch (value) {
    case liveStatus::noQualifiedImage:
        return QStringLiteral("请靠近一些");
    case 1:
        return QStringLiteral("请正对摄像头");
    case 2:
        return QStringLiteral("请眨眼或轻微转头");
    }
    return QString();
}

// The sample face in front of the camera, swaying a little, with a frame round the face and a
// sweeping line while detection runs. The wall beside the portrait continues its backdrop.
void LiveSimBackend::drawFrame()
{
    const double t = clock.elapsed() / 1000.0;
    QImage image(frameSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The portrait's 480 x 640 sheet, scaled to 0.95 and centred, its head in the upper half.
    const QPointF sway(18 * std::sin(t * 1.3), 6 * std::sin(t * 2.1));
    const QRectF sheet = QRectF(92, -60, 456, 608).translated(sway);
    QLinearGradient wall(sheet.topLeft(), sheet.bottomLeft());
    wall.setColorAt(0, QColor(205, 217, 231));
    wall.setColorAt(1, QColor(150, 166, 191));
    p.fillRect(image.rect(), wall);
    p.drawImage(sheet, face);
    // A lens's darker corners, which also hide where the portrait meets the wall.
    QRadialGradient vignette(QPointF(frameSize.width() / 2.0, frameSize.height() / 2.0), 420);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillRect(image.rect(), vignette);

    if (detecting) {
        const QRectF box = QRectF(sheet.left() + 124, sheet.top() + 165, 208, 250);
        p.setPen(QPen(QColor(254, 198, 0), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
        const double y = box.top() + (0.5 + 0.5 * std::sin(t * 3.0)) * box.height();
        p.setPen(QPen(QColor(254, 198, 0, 150), 2));
        p.drawLine(QPointF(box.left() + 8, y), QPointF(box.right() - 8, y));
    }
    // The recording light blinks once a second.
    if (std::fmod(t, 1.0) < 0.6) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(28, 36), 8, 8);
    }
    p.end();
    emit frameReady(image);
}

#include "capture/live/LiveDetectWidget.h"

#include "capture/live/LiveDetectBackend.h"
#include "capture/live/LiveDetectBackendFactory.h"
#include "core/ConsoleLine.h"

#include <QEvent>
#include <QPainter>
#include <QSettings>

namespace {

// The class id of the vendor's CommonLiveDetect control, the only control this widget stands in
// for.
const char liveDetectControlId[] = "{f968bf6f-304f-435d-a387-a9ab273d1fd7}";

QString configuredBackendName()
{
    const QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    return conf.value(QStringLiteral("device/livecontrol"), defaultLiveDetectBackend()).toString();
}

// Another vendor's control with the same interface stands in when conf.ini names its class.
QString configuredClassId(const QString &control)
{
    const QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    const QString classId = conf.value(QStringLiteral("device/livecontrolclsid")).toString();
    return classId.isEmpty() ? control : classId;
}

} // namespace

LiveDetectWidget::LiveDetectWidget(QWidget *parent)
    : QWidget(parent)
{
}

LiveDetectWidget::~LiveDetectWidget() = default;

bool LiveDetectWidget::setControl(const QString &control)
{
    controlId = control;
    backend.reset();
    windowPlaced = false;
    showFrame(QImage());
    if (control.compare(QLatin1String(liveDetectControlId), Qt::CaseInsensitive) != 0) {
        consoleLine("live detection control unknown: ", control);
        return false;
    }
    backend = createLiveDetectBackend(configuredBackendName(), configuredClassId(control));
    if (!backend)
        return false;
    connect(backend.get(), &LiveDetectBackend::statusEvent, this,
        &LiveDetectWidget::LiveDetectStatusEvent);
    connect(backend.get(), &LiveDetectBackend::frameReady, this, &LiveDetectWidget::showFrame);
    connect(
        backend.get(), &LiveDetectBackend::guidanceChanged, this, &LiveDetectWidget::setGuidance);
    return true;
}

QVariant LiveDetectWidget::dynamicCall(const char *name, const QVariant &arg)
{
    const QByteArray call(name);
    placeOwnWindow();
    if (call == "StartVedio")
        return callBool(&LiveDetectBackend::startVideo);
    if (call == "StartFaceDetection")
        return callBool(&LiveDetectBackend::startDetection);
    if (call == "StartLiveDetection")
        return callBool(&LiveDetectBackend::startLiveDetection);
    if (call == "StopVedio" || call == "StopVedio()")
        return callBool(&LiveDetectBackend::stopVideo);
    if (call == "GetQualifiedImageByIndex(int)")
        return qualifiedImage(arg.toInt());
    if (call == "GetQualifiedImageByIndex(0)")
        return qualifiedImage(0);
    consoleLine("live detection call unknown: ", call);
    return QVariant();
}

// Without a backend the control behaves as a camera that never starts.
QVariant LiveDetectWidget::callBool(bool (LiveDetectBackend::*call)())
{
    return backend ? ((*backend).*call)() : false;
}

QVariant LiveDetectWidget::qualifiedImage(int index)
{
    return backend ? backend->qualifiedImage(index) : QString();
}

// A backend with a window of its own gets this widget's native window when it is first called,
// once the dialog is complete: a native window made earlier would be made again when the
// dialog's window flags change. A window composed with per-pixel alpha (a translucent one)
// shows none of its native children, so the dialog gives up its translucent corners for the
// control's picture.
void LiveDetectWidget::placeOwnWindow()
{
    if (windowPlaced || !backend || !backend->showsOwnWindow())
        return;
    windowPlaced = true;
    window()->setAttribute(Qt::WA_TranslucentBackground, false);
    backend->placeWindow(winId(), nativeSize());
}

QSize LiveDetectWidget::nativeSize() const
{
    return size() * devicePixelRatioF();
}

bool LiveDetectWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange && windowPlaced)
        backend->placeWindow(internalWinId(), nativeSize());
    return QWidget::event(event);
}

void LiveDetectWidget::resizeEvent(QResizeEvent *event)
{
    if (windowPlaced)
        backend->placeWindow(internalWinId(), nativeSize());
    QWidget::resizeEvent(event);
}

QString LiveDetectWidget::cameraFailureText()
{
    return QStringLiteral("摄像头打开失败！\n请检查摄像头的连接，或关闭正在使用摄像头的其他程序，"
                          "然后重新读卡或重新录入。");
}

void LiveDetectWidget::setGuidance(const QString &text)
{
    guidanceText = text;
    update();
}

void LiveDetectWidget::setCustomerName(const QString &name)
{
    nameText = name;
    update();
}

void LiveDetectWidget::showFrame(const QImage &image)
{
    frame = image;
    update();
}

void LiveDetectWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(18, 19, 22));
    if (!frame.isNull()) {
        // Fill the area as a camera picture does, cropping the longer side rather than
        // leaving bars.
        const QSize shown = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        QRect target(QPoint(), shown);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame);
    }
    const int bandHeight = 44;
    paintBand(painter, QRect(0, 0, width(), bandHeight), guidanceText);
    paintBand(painter, QRect(0, height() - bandHeight, width(), bandHeight),
        nameText.isEmpty() ? QString() : QStringLiteral("客户：") + nameText);
}

// White text on a dark translucent band, readable over any picture.
void LiveDetectWidget::paintBand(QPainter &painter, const QRect &band, const QString &text)
{
    if (text.isEmpty())
        return;
    painter.fillRect(band, QColor(0, 0, 0, 150));
    QFont font(QStringLiteral("黑体"));
    font.setPointSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, text);
}

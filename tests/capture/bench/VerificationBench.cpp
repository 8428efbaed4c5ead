// verification-bench [--runs N]: the GUI-thread work of one card verification without the
// service's time (load photo.bmp, fit both photos to the panel labels, write zp1.jpg and zp2.jpg,
// encode the card photo as base64 JPEG, decode the live photo, percent-encode and build the
// body) for a 640x480 live picture. It runs the client's own steps, in the flow's order, and in
// turn the same work written directly against Qt and in plain C++ with libjpeg-turbo (the
// floor), and prints the medians and the ratios with their quartiles. Target: under 1.2 times
// the plain C++ floor.
#include "bench/support/BenchMain.h"
#include "capture/PhotoSteps.h"
#include "tests/capture/bench/PlainFloor.h"
#include "verify/UploadFields.h"
#include "verify/UploadRequest.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QSize labelSize(134, 178);
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray token = "5F2C1D0E9A8B7C6D5F2C1D0E9A8B7C6D";

// A camera frame: the sample face before a background with a camera's grain, 640x480, as JPEG
// base64 without line breaks (the live dialog removes them).
QString liveFrameBase64()
{
    QImage frame(640, 480, QImage::Format_RGB32);
    QRandomGenerator grain(8);
    for (int y = 0; y < frame.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const int noise = int(grain.bounded(24));
            line[x] = qRgb(60 + noise, 80 + noise, 100 + noise);
        }
    }
    QPainter painter(&frame);
    painter.drawImage(QRect(160, 0, 360, 480), QImage(":/samples/face.jpg"));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "jpg");
    return QString::fromLatin1(jpeg.toBase64());
}

// The client's steps, as verifyIdentity runs them for type 1.
QByteArray clientSteps(QString *fields)
{
    const QImage card(QStringLiteral("photo.bmp"));
    const QImage shownCard = photoSteps::fitted(card, labelSize);
    const QPixmap cardPixmap = QPixmap::fromImage(shownCard);
    photoSteps::save(shownCard, photoSteps::cardPhotoFile);
    fields[uploadField::Photo] = photoSteps::jpegBase64(card);
    const QImage shownLive
        = photoSteps::fitted(photoSteps::fromBase64(fields[uploadField::LivePhoto]), labelSize);
    const QPixmap livePixmap = QPixmap::fromImage(shownLive);
    photoSteps::save(shownLive, photoSteps::livePhotoFile);
    return UploadRequest::build(1, fields, token, machine).body;
}

// The same work with nothing but Qt calls.
QByteArray floorSteps(QString *fields)
{
    const QImage card(QStringLiteral("photo.bmp"));
    const QImage shownCard = card.scaled(labelSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QPixmap cardPixmap = QPixmap::fromImage(shownCard);
    shownCard.save(QStringLiteral("zp1.jpg"));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    card.save(&buffer, "jpg");
    fields[uploadField::Photo] = QString::fromLatin1(jpeg.toBase64());
    const QImage live
        = QImage::fromData(QByteArray::fromBase64(fields[uploadField::LivePhoto].toLatin1()));
    const QImage shownLive = live.scaled(labelSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QPixmap livePixmap = QPixmap::fromImage(shownLive);
    shownLive.save(QStringLiteral("zp2.jpg"));
    return "&name=" + QUrl::toPercentEncoding(fields[uploadField::Name])
        + "&id=" + QUrl::toPercentEncoding(fields[uploadField::IdNumber])
        + "&zp1=" + QUrl::toPercentEncoding(fields[uploadField::Photo])
        + "&zp2=" + QUrl::toPercentEncoding(fields[uploadField::LivePhoto])
        + "&token=" + QUrl::toPercentEncoding(QString::fromUtf8(token)) + "&machine=" + machine;
}

// What both photo files hold, one after the other.
QByteArray photoFiles()
{
    QByteArray bytes;
    for (const char *name : { "zp1.jpg", "zp2.jpg" }) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

struct Spread
{
    double low, median, high;
};

// The quartiles and the median.
Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) { return values[size_t(fraction * (values.size() - 1))]; };
    return { at(0.25), at(0.5), at(0.75) };
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption runs(
        QStringLiteral("runs"), QStringLiteral("Runs of each (default 200)."), "N", "200");
    const BenchMain<QApplication> bench(argc, argv,
        "One card verification's steps beside Qt and plain C++ doing the same.", { runs });
    const int count = qMax(1, bench.parser.value(runs).toInt());

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile::copy(VESKAR_SOURCE_DIR "/resources/samples/card_photo.bmp", "photo.bmp");
    QString fields[uploadField::Count] = { QStringLiteral("张三"),
        QStringLiteral("11010519491231002X"), QString(), liveFrameBase64(), QString() };

    const QByteArray clientBody = clientSteps(fields);
    const QByteArray clientFiles = photoFiles();
    if (clientBody != floorSteps(fields) || clientFiles != photoFiles()) {
        std::fprintf(stderr, "the two ways build different bodies or photo files\n");
        return 1;
    }
    PlainVerification plain;
    plain.name = fields[uploadField::Name].toStdString();
    plain.idNumber = fields[uploadField::IdNumber].toStdString();
    plain.liveBase64 = fields[uploadField::LivePhoto].toStdString();
    plain.token = token.toStdString();
    plain.machine = machine;
    plain.labelWidth = labelSize.width();
    plain.labelHeight = labelSize.height();
    if (plainVerificationSteps(plain).empty()) {
        std::fprintf(stderr, "the plain steps could not read the photos\n");
        return 1;
    }
    std::vector<double> client, floor, plainFloor, toQt, toPlain;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) { // in turn, so all three see the same machine load
        clock.start();
        clientSteps(fields);
        client.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        floorSteps(fields);
        floor.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        plainVerificationSteps(plain);
        plainFloor.push_back(clock.nsecsElapsed() / 1e6);
        toQt.push_back(client.back() / floor.back());
        toPlain.push_back(client.back() / plainFloor.back());
    }
    const Spread ratioToQt = spread(toQt), ratioToPlain = spread(toPlain);
    std::printf("live picture 640x480, %d KB base64; body %d KB; %d runs each\n",
        int(fields[uploadField::LivePhoto].size() / 1024), int(clientSteps(fields).size() / 1024),
        count);
    std::printf("client steps:            median %.2f ms\n", spread(client).median);
    std::printf("Qt doing the same:       median %.2f ms, ratio %.2f (quartiles %.2f-%.2f)\n",
        spread(floor).median, ratioToQt.median, ratioToQt.low, ratioToQt.high);
    std::printf("plain C++ with libjpeg:  median %.2f ms, ratio %.2f (quartiles %.2f-%.2f)\n",
        spread(plainFloor).median, ratioToPlain.median, ratioToPlain.low, ratioToPlain.high);
    const bool met = ratioToPlain.median < 1.2;
    std::printf("target (under 1.2 times the plain C++ floor): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}

/*
 * Checks the parts of the verification flow that need no window: turning a reply text into a
 * verdict, and converting, scaling and saving photos. Replies are fed to
 * VerificationVerdict::read() row by row, with its console output captured alongside. The photo
 * tests make plain pictures in memory and pass them through the photoSteps functions, reading the
 * result back as an image or a file. Those that save switch to a temporary folder first, because
 * the photo files have relative names, and switch back at the end.
 */
#include "capture/PhotoSteps.h"
#include "capture/VerificationVerdict.h"
#include "tests/support/StdoutCapture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Lets the outcome be stored in a test data column. It has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(VerificationVerdict::Outcome)

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled to give the same picture on each run.
    image.fill(QColor(30, 120, 200));
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Base64 as the camera control and the service deliver it: CR LF every 76 characters.
QString wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray wrapped;
    for (int i = 0; i < text.size(); i += 76)
        wrapped += text.mid(i, 76) + "\r\n";
    return QString::fromLatin1(wrapped);
}

} // namespace

// The widget-free steps of the verification flow: reading the verdict from the reply text and
// the picture work behind the panel and the photo files.
class TestVerificationSteps : public QObject
{
    Q_OBJECT

private slots:
    void verdictFromReply_data();
    void verdictFromReply();
    void wrappedBase64PhotoLoads();
    void cardPhotoIsEncodedUnscaled();
    void picturesFitTheLabelKeepingTheirShape();
    void missingPictureLeavesTheOlderFile();
    void plantedLinkIsReplacedNotFollowed();
};

// A pass needs a known path, no error code and data that is exactly "00XX" or "X0XX"; the rows
// change one of these at a time. Refused and Unusable replies are kept apart from NotPassed, which
// stands for a usable reply with a negative answer.
void TestVerificationSteps::verdictFromReply_data()
{
    // clang-format off
    using O = VerificationVerdict::Outcome;
    QTest::addColumn<QString>("reply");
    QTest::addColumn<O>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line"); // what stdout must show, when anything

    QTest::newRow("card pass 00XX") << R"({"path":"/checkwithidcard","flag":0,"errCode":0,"data":"00XX"})"
                                    << O::Passed << "" << QByteArray();
    QTest::newRow("manual pass X0XX") << R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":"X0XX"})"
                                      << O::Passed << "" << QByteArray();
    // There is no errCode in this reply: leaving it out counts as no error, unlike a missing flag.
    QTest::newRow("photo update pass") << R"({"path":"/updatecurrentphoto","flag":0,"data":"X0XX"})"
                                       << O::Passed << "" << QByteArray();
    QTest::newRow("face differs 01XX") << R"({"path":"/checkwithidcard","flag":0,"errCode":0,"data":"01XX"})"
                                       << O::NotPassed << "" << QByteArray();
    QTest::newRow("lower case x0xx") << R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":"x0xx"})"
                                     << O::NotPassed << "" << QByteArray();
    QTest::newRow("empty data") << R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":""})"
                                << O::NotPassed << "" << QByteArray();
    // The trailing space is enough to fail, as the data is compared whole and not by its
    // beginning.
    QTest::newRow("longer data") << R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":"X0XX "})"
                                 << O::NotPassed << "" << QByteArray();
    // The path is looked at before the data, so the outcome is OtherPath and not NotPassed.
    QTest::newRow("other path") << R"({"path":"/checkclientqrcode","flag":0,"errCode":0,"data":"01XX"})"
                                << O::OtherPath << "" << QByteArray();
    QTest::newRow("path in other case") << R"({"path":"/CheckWithHandle","flag":0,"data":"X0XX"})"
                                        << O::OtherPath << "" << QByteArray();
    QTest::newRow("errCode with message") << R"({"path":"/checkwithhandle","flag":0,"errCode":4,"message":"认证点数不足"})"
                                          << O::Refused << "认证点数不足" << QByteArray();
    // The error code is checked before the data. With no message in the reply, the verdict's
    // message is empty.
    QTest::newRow("errCode beats a pass") << R"({"path":"/checkwithidcard","flag":0,"errCode":-1,"data":"00XX"})"
                                          << O::Refused << "" << QByteArray();
    // An empty text is treated like any other text that does not parse, so a cancelled request
    // needs no case of its own.
    QTest::newRow("cancelled: empty text") << "" << O::Unusable << "" << QByteArray("json parse error\n");
    QTest::newRow("not JSON") << "<html>502</html>" << O::Unusable << "" << QByteArray("json parse error\n");
    QTest::newRow("path null") << R"({"path":null,"flag":0,"data":"00XX"})" << O::Unusable << ""
                               << QByteArray("path is empty\n");
    QTest::newRow("flag missing") << R"({"path":"/checkwithidcard","data":"00XX"})" << O::Unusable << ""
                                  << QByteArray("flag is empty\n");
    // clang-format on
}

void TestVerificationSteps::verdictFromReply()
{
    QFETCH(QString, reply);
    QFETCH(QByteArray, line);
    StdoutCapture output;
    const VerificationVerdict verdict = VerificationVerdict::read(reply);
    QTEST(verdict.outcome, "outcome");
    QTEST(verdict.message, "message");
    // Only the start of the output is compared, so further text may follow the line. Rows with an
    // empty line make no claim about the output.
    if (!line.isEmpty())
        QVERIFY2(output.text().startsWith(line), output.text().constData());
}

void TestVerificationSteps::wrappedBase64PhotoLoads()
{
    const QImage original = picture(102, 126);
    const QString text = wrappedBase64(pngBytes(original));
    // Makes sure the sample really has line breaks; otherwise the checks below would pass without
    // testing them.
    QVERIFY(text.contains("\r\n"));
    QCOMPARE(photoSteps::fromBase64(text).size(), original.size());
    QCOMPARE(
        photoSteps::withoutLineBreaks(text), QString::fromLatin1(pngBytes(original).toBase64()));
    // Text that yields no picture, like an empty string, gives a null image that the caller can
    // test for.
    QVERIFY(photoSteps::fromBase64(QStringLiteral("bm90IGEgcGljdHVyZQ==")).isNull());
    QVERIFY(photoSteps::fromBase64(QString()).isNull());
    // A small file declaring a huge picture is not decoded.
    QVERIFY(photoSteps::fromBase64(QString::fromLatin1(pngBytes(picture(5000, 1)).toBase64()))
                .isNull());
    // A picture over the size bound does not load, however well formed.
    QVERIFY(photoSteps::fromBase64(wrappedBase64(pngBytes(picture(4097, 2)))).isNull());
}

void TestVerificationSteps::cardPhotoIsEncodedUnscaled()
{
    // Decoded again to look at the real bytes: a JPEG starts with FF D8, and the size must be the
    // one put in, not that of the label on the panel.
    const QByteArray jpeg
        = QByteArray::fromBase64(photoSteps::jpegBase64(picture(102, 126)).toLatin1());
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(jpeg, "JPG").size(), QSize(102, 126));
    // No picture gives an empty string, not the encoding of an empty file.
    QVERIFY(photoSteps::jpegBase64(QImage()).isEmpty());
}

void TestVerificationSteps::picturesFitTheLabelKeepingTheirShape()
{
    // The width is the limit in both cases. 640x480 shrinks to 134 wide and 480 * 134 / 640 =
    // 100.5, cut to 100; 102x126 is enlarged to 134 wide and 126 * 134 / 102 = 165.5, cut to 165.
    const QSize label(134, 178);
    QCOMPARE(photoSteps::fitted(picture(640, 480), label).size(), QSize(134, 100));
    QCOMPARE(photoSteps::fitted(picture(102, 126), label).size(), QSize(134, 165));
}

void TestVerificationSteps::missingPictureLeavesTheOlderFile()
{
    QTemporaryDir dir;
    // Kept because the working directory belongs to the whole process, and the temporary folder
    // disappears when this test ends.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(photoSteps::save(picture(20, 30), photoSteps::cardPhotoFile));
    QFile written(dir.filePath("zp1.jpg"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray first = written.readAll();
    QVERIFY(first.startsWith("\xFF\xD8")); // JPEG, as the suffix says
    QCOMPARE(photoSteps::absolutePath(photoSteps::cardPhotoFile),
        QDir(dir.path()).absoluteFilePath("zp1.jpg"));

    // A null image is refused with false, and the photo written before must keep its content byte
    // for byte.
    QVERIFY(!photoSteps::save(QImage(), photoSteps::cardPhotoFile));
    // The first read left the position at the end of the file.
    written.seek(0);
    QCOMPARE(written.readAll(), first);
    QDir::setCurrent(previous);
}

// zp1.jpg and zp2.jpg planted as links to a file of someone else's: the link is replaced by
// the photo, the file it named keeps its content, and the console says so.
void TestVerificationSteps::plantedLinkIsReplacedNotFollowed()
{
#ifdef _WIN32
    QSKIP("QFile::link makes a shortcut file on Windows, not a link the system follows");
#endif
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile target(dir.filePath("precious.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    // Closed so that the text is on disk before a link points to it.
    target.close();
    for (const char *file : { photoSteps::cardPhotoFile, photoSteps::livePhotoFile }) {
        QVERIFY(QFile::link(target.fileName(), file));
        // A new capture for each file, so the message found below belongs to this save and not to
        // the one before.
        StdoutCapture output;
        QVERIFY(photoSteps::save(picture(20, 30), file));
        // Both sides are checked: the name is now an ordinary file holding the photo, and after
        // the loop the file it used to point to is read again.
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(QImage(file, "JPG").size(), QSize(20, 30));
        QVERIFY(output.lines().contains("photo file was a link, replaced by a file: "
            + photoSteps::absolutePath(file).toLocal8Bit()));
    }
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("keep me"));
    // The three are precious.txt and the two photos.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary file left
    QDir::setCurrent(previous);
}

QTEST_MAIN(TestVerificationSteps)
#include "tst_verificationsteps.moc"

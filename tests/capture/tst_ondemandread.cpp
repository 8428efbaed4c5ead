#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/CardOnReader.h"
#include "tests/support/Desk.h"
#include "tests/support/StdoutCapture.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QtTest>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray stampLabel = "currentStamp - timestamp=";

// The lines of the F5 read and its entry into update_info, each stamp line cut to its label.
QList<QByteArray> readLines(const QList<QByteArray> &lines)
{
    static const QList<QByteArray> labels
        = { "F5", "commState=", "readerRet=", "infoRet=", "Name=", "update_info:", "closeComm=" };
    QList<QByteArray> kept;
    for (const QByteArray &line : lines) {
        if (line.startsWith(stampLabel))
            kept.append(stampLabel);
        else if (std::any_of(labels.begin(), labels.end(),
                     [&](const QByteArray &label) { return line.startsWith(label); }))
            kept.append(line);
    }
    return kept;
}

QList<qint64> stamps(const QList<QByteArray> &lines)
{
    QList<qint64> values;
    for (const QByteArray &line : lines)
        if (line.startsWith(stampLabel))
            values.append(line.mid(stampLabel.size()).toLongLong());
    return values;
}

const QList<QByteArray> fullRead = { stampLabel, "F5", "commState=1", "readerRet=1", "infoRet=1",
    "Name=张三", "update_info: name=张三 id=11010519900307123X", "closeComm=1" };

void sendKey(QWidget *window, Qt::Key key, bool autoRepeat)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(window, &press);
}

void waitForSecond(qint64 second)
{
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime().toSecsSinceEpoch() >= second, 5000);
}

} // namespace

class TestOnDemandRead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onePress_data();
    void onePress();
    void pressesLessThanTwoSecondsApartAreIgnored();
    void holdingF5ReadsOnce();

private:
    std::unique_ptr<Desk> desk;
    std::unique_ptr<CardOnReader> cards; // in the desk's folder
};

void TestOnDemandRead::init()
{
    desk = std::make_unique<Desk>(machine, QByteArray(), QByteArray());
    desk->configure("device/cardreader", VESKAR_SIM_READER);
    // A verification that follows the read stops at once at the camera.
    desk->configure("livesim/startvideo", 0);
    cards = std::make_unique<CardOnReader>();
    cards->put("张三", "11010519900307123X");
    cards->setReread(true);
    modelShoudongduka = 1;
    QVERIFY(desk->openWindow());
}

void TestOnDemandRead::cleanup()
{
    desk.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestOnDemandRead::onePress_data()
{
    // clang-format off
    QTest::addColumn<int>("shoudongduka");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("readerConnected");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("first press reads") << 1 << int(Qt::Key_F5) << false << true << fullRead;
    QTest::newRow("port not open: no CloseComm")
            << 1 << int(Qt::Key_F5) << false << false
            << QList<QByteArray>{stampLabel, "F5", "commState=0"};
    QTest::newRow("automatic mode ignores F5")
            << 0 << int(Qt::Key_F5) << false << true << QList<QByteArray>();
    QTest::newRow("F4 does nothing") << 1 << int(Qt::Key_F4) << false << true << QList<QByteArray>();
    QTest::newRow("a repeat alone does nothing")
            << 1 << int(Qt::Key_F5) << true << true << QList<QByteArray>();
    // clang-format on
}

void TestOnDemandRead::onePress()
{
    QFETCH(int, shoudongduka);
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, readerConnected);
    modelShoudongduka = shoudongduka;
    cards->setConnected(readerConnected);
    StdoutCapture out;
    const qint64 before = QDateTime::currentDateTime().toSecsSinceEpoch();
    if (autoRepeat)
        sendKey(desk->window.get(), Qt::Key(key), true);
    else
        QTest::keyClick(desk->window.get(), Qt::Key(key));
    // The read runs on the reader's thread: its lines come once it is done.
    QFETCH(QList<QByteArray>, lines);
    QTRY_COMPARE(readLines(out.lines()), lines);
    // The first press is measured against the stored 0.
    for (qint64 stamp : stamps(out.lines()))
        QVERIFY(stamp >= before);
}

void TestOnDemandRead::pressesLessThanTwoSecondsApartAreIgnored()
{
    StdoutCapture out;
    QTest::keyClick(desk->window.get(), Qt::Key_F5);
    QTRY_COMPARE(readLines(out.lines()), fullRead);
    const qint64 accepted = stamps(out.lines()).first();

    // Same second, then the next one: only the stamp line, with 0 and 1.
    QTest::keyClick(desk->window.get(), Qt::Key_F5);
    waitForSecond(accepted + 1);
    QTest::keyClick(desk->window.get(), Qt::Key_F5);
    // Two seconds after the accepted press: read again.
    waitForSecond(accepted + 2);
    QTest::keyClick(desk->window.get(), Qt::Key_F5);

    QTRY_COMPARE(readLines(out.lines()).count("closeComm=1"), 2);
    const QList<QByteArray> lines = out.lines();
    const QList<qint64> values = stamps(lines);
    QCOMPARE(values.size(), 4);
    // Normally 0, 1 and 2. A loaded machine may pass a second boundary before a press; then the
    // third press is the one accepted and the fourth is measured against it.
    QVERIFY(values.at(1) <= 1);
    QVERIFY(values.at(2) == 1 || values.at(2) == 2);
    const int reads
        = int(std::count_if(values.begin(), values.end(), [](qint64 v) { return v >= 2; }));
    QCOMPARE(reads, 2);
    QCOMPARE(readLines(lines).count("F5"), reads);
    QCOMPARE(readLines(lines).count("closeComm=1"), reads);
}

void TestOnDemandRead::holdingF5ReadsOnce()
{
    StdoutCapture out;
    sendKey(desk->window.get(), Qt::Key_F5, false);
    for (int i = 0; i < 5; ++i)
        sendKey(desk->window.get(), Qt::Key_F5, true);
    QTRY_COMPARE(readLines(out.lines()), fullRead);
}

QTEST_MAIN(TestOnDemandRead)
#include "tst_ondemandread.moc"

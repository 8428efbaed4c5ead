/*
 * Runs the card reader thread against simulated and faulty reader libraries and checks its two
 * outputs: the status lines on stdout and the texts carried by UpdateUserInfo. Most tests prepare
 * the card, start capturing stdout, start a ReadThread and wait until enough cycles or records
 * have come. cycles() splits the captured lines into polls, while Records gathers the signals on
 * the test's thread, where they arrive only when events are processed. Where a test makes its own
 * CardReaderLibrary, it is declared before the thread, so that it is destroyed after the thread
 * has ended.
 */
#include "capture/card/CardReaderLibrary.h"
#include "capture/card/ReadThread.h"
#include "tests/support/CardOnReader.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString simLibrary = VESKAR_SIM_READER;

// The order is that of a card's nine texts. readLines(), sampleCard and the buffer sizes below are
// matched to it by index, so they must change together.
const QStringList textLabels = { "Name=", "Gender=", "Folk=", "BirthDay=", "Code=", "Address=",
    "Agency=", "ExpireStart=", "ExpireEnd=" };

// The lines of a good read: the four results, then each text after its label.
QList<QByteArray> readLines(const QStringList &texts)
{
    // Tests compare whole cycles with this list, so a missing, extra or reordered line fails.
    // texts needs at least nine entries.
    QList<QByteArray> lines = { "closeComm=1", "commState=1", "readerRet=1", "infoRet=1" };
    for (int i = 0; i < 9; ++i)
        lines.append(textLabels.at(i).toLatin1() + texts.at(i).toUtf8());
    return lines;
}

const QStringList sampleCard = { "张三", "男", "汉", "19900307", "11010519900307123X",
    "北京市东城区示例胡同1号", "北京市公安局东城分局", "20200101", "长期" };

// Collects what a reader thread emits, on the test's thread as the main window would.
class Records : public QObject
{
public:
    void watch(ReadThread &thread)
    {
        // With this as the context object, a signal emitted on the reader's thread is queued to
        // the thread Records lives in. The list therefore needs no lock, but a record shows up
        // only after the event loop has run.
        connect(&thread, &ReadThread::UpdateUserInfo, this,
            [this](QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
                QString s7, QString s8, QString s9, QString s10) {
                all.append(QStringList { s1, s2, s3, s4, s5, s6, s7, s8, s9, s10 });
            });
    }
    QList<QStringList> all;
};

int countStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    return int(std::count_if(lines.begin(), lines.end(),
        [&](const QByteArray &line) { return line.startsWith(prefix); }));
}

// The lines of each complete cycle, a cycle beginning with its "closeComm=" line.
QList<QList<QByteArray>> cycles(const QList<QByteArray> &lines)
{
    QList<QList<QByteArray>> all;
    for (const QByteArray &line : lines) {
        if (line.startsWith("closeComm="))
            all.append(QList<QByteArray>());
        // Lines before the first "closeComm=", such as a report that the library did not load,
        // belong to no cycle and are dropped.
        if (!all.isEmpty())
            all.last().append(line);
    }
    // The last entry may still be growing while the thread runs, so a caller that compares whole
    // cycles must leave it out or wait until a later one has begun.
    return all;
}

} // namespace

class TestCardReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readerBehaviours_data();
    void readerBehaviours();
    void noCardCyclesAboutOnceASecond();
    void lyingCardWithRereadGivesARecordEveryCycle();
    void lyingCardWithoutRereadGivesOneRecordPerPlacement();
    void stopEndsTheWaitAtOnce();
    void commandPlacesAndRemovesACardWithItsPhoto();

private:
    // Becomes the current directory, so the relative names conf.ini, holder.png and photo.bmp all
    // land here and go away with it.
    QTemporaryDir workDir;
};

void TestCardReader::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so conf.ini is on disk before a thread looks for it.
    QSettings("conf.ini", QSettings::IniFormat).setValue("device/cardreader", simLibrary);
}

void TestCardReader::readerBehaviours_data()
{
    // clang-format off
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QStringList>("card"); // the texts of the card on the reader; empty for none
    QTest::addColumn<bool>("connected");
    // How the first line must start when the library cannot be used; empty means that no such line
    // may appear.
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QList<QByteArray>>("cycle");
    // The texts the signal must carry; an empty list means that no signal may come.
    QTest::addColumn<QStringList>("record");

    QTest::newRow("sim: card on the reader")
            << simLibrary << QByteArray() << sampleCard << true << QByteArray()
            << readLines(sampleCard) << sampleCard;

    // A byte-wise cut would split the last character of each; GBK has two bytes per Chinese one.
    QStringList longTexts = sampleCard;
    longTexts[0] = "A" + QString(15, QChar(0x8D75));   // 31 bytes for 30
    longTexts[5] = QString(36, QChar(0x4E1C));         // 72 bytes for 70
    QStringList cutTexts = sampleCard;
    // One byte and 14 characters of two bytes make 29; a fifteenth would end at byte 31, past the
    // limit of 30.
    cutTexts[0] = "A" + QString(14, QChar(0x8D75));
    // 35 characters take exactly 70 bytes, so only the last one is lost.
    cutTexts[5] = QString(35, QChar(0x4E1C));
    QTest::newRow("sim: texts cut at a character boundary")
            << simLibrary << QByteArray() << longTexts << true << QByteArray()
            << readLines(cutTexts) << cutTexts;

    // A cycle ends at the first step that fails, so there is no "infoRet=" line and no text here.
    const QList<QByteArray> noCard = {"closeComm=1", "commState=1", "readerRet=0"};
    QTest::newRow("sim: no card") << simLibrary << QByteArray() << QStringList() << true
                                  << QByteArray() << noCard << QStringList();
    // A card is lying on the reader, yet the cycle must stop at the port.
    QTest::newRow("sim: reader not connected")
            << simLibrary << QByteArray() << sampleCard << false << QByteArray()
            << QList<QByteArray>{"closeComm=0", "commState=0"} << QStringList();

    const QString faulty = VESKAR_FAULTY_READER;
    QStringList brim;
    QList<QByteArray> brimLines = {"closeComm=1", "commState=1", "readerRet=1", "infoRet=1"};
    // Bytes in each text buffer, in the order of textLabels. The first has 31, one more than the
    // 30 bytes of text allowed above, and here that last byte holds text as well.
    const int sizes[] = {31, 6, 11, 9, 19, 71, 31, 9, 9};
    for (int i = 0; i < 9; ++i) {
        // Each field has its own letter, A to I, so a read that ran on into the next buffer would
        // show a foreign letter.
        brim.append(QString(sizes[i], QChar('A' + i)));
        brimLines.append(textLabels.at(i).toLatin1() + QByteArray(sizes[i], char('A' + i)));
    }
    // This record already has its tenth, empty entry, so readerBehaviours() adds none.
    QTest::newRow("buffers filled without a terminating zero")
            << faulty << QByteArray("brim") << QStringList() << true << QByteArray() << brimLines
            << (brim << QString());
    QTest::newRow("a read that fails")
            << faulty << QByteArray("readfails") << QStringList() << true << QByteArray()
            << QList<QByteArray>{"closeComm=1", "commState=1", "readerRet=1", "infoRet=-3"}
            << QStringList();
    QTest::newRow("a port that does not open")
            << faulty << QByteArray("noport") << QStringList() << true << QByteArray()
            << QList<QByteArray>{"closeComm=1", "commState=144"} << QStringList();

    // Without a usable library the thread still goes on cycling, and both port results are 0.
    const QList<QByteArray> dead = {"closeComm=0", "commState=0"};
    QTest::newRow("a missing function")
            << QString(VESKAR_FAULTY_READER_NOSYMBOL) << QByteArray()
            << QStringList() << true << QByteArray("card reader library incomplete: ") << dead
            << QStringList();
    QTest::newRow("no library") << QString(VESKAR_TEST_DIR "/libnothere.so") << QByteArray()
                                << QStringList() << true << QByteArray("card reader library not loaded: ")
                                << dead << QStringList();
    // clang-format on
}

void TestCardReader::readerBehaviours()
{
    QFETCH(QString, library);
    QFETCH(QByteArray, fault);
    QFETCH(QStringList, card);
    QFETCH(bool, connected);
    QFETCH(QByteArray, report);
    QFETCH(QList<QByteArray>, cycle);
    QFETCH(QStringList, record);
    CardOnReader cards;
    if (!card.isEmpty())
        cards.put(card);
    cards.setConnected(connected);
    cards.setReread(true); // so that every cycle reads the same
    // Set before the library is loaded and the thread starts, since changing the environment while
    // another thread reads it is a race.
    qputenv("FAULTY_READER_MODE", fault);
    if (record.size() == 9)
        record.append(QString()); // the photo field is always empty

    // Capturing starts before the library object is made, so a report printed while loading is
    // caught too.
    StdoutCapture out;
    Records records;
    {
        const CardReaderLibrary reader(library);
        ReadThread thread(reader, 20);
        records.watch(thread);
        thread.start();
        // Once a third cycle has begun, the first two are complete and can be compared whole.
        QTRY_VERIFY(cycles(out.lines()).size() >= 3);
    }
    QCoreApplication::processEvents(); // records queued before the join
    const QList<QStringList> emitted = records.all;

    const QList<QByteArray> lines = out.lines();
    const auto all = cycles(lines);
    QCOMPARE(all.first(), cycle);
    QCOMPARE(all.at(1), cycle); // every cycle alike
    // The report comes once for the library, not once for each cycle.
    QCOMPARE(countStarting(lines, "card reader library "), report.isEmpty() ? 0 : 1);
    if (!report.isEmpty())
        QVERIFY(lines.first().startsWith(report));
    if (record.isEmpty()) {
        QVERIFY(emitted.isEmpty());
    } else {
        QVERIFY(!emitted.isEmpty());
        // How many records arrive depends on timing, so only the first is compared.
        QCOMPARE(emitted.first(), record);
    }
}

void TestCardReader::noCardCyclesAboutOnceASecond()
{
    const CardOnReader empty;
    StdoutCapture out;
    int emitted = 0;
    {
        ReadThread thread; // the library of conf.ini, one cycle a second
        // The QThread object itself lives in the test's thread, so the counter is changed here, by
        // the events that qWait() handles.
        QObject::connect(&thread, &ReadThread::UpdateUserInfo, &thread, [&] { ++emitted; });
        thread.start();
        QTest::qWait(3500);
    }
    // Taken after the thread has been joined, so no line can be added between the counts below.
    const QList<QByteArray> lines = out.lines();
    const int count = lines.count("closeComm=1");
    // Cycles starting at about 0, 1, 2 and 3 seconds make four in 3.5 seconds; two are accepted
    // for a slow machine.
    QVERIFY2(count >= 2 && count <= 4, QByteArray::number(count));
    QCOMPARE(lines.count("commState=1"), count);
    QCOMPARE(lines.count("readerRet=0"), count);
    QCOMPARE(emitted, 0);
}

void TestCardReader::lyingCardWithRereadGivesARecordEveryCycle()
{
    CardOnReader cards;
    cards.put(sampleCard);
    cards.setReread(true);
    const CardReaderLibrary reader(simLibrary);
    StdoutCapture out;
    Records records;
    ReadThread thread(reader, 20);
    records.watch(thread);
    thread.start();
    QTRY_VERIFY(records.all.size() >= 5);
    const auto all = cycles(out.lines());
    // Every complete cycle read the card (the last one may still be running).
    for (int i = 0; i + 1 < all.size(); ++i)
        QCOMPARE(all.at(i), readLines(sampleCard));
}

void TestCardReader::lyingCardWithoutRereadGivesOneRecordPerPlacement()
{
    CardOnReader cards;
    cards.put(sampleCard);
    const CardReaderLibrary reader(simLibrary);
    StdoutCapture out;
    Records records;
    ReadThread thread(reader, 20);
    records.watch(thread);
    auto waitCycles = [&](int n) {
        // Counts from the cycles already begun: with 7 seen and n = 2 it waits for 9, so at least
        // one cycle has run from start to end since the call.
        const int until = cycles(out.lines()).size() + n;
        QTRY_VERIFY(cycles(out.lines()).size() >= until);
    };
    thread.start();
    QTRY_COMPARE(records.all.size(), 1);
    // Further cycles, not a fixed time, show that the lying card is polled again without a second
    // record.
    waitCycles(5);
    QCOMPARE(records.all.size(), 1);

    // Taken off and put back: read once more.
    cards.remove();
    // The thread must see the empty reader in a whole cycle before the card returns, or the gap
    // could pass unnoticed.
    waitCycles(2);
    cards.putBack();
    QTRY_COMPARE(records.all.size(), 2);
    waitCycles(5);
    QCOMPARE(records.all.size(), 2);

    // A new placement seen without the gap (a quick swap between two polls) is a new card too.
    cards.put(sampleCard);
    QTRY_COMPARE(records.all.size(), 3);
    waitCycles(3);
    QCOMPARE(records.all.size(), 3);
}

void TestCardReader::stopEndsTheWaitAtOnce()
{
    const CardReaderLibrary reader(simLibrary);
    auto thread = std::make_unique<ReadThread>(reader, 60000);
    thread->start();
    // Gives the thread time to finish its first cycle and enter the long sleep.
    QTest::qWait(50);
    QElapsedTimer stopping;
    stopping.start();
    thread.reset();
    // A sleep that could not be woken would hold the join for the whole minute.
    QVERIFY2(stopping.elapsed() < 20000, QByteArray::number(stopping.elapsed()));
}

void TestCardReader::commandPlacesAndRemovesACardWithItsPhoto()
{
    const QString cardFile = workDir.filePath("desk-card.ini");
    // Child processes inherit this variable, so the command and the library loaded here work on
    // the same card file.
    qputenv("SDTAPI_SIM_CARD", cardFile.toLocal8Bit());
    QImage picture(60, 80, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    QVERIFY(picture.save("holder.png"));
    // A picture left by an earlier read would let the comparison below pass without a new one
    // being written.
    QFile::remove("photo.bmp");

    auto card = [](const QStringList &args) {
        // execute() waits for the command to end and returns its exit code, so the card is in
        // place before the read.
        return QProcess::execute(VESKAR_BIN_DIR "/veskar-card", args);
    };
    QCOMPARE(card({ "put", "李四", "110105199003071234", "holder.png" }), 0);
    const CardReaderLibrary reader(simLibrary);
    CardTextBuffers texts;
    CardRecord record;
    {
        StdoutCapture out;
        QVERIFY(reader.openPort());
        QVERIFY(reader.readCard(texts, &record));
        reader.closePort();
    }
    QCOMPARE(record.name, QString("李四"));
    QCOMPARE(record.code, QString("110105199003071234"));
    // Gender and birth date were not passed to the command; they agree with the number, whose
    // digits 7 to 14 are 19900307 and whose 17th digit, 3, is odd, which stands for a man.
    QCOMPARE(record.gender, QString("男"));
    QCOMPARE(record.birthDay, QString("19900307"));
    QCOMPARE(record.expireEnd, QString("长期"));
    // QImage compares unlike formats as different, so the loaded bitmap is first brought to the
    // format of the original.
    QCOMPARE(QImage("photo.bmp").convertToFormat(QImage::Format_RGB32), picture);

    QCOMPARE(card({ "remove" }), 0);
    {
        StdoutCapture out;
        QVERIFY(reader.openPort());
        QVERIFY(!reader.readCard(texts, &record));
        // The whole output is compared, so a failed read must stop after "readerRet=0" and print
        // no text of the card just removed.
        QCOMPARE(out.lines(), QList<QByteArray>({ "commState=1", "readerRet=0" }));
    }
    // Without a name and number the command must refuse with exit code 2.
    QCOMPARE(card({ "put" }), 2);
    qunsetenv("SDTAPI_SIM_CARD");
}

QTEST_MAIN(TestCardReader)
#include "tst_cardreader.moc"

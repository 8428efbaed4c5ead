/*
 * Holds ReplyObject and RecordListText to the exact bytes of Qt's compact JSON. One test inserts
 * the same members into a ReplyObject and a QJsonObject and compares the two texts. The other
 * passes rows through written() and builtByQt(), where the finished list travels as the data
 * string of a success envelope. Since QJsonObject sorts its keys, the order of members counts as
 * much as the escaping.
 */
#include "simulators/service/Envelope.h"
#include "simulators/service/RecordListText.h"
#include "simulators/service/ReplyObject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Replies written straight as JSON text against the same replies built with Qt's JSON classes:
// the same bytes, whatever the texts hold.
class TestReplyText : public QObject
{
    Q_OBJECT

private slots:
    void objectAsQtWritesIt_data();
    void objectAsQtWritesIt();
    void recordListAsQtWritesIt_data();
    void recordListAsQtWritesIt();
};

namespace {

const QString path = QStringLiteral("/clientrecord");

struct Row
{
    qint64 cost;
    qint64 balance;
    QByteArray created;
    QByteArray personId;
};

QByteArray written(const QList<Row> &rows)
{
    RecordListText list;
    // The view points into the row's own bytes, which live on in rows while add() runs. An empty
    // array gives a view of length 0.
    const auto view = [](const QByteArray &text) {
        return std::string_view(text.constData(), std::size_t(text.size()));
    };
    for (const Row &row : rows)
        list.add(row.cost, row.balance, view(row.created), view(row.personId));
    return Envelope::successWithDataString(path, list.take()).toJson();
}

QByteArray builtByQt(const QList<Row> &rows)
{
    QJsonArray array;
    for (const Row &row : rows) {
        array.append(QJsonObject { { "ActualCost", row.cost }, { "Balance", row.balance },
            { "Create", QString::fromUtf8(QByteArray(row.created).replace(' ', 'T')) },
            { "PersonId", QString::fromUtf8(row.personId) } });
    }
    const QString data = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // The envelope is spelled out here instead of taken from Envelope, so the expected bytes do
    // not depend on the code under test. Qt's sorting puts data first, then errCode, flag, message
    // and path.
    const QJsonObject reply { { "path", path }, { "flag", 0 }, { "errCode", 0 },
        { "message", QStringLiteral("成功") }, { "data", data } };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray everyAsciiByte()
{
    QByteArray bytes;
    // Gives the 127 bytes from 0x01 to 0x7F; zero is left out.
    for (int c = 1; c < 0x80; ++c)
        bytes.append(char(c));
    return bytes;
}

} // namespace

// Members as [name, value] pairs, inserted in this order.
using Members = QList<QVariantList>;

void TestReplyText::objectAsQtWritesIt_data()
{
    // clang-format off
    QTest::addColumn<Members>("members");
    const QString ascii = QString::fromLatin1(everyAsciiByte());
    QTest::newRow("none") << Members {};
    QTest::newRow("envelope") << Members { { "path", "/checkclientqrcode" }, { "flag", 1 },
        { "errCode", 0 }, { "message", QStringLiteral("成功") }, { "data", "" },
        { "money", 57 } };
    // INT_MIN has no positive counterpart in int, so a writer that negates first and then prints
    // digits would overflow on it.
    QTest::newRow("numbers") << Members { { "zero", 0 }, { "negative", -3 },
        { "lowest", INT_MIN }, { "highest", INT_MAX } };
    // The second money replaces the first, which leaves {"data":"a","money":2}.
    QTest::newRow("replaced") << Members { { "money", 1 }, { "data", "a" }, { "money", 2 } };
    QTest::newRow("every ASCII character") << Members { { "text", ascii } };
    // The emoji is a surrogate pair in UTF-16 and has to come out as one four-byte UTF-8 sequence,
    // not as two separate halves.
    QTest::newRow("beyond the BMP") << Members { { "text", QString::fromUtf8("😀 张三") } };
    // Sorting goes by character code, with capitals before the underscore and that before small
    // letters: Money, _, m, msg. A name that is the start of another comes first.
    QTest::newRow("names that sort apart") << Members { { "msg", "x" }, { "m", "y" },
        { "Money", "z" }, { "_", "w" } };
    // clang-format on
}

void TestReplyText::objectAsQtWritesIt()
{
    QFETCH(Members, members);
    ReplyObject written;
    QJsonObject built;
    for (const QVariantList &member : members) {
        const QByteArray name = member[0].toByteArray();
        // The variant's type picks the overload. Anything but an int is inserted as text here,
        // while fromVariant() would keep a bool or a qint64 as it is, so new data rows should hold
        // only int or string values.
        if (member[1].userType() == QMetaType::Int)
            written.insert(name.constData(), member[1].toInt());
        else
            written.insert(name.constData(), member[1].toString());
        built[QString::fromLatin1(name)] = QJsonValue::fromVariant(member[1]);
    }
    QCOMPARE(written.toJson(), QJsonDocument(built).toJson(QJsonDocument::Compact));
}

void TestReplyText::recordListAsQtWritesIt_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("created");
    QTest::addColumn<QByteArray>("personId");
    QTest::addColumn<qint64>("number");
    const QByteArray time = "2026-12-21 08:00:01";
    const QByteArray plain = "110101199003077774";
    QTest::newRow("identity number") << time << plain << qint64(98);
    // Here the time is empty as well as the person ID, and the number is zero.
    QTest::newRow("empty") << QByteArray() << QByteArray() << qint64(0);
    QTest::newRow("quote and backslash") << time << QByteArray("1\"2\\3") << qint64(1);
    QTest::newRow("short escapes") << time << QByteArray("\b\f\n\r\t") << qint64(1);
    QTest::newRow("other controls") << time << QByteArray("\x01\x1f\x7f") << qint64(1);
    QTest::newRow("every ASCII byte") << time << everyAsciiByte() << qint64(1);
    QTest::newRow("Chinese") << time << QByteArray("张三\"") << qint64(1);
    QTest::newRow("malformed UTF-8") << time << QByteArray("12\xff\xc3" "3") << qint64(1);
    // Each blank turns into a T, the first and last included, while the tab stays and is written
    // as \t. The quote and the Chinese character put escaping and UTF-8 into the time field too.
    QTest::newRow("time with blanks and escapes") << QByteArray(" 2026-12-21 \"08:00\t张 ")
                                                  << plain << qint64(1);
    QTest::newRow("time of every ASCII byte") << everyAsciiByte() << plain << qint64(1);
    QTest::newRow("negative number") << time << plain << qint64(-12345);
    // A double holds whole numbers exactly up to 2^53, which is 9007199254740992, so up to here
    // the digits do not depend on whether a number passes through a double.
    QTest::newRow("largest exact number") << time << plain << (qint64(1) << 53);
    QTest::newRow("smallest exact number") << time << plain << -(qint64(1) << 53);
    // clang-format on
}

void TestReplyText::recordListAsQtWritesIt()
{
    QFETCH(QByteArray, created);
    QFETCH(QByteArray, personId);
    QFETCH(qint64, number);
    // The row under test stands between two others, so a separator comes before and after it;
    // rows.mid(1, 1) below takes it alone.
    const QList<Row> rows { { 1, 99, "2026-12-21 08:00:00", "110101199003077774" },
        { number, number, created, personId }, { 1, 0, "2026-12-21 23:59:59", personId } };
    QCOMPARE(written({}), builtByQt({}));
    QCOMPARE(written(rows.mid(1, 1)), builtByQt(rows.mid(1, 1)));
    QCOMPARE(written(rows), builtByQt(rows));
    // Longer than the room a list starts with.
    QList<Row> day;
    // Makes 3000 rows, so the text has to grow repeatedly without losing or changing what is
    // already written.
    for (int i = 0; i < 1000; ++i)
        day += rows;
    QCOMPARE(written(day), builtByQt(day));
}

QTEST_GUILESS_MAIN(TestReplyText)
#include "tst_replytext.moc"

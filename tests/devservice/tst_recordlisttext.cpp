/*
 * Compares two ways of making the same record list reply, byte for byte. written() goes through
 * RecordListText and Envelope::successBytes(), while builtByQt() takes the same rows through
 * QJsonArray and QJsonDocument. The data rows vary the person ID, the field whose text needs
 * escaping.
 */
#include "simulators/service/Envelope.h"
#include "simulators/service/RecordListText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The record list written straight into its reply against the same reply built with Qt's JSON
// classes: the same bytes, whatever the texts hold.
class TestRecordListText : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsQtJson_data();
    void sameBytesAsQtJson();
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
    for (const Row &row : rows)
        list.add(row.cost, row.balance, row.created, row.personId);
    return Envelope::successBytes(path, list.take());
}

QByteArray builtByQt(const QList<Row> &rows)
{
    QJsonArray array;
    for (const Row &row : rows) {
        // QJsonObject writes its keys in sorted order, so the hand-written list must also give
        // ActualCost, Balance, Create, PersonId. The blank in the time becomes a T: "2026-12-21
        // 08:00:00" is expected as "2026-12-21T08:00:00".
        array.append(QJsonObject { { "ActualCost", row.cost }, { "Balance", row.balance },
            { "Create", QString::fromUtf8(QByteArray(row.created).replace(' ', 'T')) },
            { "PersonId", QString::fromUtf8(row.personId) } });
    }
    // The list becomes a string inside the reply, so its text is escaped twice: a quote in a
    // person ID is \" in the list and \\\" in the reply.
    const QString data = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    return QJsonDocument(Envelope::success(path, data)).toJson(QJsonDocument::Compact);
}

QByteArray everyAsciiByte()
{
    QByteArray bytes;
    // Starts at 1, which leaves the zero byte out.
    for (int c = 1; c < 0x80; ++c)
        bytes.append(char(c));
    return bytes;
}

} // namespace

void TestRecordListText::sameBytesAsQtJson_data()
{
    QTest::addColumn<QByteArray>("personId");
    const QByteArray plain = "110101199003077774";
    QTest::newRow("identity number") << plain;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("quote and backslash") << QByteArray("1\"2\\3");
    QTest::newRow("short escapes") << QByteArray("\b\f\n\r\t");
    QTest::newRow("other controls") << QByteArray("\x01\x1f\x7f");
    QTest::newRow("every ASCII byte") << everyAsciiByte();
    QTest::newRow("Chinese") << QByteArray("张三\"");
    // The literal is split because a hex escape would otherwise take the 3 as a further digit. FF
    // is never valid in UTF-8 and C3 lacks its second byte, so both sides must replace them alike.
    QTest::newRow("malformed UTF-8") << QByteArray("12\xff\xc3" "3");
}

void TestRecordListText::sameBytesAsQtJson()
{
    QFETCH(QByteArray, personId);
    const QList<Row> rows { { 1, 99, "2026-12-21 08:00:00", "110101199003077774" },
        { 1, 98, "2026-12-21 08:00:01", personId }, { 1, 0, "2026-12-21 23:59:59", personId } };
    // No rows, one row and three rows cover the empty list, a list without separators and one with
    // them.
    QCOMPARE(written({}), builtByQt({}));
    QCOMPARE(written(rows.mid(1, 1)), builtByQt(rows.mid(1, 1)));
    QCOMPARE(written(rows), builtByQt(rows));
}

QTEST_GUILESS_MAIN(TestRecordListText)
#include "tst_recordlisttext.moc"

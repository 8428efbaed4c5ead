/*
 * Compares programFingerprint() with known MD5 digests in upper-case hex, and expects an empty
 * result for a path that cannot be read as a file. Each row's content is written to a fresh
 * temporary file, except that the words "missing" and "folder" choose a path with no file or the
 * directory itself.
 */
#include "mainwindow/ProgramFingerprint.h"

#include <QTemporaryDir>
#include <QtTest>

class TestProgramFingerprint : public QObject
{
    Q_OBJECT

private slots:
    void fingerprint_data();
    void fingerprint();
};

void TestProgramFingerprint::fingerprint_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("content"); // written to a file unless "missing" or "folder"
    QTest::addColumn<QByteArray>("expected");

    // RFC 1321's test vectors, and bytes a text read would alter.
    QTest::newRow("empty file") << QByteArray("") << QByteArray("D41D8CD98F00B204E9800998ECF8427E");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983CD24FB0D6963F7D28E17F72");
    // The explicit length of 5 is needed because the first byte is NUL: without it the array would
    // be empty.
    QTest::newRow("binary with NUL and CR LF") << QByteArray("\x00\r\n\x1a\xff", 5)
                                               << QByteArray("9EAE90D081BEE6E80969EE243880C3D5");
    QTest::newRow("missing file") << QByteArray("missing") << QByteArray();
    QTest::newRow("a folder") << QByteArray("folder") << QByteArray();
    // clang-format on
}

void TestProgramFingerprint::fingerprint()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QString path = dir.filePath("veskar");
    if (content == "folder") {
        path = dir.path();
    } else if (content != "missing") {
        // Declared inside the branch so that it is closed, and its buffer flushed, before the
        // fingerprint is taken.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(programFingerprint(path), expected);
}

QTEST_GUILESS_MAIN(TestProgramFingerprint)
#include "tst_programfingerprint.moc"

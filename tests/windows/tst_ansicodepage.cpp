#include "capture/card/CardRecord.h"
#include "capture/handoff/AgentRecord.h"
#include "core/ConsoleLine.h"
#include "tests/support/StdoutCapture.h"

#include <QtTest>

#include <cstring>

namespace {

// 张三 in code page 936, the ANSI code page of Chinese Windows (and of Wine with zh_CN).
const QByteArray zhangSan936 = "\xD5\xC5\xC8\xFD";

} // namespace

// The client's texts towards Windows programs and consoles are in the ANSI code page.
class TestAnsiCodePage : public QObject
{
    Q_OBJECT

private slots:
    void consoleLinesAreAnsi();
    void cardTextsAreReadAsAnsi();
    void agentRecordIsAnsi();
};

void TestAnsiCodePage::consoleLinesAreAnsi()
{
    StdoutCapture out;
    consoleLine("检测通过");
    consoleLine("Name=", QStringLiteral("张三"));
    QCOMPARE(out.written(), "\xBC\xEC\xB2\xE2\xCD\xA8\xB9\xFD\nName=" + zhangSan936 + "\n");
}

void TestAnsiCodePage::cardTextsAreReadAsAnsi()
{
    CardTextBuffers texts;
    std::memcpy(texts.name, zhangSan936.constData(), size_t(zhangSan936.size()));
    QCOMPARE(cardRecordFrom(texts).name, QStringLiteral("张三"));
}

void TestAnsiCodePage::agentRecordIsAnsi()
{
    AgentRecord record;
    record.name = QStringLiteral("张三");
    QCOMPARE(record.bytes().left(5), zhangSan936 + '\0');
}

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "tst_ansicodepage.moc"

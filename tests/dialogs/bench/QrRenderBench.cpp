// Time of one QR picture as the windows make it (a local QRcodeThread, started and left to its
// destructor) beside libqrencode's own encode of the same text, for the main window's 164x164
// picture and the dialogs' 261x241 one. Medians in milliseconds go to standard error; the
// thread's own lines go to standard output, so run it with that sent to /dev/null.
#include "bench/support/BenchMain.h"
#include "dialogs/QRcodeThread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Sample
{
    double renderMs; // construction to destructor return: what the GUI thread spends
    double waitMs; // the destructor alone, after start()
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double encodeMs(const QByteArray &utf8)
{
    QElapsedTimer clock;
    clock.start();
    QRcode *code = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    const double ms = clock.nsecsElapsed() / 1e6;
    QRcode_free(code);
    return ms;
}

Sample renderOnce(const QString &text, int width, int height)
{
    QElapsedTimer total;
    QElapsedTimer wait;
    total.start();
    {
        QRcodeThread thread(text, width, height);
        thread.start(QThread::InheritPriority);
        wait.start();
    }
    return { total.nsecsElapsed() / 1e6, wait.nsecsElapsed() / 1e6 };
}

void measure(const char *name, const QString &text, int width, int height, int rounds)
{
    std::vector<double> encode, render, wait;
    for (int i = 0; i < rounds; ++i) {
        encode.push_back(encodeMs(text.toUtf8()));
        const Sample sample = renderOnce(text, width, height);
        render.push_back(sample.renderMs);
        wait.push_back(sample.waitMs);
    }
    std::fprintf(stderr,
        "%-22s %3dx%-3d  libqrencode %.3f ms  render %.3f ms  destructor wait %.3f ms\n", name,
        width, height, median(encode), median(render), median(wait));
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMain<QCoreApplication> bench(argc, argv,
        "QR pictures as the windows make them beside libqrencode's own encode.",
        { { "rounds", "renders per case (default 500)", "N", "500" } });
    const int rounds = std::max(1, bench.parser.value("rounds").toInt());

    const QString account = QStringLiteral("VSK202612211019,demo-8F3A2C1D");
    const QString payment = QStringLiteral("http://127.0.0.1/pay/index.html?barid=demo");
    std::fprintf(stderr, "medians of %d rounds\n", rounds);
    measure("account code", account, 164, 164, rounds);
    measure("account code", account, 261, 241, rounds);
    measure("payment link", payment, 164, 164, rounds);
    measure("payment link", payment, 261, 241, rounds);
    return 0;
}

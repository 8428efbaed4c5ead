// veskar-demo-walk: walks every path of a running client once, as an operator would, and saves
// a screenshot of each step. scripts/demo runs it on the client it started; it checks nothing
// (tst_endtoend does), it only says what it did.
//   veskar-demo-walk [--agent] SERVICE_URL RUN_FOLDER SHOTS_FOLDER   (on the display in DISPLAY)
// --agent walks the one step of a client that hands passes to the billing agent: a card.
#include "tests/e2e/OperatorWalk.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

struct Step
{
    const char *what;
    std::function<bool(OperatorWalk &)> run;
};

bool verdictIs(OperatorWalk &walk, OperatorWalk::Verdict expected, const QString &shot,
    const QString &liveShot = QString())
{
    return walk.verdictAfterLiveCapture(shot, liveShot) == expected;
}

const Step steps[] = {
    { "log in as demo / demo1234 through the login dialog",
        [](OperatorWalk &w) { return w.logIn("demo", "demo1234"); } },
    { "read the account-opening QR code off the main window",
        [](OperatorWalk &w) {
            // The points come with the first client check, 2 seconds after the window opened.
            const bool shown
                = !w.mainQrCode().isEmpty() && w.requestArrived("/checkclientqrcode", 0);
            QThread::msleep(300); // the reply shown
            w.shot("main", w.mainWindow(), "mainwindow/Veskar.ui");
            return shown;
        } },
    { "place the card of 张三 on the reader and pass the live capture",
        [](OperatorWalk &w) {
            return w.placeCard("张三", "110101199003077774")
                && verdictIs(w, OperatorWalk::Verdict::Passed, "card-passed", "live-capture")
                && w.removeCard();
        } },
    { "enter Li Si by hand",
        [](OperatorWalk &w) {
            return w.typeManualEntry("Li Si", "440105198001010012")
                && verdictIs(w, OperatorWalk::Verdict::Passed, "manual-passed");
        } },
    { "let 王五 open an account from the QR code on a phone",
        [](OperatorWalk &w) {
            return w.queueQrCustomer("王五", "320102198512121236")
                && verdictIs(w, OperatorWalk::Verdict::Passed, "qrcode-customer-passed");
        } },
    { "place the card of 赵六 with the service set to refuse it",
        [](OperatorWalk &w) {
            return w.forceFailingVerdict() && w.placeCard("赵六", "510107199505050507")
                && verdictIs(w, OperatorWalk::Verdict::NotPassed, "card-failed") && w.removeCard();
        } },
    { "query the deductions of the last year",
        [](OperatorWalk &w) { return w.queryRecordsOfTheLastYear(); } },
    { "open the recharge dialog",
        [](OperatorWalk &w) {
            return !w.qrDialog("pushButton_recharge", "QRechargeDialog", "recharge").isEmpty();
        } },
    { "open the app download dialog",
        [](OperatorWalk &w) {
            return !w.qrDialog("pushButton_2", "AppDownloadDlg", "app-download").isEmpty();
        } },
    { "open the about dialog", [](OperatorWalk &w) { return w.showAbout(); } },
};

// The verdict is not seen: the pass goes to the agent at once and the panel is cleared.
const Step agentSteps[] = {
    { "place the card of 孙七, whose pass goes to the billing agent",
        [](OperatorWalk &w) {
            const QString check = QStringLiteral("/checkwithidcard");
            const int before = w.requestsTo(check).size();
            const bool done = w.placeCard("孙七", "110101199003077774") && w.liveCapturePasses()
                && w.verificationAnswered(check, before) && w.removeCard();
            QThread::msleep(500); // the handoff and the cleared panel
            w.shot("agent-handoff");
            return done;
        } },
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool agent = args.value(0) == QLatin1String("--agent");
    if (agent)
        args.removeFirst();
    if (args.size() != 3 || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("usage: DISPLAY=:N veskar-demo-walk [--agent] SERVICE_URL RUN_FOLDER "
                   "SHOTS_FOLDER\n",
            stderr);
        return 2;
    }
    DevService service;
    service.attach(args.at(0).toUtf8());
    XDisplay x;
    x.attach(qEnvironmentVariable("DISPLAY"));
    QDir().mkpath(args.at(2));
    OperatorWalk walk(x, service, args.at(1), args.at(2));

    int failed = 0;
    const auto walked = agent ? std::make_pair(std::begin(agentSteps), std::end(agentSteps))
                              : std::make_pair(std::begin(steps), std::end(steps));
    for (auto step = walked.first; step != walked.second; ++step) {
        const bool done = step->run(walk);
        std::printf("walk: %s %s%s\n", done ? "done:" : "FAILED:", step->what,
            done ? "" : qPrintable(" (" + walk.failure() + ")"));
        std::fflush(stdout);
        failed += done ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}

#ifndef VESKAR_BENCH_BENCHDESK_H
#define VESKAR_BENCH_BENCHDESK_H

#include "bench/support/ClientRunFolder.h"
#include "bench/support/ScreenWatcher.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QProcess>

#include <memory>

// What a benchmark of the real client needs around it: a private Xvfb watched for mapped
// windows and their paint, a development service and a run folder that starts straight into the
// main window.
class BenchDesk
{
public:
    // False, with the reason on standard error, when any of them does not start.
    bool start();

    ScreenWatcher &screen() { return watcher; }
    DevService &service() { return devService; }
    // Starts build/bin/veskar (or `program` with `arguments`) from the run folder on this desk's
    // display.
    std::unique_ptr<QProcess> startClient(
        const QString &program = QString(), const QStringList &arguments = {}) const;

private:
    XDisplay display;
    ScreenWatcher watcher;
    DevService devService;
    ClientRunFolder folder;
};

#endif // VESKAR_BENCH_BENCHDESK_H

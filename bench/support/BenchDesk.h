#ifndef VESKAR_BENCH_BENCHDESK_H
#define VESKAR_BENCH_BENCHDESK_H

#include "bench/support/ClientRunFolder.h"
#include "bench/support/MapWatcher.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QProcess>

#include <memory>

// What a benchmark of the real client needs around it: a private Xvfb watched for mapped
// windows, a development service and a run folder that starts straight into the main window.
class BenchDesk
{
public:
    // False, with the reason on standard error, when any of them does not start.
    bool start();

    MapWatcher &maps() { return watcher; }
    DevService &service() { return devService; }
    // Starts build/bin/veskar (or `program`) from the run folder on this desk's display, with
    // `extra` added to its environment.
    std::unique_ptr<QProcess> startClient(const QString &program = QString(),
        const QProcessEnvironment &extra = QProcessEnvironment()) const;

private:
    XDisplay display;
    MapWatcher watcher;
    DevService devService;
    ClientRunFolder folder;
};

#endif // VESKAR_BENCH_BENCHDESK_H

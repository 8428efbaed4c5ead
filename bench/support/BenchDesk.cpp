/*
 * Brings up the display and its watcher first, then the service, then the run folder, whose token
 * comes from the running service; startClient() relies on all of them, so start() must have
 * returned true.
 */
#include "bench/support/BenchDesk.h"

#include <cstdio>

bool BenchDesk::start()
{
    if (!display.start() || !watcher.watch(display.environment({}).value("DISPLAY"))) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return false;
    }
    if (!devService.start() || !folder.prepare(devService)) {
        std::fprintf(stderr, "cannot start the development service or the run folder\n");
        return false;
    }
    return true;
}

std::unique_ptr<QProcess> BenchDesk::startClient(
    const QString &program, const QStringList &arguments) const
{
    return folder.start(display.environment(folder.environment()), program, arguments);
}

// Takes the single-instance guard under the key given as argument, before (and without) any
// application object, as the client's main routine does. Prints "held" or "refused"; while it
// holds the guard it waits for a line on standard input, then ends normally.
#include "platform/SingleInstanceGuard.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    SingleInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
    if (guard.anotherCopyRuns()) {
        std::puts("refused");
        return 0;
    }
    std::puts("held");
    std::fflush(stdout);
    std::getchar();
    return 0;
}

// A reader library whose Authenticate never returns, as a reader whose driver hangs; it says so
// on standard output first, so a test knows the reader thread is stuck.
#include <cstdio>

#include <unistd.h>

extern "C" {

int InitComm(int)
{
    return 1;
}

int Authenticate(void)
{
    std::puts("authenticate blocks");
    std::fflush(stdout);
    for (;;)
        pause();
}

int ReadBaseInfos(char *, char *, char *, char *, char *, char *, char *, char *, char *)
{
    return 0;
}

int CloseComm(void)
{
    return 1;
}
}

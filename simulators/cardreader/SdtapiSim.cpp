// The reader vendor's four functions, with C linkage, over one simulated reader per process.
#include "CardSimReader.h"

namespace {
CardSimReader &reader()
{
    static CardSimReader instance;
    return instance;
}
} // namespace

extern "C" {

int InitComm(int port)
{
    return reader().initComm(port);
}

int Authenticate(void)
{
    return reader().authenticate();
}

int ReadBaseInfos(char *name, char *gender, char *folk, char *birthDay, char *code, char *address,
    char *agency, char *expireStart, char *expireEnd)
{
    char *const buffers[9]
        = { name, gender, folk, birthDay, code, address, agency, expireStart, expireEnd };
    return reader().readBaseInfos(buffers);
}

int CloseComm(void)
{
    return reader().closeComm();
}
}

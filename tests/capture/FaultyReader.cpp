// A reader library that misbehaves on request, for the reader tests. FAULTY_READER_MODE picks
// the fault: "brim" fills every buffer to its last byte with no terminating zero (each buffer
// with its own letter, so a read past one shows the next), "readfails" finds a card it cannot
// read, "noport" never opens the port. Built once more without CloseComm.
#include <cstdlib>
#include <cstring>

namespace {
bool mode(const char *name)
{
    const char *value = std::getenv("FAULTY_READER_MODE");
    return value && std::strcmp(value, name) == 0;
}
} // namespace

extern "C" {

int InitComm(int)
{
    return mode("noport") ? 144 : 1;
}

int Authenticate(void)
{
    return 1;
}

int ReadBaseInfos(char *name, char *gender, char *folk, char *birthDay, char *code, char *address,
    char *agency, char *expireStart, char *expireEnd)
{
    if (mode("readfails"))
        return -3;
    char *const buffers[]
        = { name, gender, folk, birthDay, code, address, agency, expireStart, expireEnd };
    const int sizes[] = { 31, 6, 11, 9, 19, 71, 31, 9, 9 };
    for (int i = 0; i < 9; ++i)
        std::memset(buffers[i], 'A' + i, size_t(sizes[i]));
    return 1;
}

#ifndef WITHOUT_CLOSECOMM
int CloseComm(void)
{
    return 1;
}
#endif
}

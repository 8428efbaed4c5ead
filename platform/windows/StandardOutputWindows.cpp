#include "platform/StandardOutput.h"

#include <windows.h>

bool standardOutputTakesAtOnce(qint64 bytes)
{
    Q_UNUSED(bytes)
    // A console holds its writer while the operator selects text in it, and a pipe tells no
    // writer how much room it has: only a file takes a line at once for sure.
    return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_DISK;
}

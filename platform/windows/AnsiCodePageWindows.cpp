#include "platform/AnsiCodePage.h"

#include <QTextCodec>

QTextCodec *ansiCodePage()
{
    // Qt's local 8-bit codec on Windows is the ANSI code page (CP_ACP).
    return QTextCodec::codecForLocale();
}

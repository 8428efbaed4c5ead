/*
 * Fixes the ANSI code page to GBK, whatever the system locale.
 */
#include "platform/AnsiCodePage.h"

#include <QTextCodec>

QTextCodec *ansiCodePage()
{
    return QTextCodec::codecForName("GBK");
}

#ifndef VESKAR_ANSICODEPAGE_H
#define VESKAR_ANSICODEPAGE_H

class QTextCodec;

// The Windows ANSI code page the reader library and the billing agent use for their texts: the
// system's own on Windows; on Linux GBK, that code page on Chinese systems.
QTextCodec *ansiCodePage();

#endif // VESKAR_ANSICODEPAGE_H

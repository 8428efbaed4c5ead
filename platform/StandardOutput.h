#ifndef VESKAR_STANDARDOUTPUT_H
#define VESKAR_STANDARDOUTPUT_H

#include <QtGlobal>

// Whether standard output takes `bytes` more bytes now, in one write that does not wait for
// whoever reads it: a file, a null device, a pipe with room for them. False where only a reader
// makes room or can hold the writer up (a full pipe, a terminal, a socket), or where it cannot
// be told.
bool standardOutputTakesAtOnce(qint64 bytes);

#endif // VESKAR_STANDARDOUTPUT_H

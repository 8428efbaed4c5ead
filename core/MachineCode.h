#ifndef VESKAR_MACHINECODE_H
#define VESKAR_MACHINECODE_H

// Derives this computer's machine code from its system product UUID and processor identifier,
// mixed with the program's salt: the MD5 digest as 32 uppercase hexadecimal characters and a
// terminating zero, written to `out` (at least 33 bytes). False, with `out` untouched, when an
// identifier cannot be read or is empty.
bool computeMachineCode(char *out);

#endif // VESKAR_MACHINECODE_H

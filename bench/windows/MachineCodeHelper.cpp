// Prints the machine code Veskar.exe computes on this computer, or nothing when it has none.
#include "core/MachineCode.h"

#include <cstdio>

int main()
{
    char code[260] = {};
    if (!computeMachineCode(code))
        return 1;
    std::puts(code);
    return 0;
}

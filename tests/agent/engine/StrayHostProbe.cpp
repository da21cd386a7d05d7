// A stand-in browser host for the stray-host tests: it protects its memory as the real host
// does (so its environment is hidden from other processes of its user), says so with one line
// on standard output, and waits to be ended. Its arguments are only there to be read from
// /proc.
#include "common/ProcessHardening.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    if (!Hardening::HardenProgram("StrayHostProbe"))
        return 1;
    std::puts("hardened");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

/*
 * Entry point that hands its arguments to the host program.
 */
#include "host/HostProgram.h"

int main(int argc, char** argv)
{
    return Host::RunHostProgram(argc, argv);
}

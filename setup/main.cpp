/*
 * Entry point of the setup program; RunSetupProgram does all the work.
 */
#include "setup/SetupProgram.h"

int main(int argc, char** argv)
{
    return Setup::RunSetupProgram(argc, argv);
}

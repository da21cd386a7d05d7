/*
 * Runs the keeper program: its command line goes to RunKeeperProgram.
 */
#include "browserhost/HostMain.h"

int main(int argc, char** argv)
{
    return BrowserHost::RunKeeperProgram(argc, argv);
}

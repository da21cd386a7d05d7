/*
 * Program entry point: passes the command line to the browser host program and returns its exit
 * code.
 */
#include "browserhost/HostMain.h"

int main(int argc, char** argv)
{
    return BrowserHost::RunBrowserHostProgram(argc, argv);
}

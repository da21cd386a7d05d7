/*
 * Entry point of the sandbox; all work is done by Sandbox::runMain.
 */
#include "sandbox/SandboxMain.h"

int main(int argc, char** argv)
{
    return Sandbox::runMain(argc, argv);
}

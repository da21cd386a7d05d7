/*
 * Hands the arguments to the service's runner and returns its exit code.
 */
#include "service/ServiceMain.h"

int main(int argc, char** argv)
{
    return Service::RunServiceProgram(argc, argv);
}

/*
 * Drops this process's registry connections, forks, runs the body only in the child, and folds the
 * child's wait status into one exit code.
 */
#include "RegistryTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

int RunInChild(const std::function<int()>& body)
{
    Platform::RegistryResetForTesting();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit gives the body's return value. A child killed by a signal gives 128 plus the
    // signal number, e.g. 137 for SIGKILL (9).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

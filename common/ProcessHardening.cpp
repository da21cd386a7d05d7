/*
 * Applies the two process-wide settings in order and stops at the first one the kernel refuses.
 * HardenProgram turns the refused step and errno's text into a single stderr line.
 */
#include "common/ProcessHardening.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace Hardening {

namespace {

bool Fail(QString* error, const char* what)
{
    if (error)
        *error = QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

bool HardenProcess(QString* error)
{
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return Fail(error, "PR_SET_DUMPABLE");
    const rlimit noCore { 0, 0 };
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return Fail(error, "setting RLIMIT_CORE to 0");
    return true;
}

bool HardenProgram(const char* programName)
{
    QString error;
    if (HardenProcess(&error))
        return true;
    std::fprintf(stderr, "%s: cannot keep the process's memory private (%s)\n", programName, qPrintable(error));
    return false;
}

} // namespace Hardening

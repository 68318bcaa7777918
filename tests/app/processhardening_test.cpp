#include "app/processhardening.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs Apply in a child process (the flags are per process) and reads them back there:
// bit 0 set when the process is still dumpable, bit 1 when a core file may still be written.
int FlagsAfterApply(bool allowDebugging)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // A core limit of its own that Apply must lower.
        rlimit some{1 << 20, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &some);
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        const bool applied = ProcessHardening::Apply(allowDebugging);
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        ::_exit((dumpable != 0 ? 1 : 0) | (core.rlim_cur != 0 ? 2 : 0) | (applied ? 0 : 4));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessHardening, NoCoreDumpAndNoPtraceUnlessDebuggingIsAllowed)
{
    EXPECT_EQ(FlagsAfterApply(false), 0) << "not dumpable and no core size";
    EXPECT_EQ(FlagsAfterApply(true), 1 | 2) << "left as it was for a debugger";
}

} // namespace

#include "app/processhardening.h"

#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace ProcessHardening {

bool Apply(bool allowDebugging)
{
    if (allowDebugging)
        return true;
    // Not dumpable: no core file, and other processes of the user cannot attach or read
    // /proc/<pid>/mem (Yama or not).
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    rlimit none{0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCore;
}

bool DebuggingAllowedByEnvironment()
{
    const char* value = std::getenv(kAllowDebuggingVariable);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace ProcessHardening

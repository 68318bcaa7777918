#include "foundation/threadpriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

void ThreadPriority::Background() noexcept
{
#if defined(__linux__)
    // On Linux a thread is a task of its own: its id names it alone to setpriority.
    constexpr int kNice = 10;
    const auto self = static_cast<id_t>(::gettid());
    if (::getpriority(PRIO_PROCESS, self) < kNice)
        (void)::setpriority(PRIO_PROCESS, self, kNice);
#endif
}

// libFuzzer target for the first line of the version file: any line is a date or is refused
// without a crash, and a date read is a valid one.
#include "fuzzsupport.h"

#include "foundation/releasedate.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<QDateTime> date = ReleaseDate::Parse(QString::fromUtf8(Fuzz::Bytes(data, size)));
    if (!date)
        return 0;
    if (!date->isValid())
        std::abort();
    ReleaseDate::IsNewer(*date, QDate(2026, 3, 10));
    return 0;
}

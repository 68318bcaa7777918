// libFuzzer target for the language pack reader: any file reads or is refused without a crash,
// and a pack that reads and can be written back reads back to the same rows.
#include "fuzzsupport.h"

#include "app/languagetable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("pack.pkg"), Fuzz::Bytes(data, size));
    QStringList rows;
    if (!LanguageTable::ReadPack(path, &rows))
        return 0;
    if (rows.size() != LanguageTable::kRowCount)
        std::abort();
    const QString copy = Fuzz::Folder() + QStringLiteral("copy.pkg");
    if (!LanguageTable::WritePack(copy, rows))
        return 0;
    QStringList again;
    if (!LanguageTable::ReadPack(copy, &again) || again != rows)
        std::abort();
    return 0;
}

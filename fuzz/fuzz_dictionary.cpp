// libFuzzer target for the dictionary letter files (".vdt"): any file loads or gives no words
// without a crash, and the words of a file that loads are written and load back the same.
#include "fuzzsupport.h"

#include "app/dictionaryfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("itA.vdt"), Fuzz::Bytes(data, size));
    const QList<QByteArray> words = DictionaryFile::Load(path);
    const QString copy = Fuzz::Folder() + QStringLiteral("itB.vdt");
    if (!DictionaryFile::Save(copy, words))
        return 0;
    if (DictionaryFile::Load(copy) != words)
        std::abort();
    return 0;
}

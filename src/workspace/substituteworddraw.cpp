#include "workspace/substituteworddraw.h"

#include "app/dictionaryfile.h"
#include "crypto/randomsource.h"
#include "foundation/cp1252codec.h"

#include <array>
#include <numeric>
#include <utility>

QString SubstituteWordDraw::DictionaryPath(const QString& programFolder, int dictionary, int letter)
{
    return DictionaryFile::PathOf(programFolder, dictionary, QChar(u'A' + letter));
}

QString SubstituteWordDraw::Draw(const QString& programFolder, RandomSource& random)
{
    // The first file is drawn as it always was; a letter file without words (some letters have
    // none in a language) is passed over for another file not yet tried, so a new entry never
    // gets an empty word while any dictionary holds one.
    constexpr int kFiles = 3 * 26;
    std::array<int, kFiles> order{};
    std::iota(order.begin(), order.end(), 0);
    const int first = static_cast<int>(random.Below(3)) * 26 + static_cast<int>(random.Below(26));
    std::swap(order[0], order[static_cast<std::size_t>(first)]);
    for (int i = 0; i < kFiles; ++i) {
        if (i > 0) {
            const int pick = i + static_cast<int>(random.Below(static_cast<std::uint32_t>(kFiles - i)));
            std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(pick)]);
        }
        const int file = order[static_cast<std::size_t>(i)];
        QList<QByteArray> lines = DictionaryFile::Load(DictionaryPath(programFolder, file / 26, file % 26));
        lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty(); });
        if (!lines.isEmpty())
            return Cp1252Codec::Decode(lines.at(static_cast<int>(random.Below(static_cast<std::uint32_t>(lines.size())))));
    }
    return {};
}

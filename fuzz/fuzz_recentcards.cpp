// libFuzzer target for the recent-card lines of the configuration text: any lines (split at the
// input's line ends) are tidied, listed and updated without a crash; a tidy that succeeds leaves
// lines that tidy again; no menu lists a card twice.
#include "fuzzsupport.h"

#include "card/recentcards.h"

#include <QSet>

#include <cstdlib>

namespace {

void CheckMenu(const RecentCards::Menu& menu)
{
    if (menu.items.size() != QSet<QString>(menu.items.cbegin(), menu.items.cend()).size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList conf = QString::fromUtf8(Fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    // A card "exists" when its path has an even length: both kinds appear in every input.
    RecentCards recent([](const QString& path) { return path.size() % 2 == 0; });
    CheckMenu(recent.BuildRecentMenu(conf));
    QStringList tidied = conf;
    if (recent.TidyRecentList(tidied)) {
        QStringList twice = tidied;
        if (!recent.TidyRecentList(twice))
            std::abort();
    }
    const QString path = conf.isEmpty() ? QString() : conf.constLast();
    CheckMenu(recent.NoteOpenedCard(conf, path.isEmpty() ? QStringLiteral("/x.tlq") : path));
    CheckMenu(recent.AddRecentCard(conf, QStringLiteral("/schede/nuova.tlq")));
    for (const QString& line : std::as_const(conf)) {
        int count = 0;
        RecentCards::CountOf(line, &count);
        RecentCards::PathOf(line);
    }
    return 0;
}

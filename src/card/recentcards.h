#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The recent cards of the configuration text (ListConf): lines 101 to 115 hold up to fifteen
// cards with a use count ("nn path", or "Reserved"), line 116 the card opened or saved under
// a new name last ("00 path"), line 117 the number of list changes since the last cut-down
// ("nn NorvellaRecentListCount"). The working lists are kept between calls as the main
// window keeps them; whether a card file exists is asked through a predicate.
class RecentCards {
public:
    static constexpr int kFirstLine = 101;
    static constexpr int kSlots = 15;
    static constexpr int kCurrentLine = 116;
    static constexpr int kCountLine = 117;
    static constexpr int kMaxCount = 10;   // a use count stops here
    static constexpr int kCutDownAt = 15;  // list changes before the tidy-up keeps five cards
    static constexpr int kKeptAtCutDown = 5;
    static constexpr const char* kReserved = "Reserved";
    static constexpr const char* kCountSuffix = " NorvellaRecentListCount";

    using Exists = std::function<bool(const QString& path)>;

    // exists: whether a card file is there (default: the file system).
    explicit RecentCards(Exists exists = {});

    // The submenu's items after a rebuild; when rebuilt is false the menu keeps what it shows.
    struct Menu {
        bool rebuilt = false;
        QStringList items; // card paths in menu order, the current card first
    };

    QStringList List_recent;  // recent lines whose file exists
    QStringList List_primo;   // the same in menu order
    QStringList List_compare; // paths already taken
    QString Lab_primo;        // path of the current card

    // The submenu from lines 101 to 116: existing files once each, the current card (line 116)
    // first, then by falling use count (equal counts keep their line order).
    Menu BuildRecentMenu(const QStringList& conf);
    // Rewrites lines 101 to 117: missing files go, the rest sorted by count; every fifteen list
    // changes only the five most used remain, each with count 1. False, with conf unchanged,
    // when a line does not read; the caller then saves nothing.
    bool TidyRecentList(QStringList& conf);
    // Records the card saved under a new name: a new line with count 1 after the listed ones
    // unless the card is listed already (when all fifteen slots are taken, the
    // last card of the menu makes room and the lines are written in menu order), line 116
    // names it, one more list change.
    Menu AddRecentCard(QStringList& conf, const QString& path);
    // Records the card just opened: its count goes up (to at most 10), or it is added as by
    // AddRecentCard. The menu is rebuilt before line 116 names the card, so the card is not
    // an item of its own submenu. hit: whether the card was listed already (Lab_num).
    Menu NoteOpenedCard(QStringList& conf, const QString& path, bool* hit = nullptr);

    // The path of a line (from its fourth character) and its count (its first two
    // characters, decimal); false when the count does not read.
    static QString PathOf(const QString& line);
    static bool CountOf(const QString& line, int* count);
    static QString TwoDigits(int n);
    static QString Line(int count, const QString& path) { return TwoDigits(count) + QLatin1Char(' ') + path; }

private:
    bool Exist(const QString& path) const;
    // Stable sort by count, highest first; false when a count does not read.
    static bool SortByCount(QStringList& lines);
    static void EnsureLines(QStringList& conf);
    // Writes "01 path" after the listed lines, or makes room in a full list.
    void AddLine(QStringList& conf, const QString& path);
    static void CountChange(QStringList& conf);

    Exists exists_;
};

#include "card/recentcards.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString Reserved()
{
    return QString::fromLatin1(RecentCards::kReserved);
}

} // namespace

RecentCards::RecentCards(Exists exists) : exists_(std::move(exists)) {}

bool RecentCards::Exist(const QString& path) const
{
    if (path.isEmpty())
        return false;
    return exists_ ? exists_(path) : QFileInfo(path).isFile();
}

QString RecentCards::PathOf(const QString& line)
{
    return line.mid(3);
}

bool RecentCards::CountOf(const QString& line, int* count)
{
    bool ok = false;
    const int n = line.left(2).trimmed().toInt(&ok);
    if (ok && count)
        *count = n;
    return ok;
}

QString RecentCards::TwoDigits(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

bool RecentCards::SortByCount(QStringList& lines)
{
    QList<std::pair<int, QString>> counted;
    for (const QString& line : lines) {
        int n = 0;
        if (!CountOf(line, &n))
            return false;
        counted.append({n, line});
    }
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    lines.clear();
    for (const auto& [n, line] : counted)
        lines.append(line);
    return true;
}

void RecentCards::EnsureLines(QStringList& conf)
{
    while (conf.size() <= kCountLine)
        conf.append(Reserved());
}

RecentCards::Menu RecentCards::BuildRecentMenu(const QStringList& conf)
{
    List_recent.clear();
    List_primo.clear();
    List_compare.clear();
    Menu menu;
    for (int i = kFirstLine; i < kFirstLine + kSlots && i < conf.size(); ++i) {
        const QString path = PathOf(conf[i]);
        if (Exist(path) && !List_compare.contains(path)) {
            List_compare.append(path);
            List_recent.append(conf[i]);
        }
    }
    if (List_recent.isEmpty())
        return menu;
    // From here the items are hidden; a line that does not read leaves them so.
    menu.rebuilt = true;
    if (kCurrentLine < conf.size() && Exist(PathOf(conf[kCurrentLine])))
        List_primo.append(conf[kCurrentLine]);
    if (!SortByCount(List_recent))
        return menu;
    // A card named by an earlier line 116 that has gone must not keep another card out.
    Lab_primo = List_primo.isEmpty() ? QString() : PathOf(List_primo.first());
    for (const QString& line : List_recent) {
        if (PathOf(line) != Lab_primo)
            List_primo.append(line);
    }
    for (int j = 0; j < List_recent.size() && j < List_primo.size(); ++j)
        menu.items.append(PathOf(List_primo[j]));
    return menu;
}

bool RecentCards::TidyRecentList(QStringList& conf)
{
    QStringList lines = conf;
    EnsureLines(lines);
    QStringList recent;
    for (int i = kFirstLine; i < kFirstLine + kSlots; ++i) {
        if (Exist(PathOf(lines[i])))
            recent.append(lines[i]);
    }
    if (recent.isEmpty()) {
        for (int i = kFirstLine; i <= kCountLine; ++i)
            lines[i] = Reserved();
        List_recent = recent;
        conf = lines;
        return true;
    }
    if (!SortByCount(recent))
        return false;
    const QString countLine = lines[kCountLine];
    if (countLine != Reserved()) {
        int n = 0;
        if (!CountOf(countLine, &n))
            return false;
        if (n < kCutDownAt) {
            while (recent.size() < kSlots)
                recent.append(Reserved());
            const QString current = PathOf(lines[kCurrentLine]);
            bool listed = false;
            for (const QString& line : recent)
                listed = listed || PathOf(line) == current;
            const QString currentLine = listed ? lines[kCurrentLine] : recent.first();
            for (int i = 0; i < kSlots; ++i)
                lines[kFirstLine + i] = recent[i];
            lines[kCurrentLine] = currentLine;
        } else {
            if (recent.size() > kKeptAtCutDown - 1)
                recent = recent.mid(0, kKeptAtCutDown);
            for (QString& line : recent)
                line = Line(1, PathOf(line));
            while (recent.size() < kSlots)
                recent.append(Reserved());
            for (int i = 0; i < kSlots; ++i)
                lines[kFirstLine + i] = recent[i];
            lines[kCountLine] = QStringLiteral("01") + QLatin1String(kCountSuffix);
        }
    }
    List_recent = recent;
    conf = lines;
    return true;
}

void RecentCards::AddLine(QStringList& conf, const QString& path)
{
    // List_recent and List_primo are as the last rebuild or tidy-up left them.
    if (List_recent.size() < kSlots) {
        for (int i = kFirstLine; i < kFirstLine + kSlots; ++i) {
            if (PathOf(conf[i]) == path) // listed already: a second line would only take a slot
                return;
        }
        // The line after the listed ones; after a tidy-up that is the first free slot. A card
        // listed there (the lines were not tidied since a file went) keeps its line, and the
        // first slot that lists no card of the menu takes the new one instead.
        QStringList kept;
        QList<int> free;
        for (int i = kFirstLine; i < kFirstLine + kSlots; ++i) {
            const QString p = PathOf(conf[i]);
            if (Exist(p) && !kept.contains(p))
                kept.append(p);
            else
                free.append(i);
        }
        int target = kFirstLine + static_cast<int>(List_recent.size());
        if (!free.contains(target) && !free.isEmpty())
            target = free.first();
        conf[target] = Line(1, path);
        return;
    }
    // A full list: the last card of the menu makes room, the new one goes to the end and the
    // fifteen lines are written in menu order. The current card keeps its use count (line 116
    // holds it with "00").
    QStringList order;
    for (const QString& shown : List_primo) {
        for (const QString& line : List_recent) {
            if (PathOf(line) == PathOf(shown) && !order.contains(line))
                order.append(line);
        }
    }
    order = order.mid(0, kSlots - 1);
    order.append(Line(1, path));
    List_recent = order;
    List_primo = order;
    while (order.size() < kSlots)
        order.append(Reserved());
    for (int i = 0; i < kSlots; ++i)
        conf[kFirstLine + i] = order[i];
}

void RecentCards::CountChange(QStringList& conf)
{
    int n = 0;
    const QString line = conf[kCountLine];
    if (line == Reserved() || !CountOf(line, &n))
        n = 0;
    conf[kCountLine] = TwoDigits(n + 1) + QLatin1String(kCountSuffix);
}

RecentCards::Menu RecentCards::AddRecentCard(QStringList& conf, const QString& path)
{
    EnsureLines(conf);
    AddLine(conf, path);
    conf[kCurrentLine] = Line(0, path);
    CountChange(conf);
    return BuildRecentMenu(conf);
}

RecentCards::Menu RecentCards::NoteOpenedCard(QStringList& conf, const QString& path, bool* hit)
{
    EnsureLines(conf);
    bool found = false;
    for (int i = kFirstLine; i < kFirstLine + kSlots; ++i) {
        if (PathOf(conf[i]) != path)
            continue;
        found = true;
        int n = 0;
        if (CountOf(conf[i], &n) && n + 1 <= kMaxCount)
            conf[i] = Line(n + 1, path);
    }
    if (!found)
        AddLine(conf, path);
    if (hit)
        *hit = found;
    const Menu menu = BuildRecentMenu(conf);
    conf[kCurrentLine] = Line(0, path);
    CountChange(conf);
    return menu;
}

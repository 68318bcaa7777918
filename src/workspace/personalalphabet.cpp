/*
 * Handles the personal substitution alphabet: it maps the 62 letters and digits to pool symbols,
 * reads and writes the card's 64 lines, draws a random alphabet, and works out how long the stored
 * alphabet stays valid. Load and Store are the only paths to and from the card lines. Assign and
 * HolderOf keep each symbol on at most one character, and AlphabetExpiry reads its dates through
 * Load.
 */
#include "workspace/personalalphabet.h"

#include "crypto/randomsource.h"
#include "card/entryrecord.h"

#include <algorithm>
#include <numeric>

namespace {

// The date line is a date without a time.
std::optional<QDate> ReadDateLine(const QString& line)
{
    return EntryRecord::ParseStampDate(line, true);
}

std::optional<int> ReadNumberLine(const QString& line)
{
    bool ok = false;
    // Blanks around the number are ignored, and any other text gives nothing.
    const int v = line.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

QChar PersonalAlphabet::CharacterAt(int p)
{
    // Positions run A-Z, then a-z, then 0-9: 27 gives b and 55 gives 3. Anything outside 0 to 61
    // gives a null QChar.
    if (p >= 0 && p < 26)
        return QChar(u'A' + p);
    if (p >= 26 && p < 52)
        return QChar(u'a' + (p - 26));
    if (p >= 52 && p < kCharacters)
        return QChar(u'0' + (p - 52));
    return {};
}

int PersonalAlphabet::PositionOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return 26 + (u - u'a');
    if (u >= u'0' && u <= u'9')
        return 52 + (u - u'0');
    return -1;
}

const QStringList& PersonalAlphabet::Pool()
{
    static const QStringList pool = [] {
        QStringList p{QString()};
        for (char16_t c = 33; c <= 126; ++c)
            p.append(QString(QChar(c)));
        for (char16_t c = 161; c <= 254; ++c)
            p.append(QString(QChar(c)));
        return p;
    }();
    return pool;
}

PersonalAlphabet::PersonalAlphabet() : symbols_(kCharacters) {}

PersonalAlphabet PersonalAlphabet::Load(const QStringList& lines)
{
    PersonalAlphabet a;
    // Only the first 62 lines are read as character lines, and each goes to the position of its
    // own first character, not the position of its line.
    const int n = std::min<int>(static_cast<int>(lines.size()), kCharacters);
    for (int i = 0; i < n; ++i) {
        const QString& line = lines.at(i);
        const int p = line.isEmpty() ? -1 : PositionOf(line.at(0));
        // When two lines name the same character, the first one wins.
        if (p >= 0 && a.symbols_[p].isEmpty())
            a.symbols_[p] = line.mid(1);
    }
    if (lines.size() >= 2) {
        // The date and validity are always the last two lines of the list, whatever its length.
        const auto date = ReadDateLine(lines.at(lines.size() - 2));
        const auto days = ReadNumberLine(lines.constLast());
        if (date) {
            a.created_ = date;
            // The validity is clamped to 7 to 30 by SetValidity, and it is kept only when the date
            // line also reads.
            if (days)
                a.SetValidity(*days);
        }
    }
    return a;
}

PersonalAlphabet PersonalAlphabet::Random(RandomSource& random, QDate today, int validity)
{
    // A partial shuffle of the pool's 188 symbols: the first 62 go to the characters in order.
    std::vector<int> lines(static_cast<std::size_t>(Pool().size() - 1));
    std::iota(lines.begin(), lines.end(), 1);
    PersonalAlphabet a;
    for (int p = 0; p < kCharacters; ++p) {
        const auto remaining = static_cast<std::uint32_t>(lines.size()) - static_cast<std::uint32_t>(p);
        // j is never below p, so indexes already placed before p are never picked again and no
        // pool line repeats.
        const std::size_t j = static_cast<std::size_t>(p) + random.Below(remaining);
        std::swap(lines[static_cast<std::size_t>(p)], lines[j]);
        a.symbols_[p] = Pool().at(lines[static_cast<std::size_t>(p)]);
    }
    a.created_ = today;
    a.SetValidity(validity);
    return a;
}

int PersonalAlphabet::HolderOf(const QString& symbol) const
{
    if (symbol.isEmpty())
        return -1;
    return static_cast<int>(symbols_.indexOf(symbol));
}

bool PersonalAlphabet::Assign(int position, const QString& symbol)
{
    // The empty symbol is refused here, and the pool check limits symbols to its 188 entries.
    if (position < 0 || position >= kCharacters || symbol.isEmpty() || !Pool().contains(symbol))
        return false;
    const int holder = HolderOf(symbol);
    // Giving a character the symbol it already holds succeeds.
    if (holder >= 0 && holder != position)
        return false;
    symbols_[position] = symbol;
    return true;
}

void PersonalAlphabet::Clear(int position)
{
    if (position >= 0 && position < kCharacters)
        symbols_[position].clear();
}

void PersonalAlphabet::ClearAll()
{
    for (QString& s : symbols_)
        s.clear();
}

bool PersonalAlphabet::IsEmpty() const
{
    return std::all_of(symbols_.cbegin(), symbols_.cend(), [](const QString& s) { return s.isEmpty(); });
}

bool PersonalAlphabet::IsComplete() const
{
    for (int i = 0; i < kCharacters; ++i) {
        // For a symbol held at positions 4 and 9, HolderOf returns 4 at position 9, so the
        // alphabet is not complete.
        if (symbols_.at(i).isEmpty() || HolderOf(symbols_.at(i)) != i)
            return false;
    }
    return true;
}

void PersonalAlphabet::SetValidity(int days)
{
    validity_ = std::clamp(days, kMinValidity, kMaxValidity);
}

std::optional<QStringList> PersonalAlphabet::Store(QDate today) const
{
    if (!IsComplete())
        return std::nullopt;
    QStringList lines;
    lines.reserve(kLines);
    for (int p = 0; p < kCharacters; ++p)
        lines.append(QString(CharacterAt(p)) + symbols_.at(p));
    // An alphabet without a creation date is stored dated today.
    lines.append(created_.value_or(today).toString(QStringLiteral("dd/MM/yyyy")));
    lines.append(QString::number(validity_));
    return lines;
}

QString PersonalAlphabet::Map(QStringView text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int p = PositionOf(c);
        // Unassigned letters and digits, like all other characters, pass through unchanged.
        if (p >= 0 && !symbols_.at(p).isEmpty())
            out += symbols_.at(p);
        else
            out += c;
    }
    return out;
}

QString PersonalAlphabet::Translate(QStringView text) const
{
    QString out;
    for (const QChar c : text) {
        const int p = PositionOf(c);
        // An unassigned position appends its empty symbol, so that character simply disappears.
        if (p >= 0)
            out += symbols_.at(p);
    }
    return out;
}

std::optional<AlphabetExpiry> AlphabetExpiry::Of(const QStringList& lines, QDate today)
{
    const PersonalAlphabet a = PersonalAlphabet::Load(lines);
    if (!a.Created())
        return std::nullopt;
    AlphabetExpiry e;
    e.created = *a.Created();
    e.validity = a.Validity();
    // Example: created 10 days ago with a validity of 12 gives elapsed 10 and daysLeft 2, which is
    // FewDays. A creation date after today makes elapsed negative and daysLeft larger than the
    // validity.
    e.elapsed = static_cast<int>(e.created.daysTo(today));
    e.daysLeft = std::max(0, e.validity - e.elapsed);
    e.expires = e.created.addDays(e.validity);
    // Three or more days left keep the default Normal state.
    if (e.daysLeft <= 0)
        e.state = State::Expired;
    else if (e.daysLeft == 1)
        e.state = State::OneDay;
    else if (e.daysLeft == 2)
        e.state = State::FewDays;
    return e;
}

int AlphabetExpiry::WarningRow() const
{
    switch (state) {
    case State::Normal:
        return 187;
    case State::FewDays:
        return 188;
    case State::OneDay:
        return 189;
    case State::Expired:
        return 190;
    }
    return 187;
}

int AlphabetExpiry::WindowIcon() const
{
    // More than two days left, one or two days left, and none each give their own icon.
    if (daysLeft > 2)
        return 61;
    return daysLeft > 0 ? 69 : 62;
}

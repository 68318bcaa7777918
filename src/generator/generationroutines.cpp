#include "generator/generationroutines.h"

#include "crypto/randomsource.h"
#include "crypto/securebytes.h"
#include "generator/generatortables.h"

#include <algorithm>
#include <array>

using GeneratorTables::RowRange;

namespace {

enum class Kind { Digits, Extended, Filtered };

// What the routines need of a row, looked up once.
struct RowFacts {
    std::array<int, GeneratorTables::kCharacterRows> code{};
    std::array<int, GeneratorTables::kCharacterRows> keyboard{}; // -1: no keyboard row
    std::array<int, GeneratorTables::kCharacterRows> folded{};
    std::array<QChar, GeneratorTables::kCharacterRows> lower{};
};

const RowFacts& Facts()
{
    static const RowFacts facts = [] {
        RowFacts f;
        for (int r = 0; r < GeneratorTables::kCharacterRows; ++r) {
            const QChar c = GeneratorTables::CharacterOfRow(r);
            const auto i = static_cast<std::size_t>(r);
            f.code[i] = GeneratorTables::ListBox2()[i];
            f.keyboard[i] = c.isNull() ? -1 : GeneratorTables::KeyboardNumber(c);
            f.folded[i] = c.isNull() ? -1 : GeneratorTables::FoldedNumber(c);
            f.lower[i] = c.toLower();
        }
        return f;
    }();
    return facts;
}

GenerationRoutines::Entry EntryOfRow(int row)
{
    return {Facts().code[static_cast<std::size_t>(row)], row};
}

// One step of a coverage fix.
struct Repair {
    enum Type {
        Replace,   // remove the character at position, draw one of `draw`, put it at the end or front
        FirstCase, // the first character changes to the missing case in place
        MoveCase,  // the leftmost letter of the other case moves to the end in the missing case
    };
    Type type;
    RowRange test; // the class: present when a character equals one of these rows
    RowRange draw;
    int position;  // 1-based; kLast for the last character
    bool front;
};
constexpr int kLast = 0;

constexpr RowRange kDigits{0, 9};
constexpr RowRange kLower{10, 35};
constexpr RowRange kUpper{36, 61};
constexpr RowRange kSpecials{62, 100};    // without "{"
constexpr RowRange kSpecialsAll{62, 101}; // with "{"
constexpr RowRange kSpecialsDrawn{62, 99}; // the fixes never add "-"
constexpr RowRange kExtended{102, 176};

Repair Digit(int position, bool front = false) { return {Repair::Replace, kDigits, kDigits, position, front}; }
Repair Lower(int position, bool front = false) { return {Repair::Replace, kLower, kLower, position, front}; }
Repair Upper(int position) { return {Repair::Replace, kUpper, kUpper, position, false}; }
Repair Special(RowRange test, int position) { return {Repair::Replace, test, kSpecialsDrawn, position, false}; }
Repair Case(Repair::Type type, RowRange missing) { return {type, missing, missing, 1, false}; }

} // namespace

// One row of the member table: drawn rows, draws per attempt, case folding, whether attempts
// repeat until the class code's largest length survives, the fix and its lengths.
struct GenerationRoutines::Routine {
    int code;
    Kind kind;
    std::vector<RowRange> rows;
    int draws;
    bool caseFolding;
    bool repeating;
    int fixLast;
    std::vector<Repair> repairs;
};

namespace {

using Routine = GenerationRoutines::Routine;

const std::vector<Routine>& MemberTable()
{
    constexpr bool fold = true;
    constexpr bool repeat = true;
    const auto R = [](int code, std::vector<RowRange> rows, int draws, bool caseFolding, bool repeating,
                      int fixLast, std::vector<Repair> repairs, Kind kind = Kind::Filtered) {
        return Routine{code, kind, std::move(rows), draws, caseFolding, repeating, fixLast, std::move(repairs)};
    };
    static const std::vector<Routine> table = {
        R(1, {{0, 9}}, 250, false, repeat, 0, {}, Kind::Digits),
        R(2, {{10, 35}}, 312, false, repeat, 0, {}),
        R(3, {{36, 61}}, 312, false, repeat, 0, {}),
        R(4, {{62, 100}}, 240, false, repeat, 0, {}),
        // The extended characters with the "{" of row 101: the one routine that writes "{".
        R(5, {{101, 176}}, 76, false, false, 0, {}, Kind::Extended),
        R(12, {{0, 35}}, 216, false, repeat, 19, {Digit(1)}),
        R(13, {{0, 9}, {36, 61}}, 216, false, repeat, 19, {Digit(1)}),
        R(14, {{0, 9}, {62, 100}}, 100, false, repeat, 29, {Digit(1)}),
        R(15, {{0, 9}, {101, 176}}, 86, false, false, 34, {Digit(1)}),
        R(23, {{10, 61}}, 832, fold, repeat, 19, {Case(Repair::FirstCase, kLower), Case(Repair::FirstCase, kUpper)}),
        R(24, {{10, 35}, {62, 100}}, 132, false, false, 19, {Lower(1)}),
        R(25, {{10, 35}, {101, 176}}, 102, false, false, 24, {Lower(1)}),
        R(34, {{36, 99}}, 143, false, false, 29, {Upper(1), Special(kSpecials, 2)}),
        R(35, {{36, 61}, {101, 176}}, 102, false, false, 29,
          {Upper(1), {Repair::Replace, kExtended, kExtended, 2, false}}),
        R(45, {{62, 170}}, 115, false, false, 9, {{Repair::Replace, kSpecials, kSpecials, 1, false}}),
        R(123, {{0, 61}}, 372, fold, repeat, 29,
          {Digit(kLast), Case(Repair::MoveCase, kLower), Case(Repair::MoveCase, kUpper)}),
        R(124, {{0, 35}, {62, 99}}, 304, false, false, 29, {Digit(1), Lower(2), Special(kSpecialsAll, 4)}),
        R(125, {{0, 35}, {101, 168}}, 112, false, false, 30, {Digit(1), Lower(4)}),
        R(134, {{0, 9}, {36, 99}}, 300, false, false, 29, {Digit(1), Upper(4)}),
        R(135, {{0, 9}, {36, 61}, {101, 176}}, 112, false, false, 30, {Digit(1), Upper(4)}),
        R(145, {{0, 9}, {62, 176}}, 125, false, false, 29, {Digit(1), Special(kSpecials, 2)}),
        R(234, {{10, 100}}, 92, fold, false, 29, {Lower(1), Upper(2)}),
        R(235, {{10, 61}, {101, 175}}, 128, fold, false, 29, {Lower(1), Upper(4)}),
        R(245, {{10, 35}, {62, 176}}, 141, false, false, 29, {Lower(1), Special(kSpecialsAll, 1)}),
        R(345, {{36, 176}}, 141, false, false, 29, {Upper(1), Special(kSpecialsAll, 4)}),
        R(1234, {{0, 99}}, 102, fold, false, 9, {Digit(1, true), {Repair::Replace, kUpper, kUpper, 3, true},
                                                  Special(kSpecials, kLast)}),
        R(1235, {{0, 61}, {101, 176}}, 138, fold, false, 29, {Digit(1, true), Lower(2, true), Upper(kLast)}),
        R(1245, {{0, 35}, {62, 176}}, 151, false, false, 9, {Digit(1), Lower(2), Special(kSpecials, 3)}),
        R(1345, {{0, 9}, {36, 176}}, 151, false, false, 29, {Digit(1), Upper(2), Special(kSpecials, 3)}),
        R(2345, {{10, 176}}, 167, fold, false, 29, {Lower(1), Upper(2)}),
        R(12345, {{0, 176}}, 177, fold, false, 24, {Digit(1), Upper(2), Special(kSpecials, 3)}),
    };
    return table;
}

const Routine* FindRoutine(int code)
{
    const std::vector<Routine>& table = MemberTable();
    const auto it = std::find_if(table.begin(), table.end(), [code](const Routine& r) { return r.code == code; });
    return it == table.end() ? nullptr : &*it;
}

// The rows of ranges in ascending order; the empty row is never among them.
std::vector<int> RowsOf(const std::vector<RowRange>& ranges)
{
    std::vector<int> rows;
    for (const RowRange& range : ranges)
        for (int r = range.first; r <= range.last; ++r)
            if (r != GeneratorTables::kEmptyRow)
                rows.push_back(r);
    return rows;
}

using Entries = std::vector<GenerationRoutines::Entry>;

bool NextToLast(const Entries& list, const GenerationRoutines::Entry& e)
{
    return !list.empty() && GenerationRoutines::Neighbours(e.number, list.back().number);
}

// Re-admission: each rejected entry, in order, joins the accepted list when it is no neighbour of
// the accepted list's last entry. Fails when there is nothing accepted to compare with.
bool Readmit(Entries& accepted, const Entries& rejected)
{
    for (const auto& e : rejected) {
        if (accepted.empty())
            return false;
        if (!NextToLast(accepted, e))
            accepted.push_back(e);
    }
    return true;
}

// The neighbour filters: an entry is rejected next to its predecessor in the input or to the last
// accepted entry, and the rejected ones are re-admitted. The code filter always keeps the first
// entry; the keyboard filter drops it when it neighbours the second.
bool NeighbourFilter(const Entries& in, bool keyboard, Entries& accepted, Entries& rejected)
{
    if (in.size() < 2)
        return true;
    if (!keyboard || !GenerationRoutines::Neighbours(in[0].number, in[1].number))
        accepted.push_back(in[0]);
    for (std::size_t i = 1; i < in.size(); ++i) {
        if (GenerationRoutines::Neighbours(in[i].number, in[i - 1].number) || NextToLast(accepted, in[i]))
            rejected.push_back(in[i]);
        else
            accepted.push_back(in[i]);
    }
    return Readmit(accepted, rejected);
}

void Wipe(Entries& list)
{
    std::fill(list.begin(), list.end(), GenerationRoutines::Entry{0, 0});
    list.clear();
}

bool InRange(QChar c, RowRange range)
{
    const int row = GeneratorTables::RowOfCharacter(c);
    return row >= range.first && row <= range.last && row != GeneratorTables::kEmptyRow;
}

bool Present(const QString& password, RowRange range)
{
    return std::any_of(password.begin(), password.end(), [range](QChar c) { return InRange(c, range); });
}

// How many characters of password belong to the class of c.
int ClassCount(const QString& password, QChar c)
{
    const int cls = GeneratorTables::ClassOfCharacter(c);
    return static_cast<int>(std::count_if(password.begin(), password.end(), [cls](QChar d) {
        return GeneratorTables::ClassOfCharacter(d) == cls;
    }));
}

// The 0-based index a repair may remove, starting at the one it names: a character that is the only
// one of its class in the password is kept, and the next one (wrapping round) goes instead.
int RemovableIndex(const QString& password, int position)
{
    const int n = static_cast<int>(password.size());
    const int start = position == kLast ? n - 1 : std::min(position, n) - 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (GeneratorTables::ClassOfCharacter(password[i]) == 0 || ClassCount(password, password[i]) > 1)
            return i;
    }
    return start;
}

} // namespace

GenerationRoutines::GenerationRoutines(RandomSource& random) : random_(random) {}

GenerationRoutines::~GenerationRoutines()
{
    ResetWorkLists();
}

int GenerationRoutines::Draw(int bound)
{
    return static_cast<int>(random_.Below(static_cast<std::uint32_t>(bound)));
}

void GenerationRoutines::ResetWorkLists()
{
    SecureWipe(Edit1);
    Edit1.clear();
    SecureWipe(unfixed_);
    unfixed_.clear();
    for (Entries* list : {&lists_.pool, &lists_.drawn, &lists_.distinct, &lists_.codeAccepted, &lists_.codeRejected,
                          &lists_.caseDistinct, &lists_.foldedAccepted, &lists_.foldedRejected, &lists_.keyboard,
                          &lists_.finalList, &lists_.keyboardRejected})
        Wipe(*list);
}

int GenerationRoutines::FixLastLength(int classCode)
{
    const Routine* routine = FindRoutine(classCode);
    return routine ? routine->fixLast : 0;
}

GenerationRoutines::Outcome GenerationRoutines::GeneratePassword(int classCode)
{
    const Routine* routine = FindRoutine(classCode);
    const GeneratorTables::ClassCodeInfo* info = GeneratorTables::FindClassCode(classCode);
    attempts_ = 0;
    if (!routine || !info) {
        ResetWorkLists();
        return Outcome::UnknownCode;
    }
    const int length = std::clamp(Spn_Max, 1, info->maxLength);
    const auto needed = static_cast<std::size_t>(routine->repeating ? info->maxLength : length);
    while (attempts_ < kMaxAttempts) {
        ++attempts_;
        ResetWorkLists();
        if (Attempt(*routine) && lists_.finalList.size() >= needed) {
            for (int i = 0; i < length; ++i)
                Edit1 += GeneratorTables::CharacterOfRow(lists_.finalList[static_cast<std::size_t>(i)].row);
            unfixed_ = Edit1;
            if (length >= 5 && length <= routine->fixLast)
                EnsureClasses(classCode);
            return Outcome::Done;
        }
    }
    ResetWorkLists();
    return Outcome::AttemptsExhausted;
}

bool GenerationRoutines::Attempt(const Routine& routine)
{
    DrawFromPool(routine);
    switch (routine.kind) {
    case Kind::Digits:
        NeighbourFilter(lists_.distinct, false, lists_.finalList, lists_.codeRejected);
        return true;
    case Kind::Extended:
        lists_.finalList = lists_.distinct;
        return true;
    case Kind::Filtered:
        break;
    }
    return FilteredAttempt(routine);
}

void GenerationRoutines::DrawFromPool(const Routine& routine)
{
    for (int row : RowsOf(routine.rows))
        lists_.pool.push_back(EntryOfRow(row));
    const int size = static_cast<int>(lists_.pool.size());
    std::array<bool, GeneratorTables::kCharacterRows> seen{};
    for (int i = 0; i < routine.draws; ++i) {
        const Entry e = lists_.pool[static_cast<std::size_t>(Draw(size))];
        lists_.drawn.push_back(e);
        if (!seen[static_cast<std::size_t>(e.row)]) {
            seen[static_cast<std::size_t>(e.row)] = true;
            lists_.distinct.push_back(e);
        }
    }
}

bool GenerationRoutines::FilteredAttempt(const Routine& routine)
{
    const RowFacts& facts = Facts();
    NeighbourFilter(lists_.distinct, false, lists_.codeAccepted, lists_.codeRejected);

    const Entries* survivors = &lists_.codeAccepted;
    Entries folded;
    if (routine.caseFolding) {
        for (const Entry& e : lists_.codeAccepted) {
            const QChar lower = facts.lower[static_cast<std::size_t>(e.row)];
            if (std::none_of(lists_.caseDistinct.begin(), lists_.caseDistinct.end(), [&](const Entry& d) {
                    return facts.lower[static_cast<std::size_t>(d.row)] == lower;
                }))
                lists_.caseDistinct.push_back(e);
        }
        for (const Entry& e : lists_.caseDistinct)
            folded.push_back({facts.folded[static_cast<std::size_t>(e.row)], e.row});
        if (!NeighbourFilter(folded, true, lists_.foldedAccepted, lists_.foldedRejected))
            return false;
        survivors = &lists_.foldedAccepted;
    }
    for (const Entry& e : *survivors) {
        const int number = facts.keyboard[static_cast<std::size_t>(e.row)];
        if (number >= 0)
            lists_.keyboard.push_back({number, e.row});
    }
    Wipe(folded);
    return NeighbourFilter(lists_.keyboard, true, lists_.finalList, lists_.keyboardRejected);
}

std::vector<int> GenerationRoutines::UsedNumbers() const
{
    std::vector<int> numbers;
    const std::size_t used = std::min(lists_.finalList.size(), static_cast<std::size_t>(Edit1.isEmpty() ? 0 : Spn_Max));
    for (std::size_t i = 0; i < used; ++i)
        numbers.push_back(lists_.finalList[i].number);
    return numbers;
}

void GenerationRoutines::EnsureClasses(int classCode)
{
    const Routine* routine = FindRoutine(classCode);
    if (!routine || Edit1.isEmpty())
        return;
    // Every class is checked on the password as the routine left it, then the missing ones are
    // repaired in order.
    std::vector<const Repair*> missing;
    for (const Repair& repair : routine->repairs)
        if (!Present(Edit1, repair.test))
            missing.push_back(&repair);

    for (const Repair* repair : missing) {
        const bool toLower = repair->test.first == kLower.first;
        const RowRange other = toLower ? kUpper : kLower;
        if (repair->type == Repair::FirstCase) {
            Edit1[0] = toLower ? Edit1[0].toLower() : Edit1[0].toUpper();
            continue;
        }
        if (repair->type == Repair::MoveCase) {
            const auto it = std::find_if(Edit1.begin(), Edit1.end(), [other](QChar c) { return InRange(c, other); });
            if (it != Edit1.end() && ClassCount(Edit1, *it) > 1) {
                const QChar c = *it;
                Edit1.remove(static_cast<qsizetype>(it - Edit1.begin()), 1);
                Edit1 += toLower ? c.toLower() : c.toUpper();
                continue;
            }
            // No letter of the other case can move without losing that case: draw one instead.
        }
        const std::vector<int> rows = RowsOf({repair->draw});
        const QChar drawn = GeneratorTables::CharacterOfRow(rows[static_cast<std::size_t>(Draw(static_cast<int>(rows.size())))]);
        Edit1.remove(RemovableIndex(Edit1, repair->type == Repair::MoveCase ? kLast : repair->position), 1);
        if (repair->front)
            Edit1.prepend(drawn);
        else
            Edit1.append(drawn);
    }
}

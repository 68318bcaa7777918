#pragma once

#include "analysis/passwordanalysis.h"
#include "card/entryrecord.h"
#include "card/sessionkeys.h"
#include "crypto/securebytes.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TLbRijndael;

// One password of the card as the statistics window lists it.
struct SafetyRow {
    int record = -1;     // place of the entry in the card's record list
    int strength = 0;    // stored strength value (0 when the field is not a number)
    int length = 0;      // characters of the clear password
    int group = -1;      // group node of the entry (-1 when the field is not a number)
    int icon = -1;       // the entry's picture
    bool revealed = false;
    // Where the row's texts lie in the statistics' text buffers (one buffer for all rows, not
    // one string each): the substitute word, shown while the password is hidden, and the
    // password under the statistics' own key (Base64 text; empty when it did not decrypt).
    qsizetype substituteAt = 0, substituteSize = 0;
    qsizetype sealedAt = 0, sealedSize = 0;
};

// The safety statistics of a card: every password rated by its stored strength, counted into
// poor, good and excellent, averaged, sorted and filtered. The clear passwords are read once,
// while the rows are built, and then kept only under a key of the statistics' own (random,
// made for this object), so a renewal of the card's session key meanwhile changes nothing here.
class SafetyStatistics {
public:
    // Hands every record's clear password to the visitor (a null one when its stored text does
    // not decrypt); the card session's VisitClearPasswords.
    using Decrypt = std::function<void(const SessionKeys::ClearVisitor&)>;
    enum class Column { Value, Length };
    enum class Operator { Greater, Less, Equal, LessOrEqual, GreaterOrEqual };

    // The rows of every record, in record order, then sorted by value (ascending). A stop asked
    // for meanwhile (from another thread) ends the making early: Stopped() then tells, and the
    // rows are not to be shown.
    SafetyStatistics(const QList<EntryRecord>& records, const Decrypt& decrypt,
                     const std::atomic<bool>* stop = nullptr);
    ~SafetyStatistics();
    SafetyStatistics(const SafetyStatistics&) = delete;
    SafetyStatistics& operator=(const SafetyStatistics&) = delete;

    bool Stopped() const { return stopped_; }
    const std::vector<SafetyRow>& Rows() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }

    int poor = 0;        // below 51
    int good = 0;        // 51 to 69
    int excellent = 0;   // 70 and above
    double average = 0;  // 0 for a card without records
    int lowest = 0;      // the lowest and highest stored value
    int highest = 0;

    // Stable: rows of equal value keep their order, ascending and descending alike.
    void Sort(Column column, bool ascending);
    // Positions of the rows whose value or length passes `op value`, in row order.
    std::vector<int> Filter(Column column, Operator op, int value) const;
    static const QStringList& OperatorTexts(); // ">", "<", "=", "< =", "> ="

    // Shows the clear password of a row, or its substitute word again.
    void SetRevealed(int row, bool revealed) { rows_[static_cast<std::size_t>(row)].revealed = revealed; }
    void RevealAll(bool revealed);
    // What a row shows: the substitute word, or the clear password once revealed.
    QString ShownText(int row) const;
    QStringView Substitute(int row) const;
    QStringView Sealed(int row) const;
    // A row's clear password (Windows-1252 bytes).
    SecureBytes ClearPassword(int row) const;

    // The band of an average: red up to 49, yellow up to 69, green above.
    static PasswordAnalysis::Band AverageBand(double average);
    // " 57,33 %": a blank, at least two integer digits, two decimals, a blank and "%".
    static QString AverageText(double average, const QLocale& locale = QLocale());

private:
    std::unique_ptr<TLbRijndael> cipher_;
    std::vector<SafetyRow> rows_;
    QString substitutes_;
    QString sealed_;
    bool stopped_ = false;
};

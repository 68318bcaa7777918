/*
 * Builds a card's statistics rows in one pass over the records, then lets the given decrypt
 * function hand over each clear password, which is sealed at once under a random key made for this
 * object. Substitute words and sealed passwords are appended to two shared text buffers, and each
 * row keeps its offset and size into them; nothing changes the buffers after construction, so the
 * slices stay valid. Sort reorders the rows, and every later row argument (Filter's results,
 * ShownText, the reveal setters) is a position in that current order, not a record number. A stop
 * request is checked before every 4096th row and once after decryption.
 */
#include "analysis/safetystatistics.h"

#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"
#include "foundation/cp1252codec.h"
#include "foundation/hugepages.h"

#include <algorithm>

namespace {

// Rows made between two looks at a stop request.
constexpr int kStopCheckEvery = 4096;

bool Asked(const std::atomic<bool>* stop)
{
    // Relaxed load: the flag only ends the work early and publishes no data; a null pointer means
    // no stop can be asked.
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

SafetyStatistics::SafetyStatistics(const QList<EntryRecord>& records, const Decrypt& decrypt,
                                   const std::atomic<bool>* stop)
    : cipher_(std::make_unique<TLbRijndael>(cmCBC, ks256))
{
    cipher_->RandomKey();
    // Sized up front so that row i is record i while decrypt looks rows up by record number; a
    // stop returns with later rows still default, which is why Stopped() must be checked.
    rows_.resize(static_cast<std::size_t>(records.size()));
    // A password sealed here is as long as under the card's session key (the same format).
    qsizetype substituteRoom = 0, sealedRoom = 0;
    for (const EntryRecord& r : records) {
        substituteRoom += r.FieldView(SubstituteWord).size();
        sealedRoom += r.FieldView(Password).size();
    }
    substitutes_.reserve(substituteRoom);
    sealed_.reserve(sealedRoom);
    double sum = 0;
    for (int i = 0; i < records.size(); ++i) {
        if (i % kStopCheckEvery == 0 && Asked(stop)) {
            stopped_ = true;
            return;
        }
        const EntryRecord& r = records.at(i);
        SafetyRow& row = rows_[static_cast<std::size_t>(i)];
        row.record = i;
        bool ok = false;
        // The fallback reads the whole field trimmed and gives 0 when it is still not a number,
        // and that 0 then counts as poor.
        row.strength = r.FieldView(StrengthValue).toInt(&ok);
        if (!ok)
            row.strength = PasswordAnalysis::StoredStrength(r.Field(StrengthValue));
        row.group = r.FieldView(GroupNodeIndex).toInt(&ok);
        if (!ok)
            row.group = -1;
        row.icon = r.FieldView(EntryIcon).toInt(&ok);
        if (!ok)
            row.icon = -1;
        row.substituteAt = substitutes_.size();
        r.FieldView(SubstituteWord).Visit([this](auto text) { substitutes_ += text; });
        row.substituteSize = substitutes_.size() - row.substituteAt;
        // Same thresholds as BandOf: strengths 40, 60 and 80 give one poor, one good and one
        // excellent, a sum of 180 and later an average of 60.
        switch (PasswordAnalysis::BandOf(row.strength)) {
        case PasswordAnalysis::Band::Red: ++poor; break;
        case PasswordAnalysis::Band::Yellow: ++good; break;
        case PasswordAnalysis::Band::Green: ++excellent; break;
        }
        sum += row.strength;
    }
    if (decrypt) {
        decrypt([this](int record, const SecureBytes* clear) {
            // A record whose password did not decrypt keeps length 0 and an empty sealed slice,
            // which ClearPassword reads as no password.
            if (clear == nullptr || record < 0 || record >= Count())
                return;
            SafetyRow& row = rows_[static_cast<std::size_t>(record)];
            row.length = static_cast<int>(clear->size());
            row.sealedAt = sealed_.size();
            sealed_ += cipher_->EncryptText(AsBytes(*clear));
            row.sealedSize = sealed_.size() - row.sealedAt;
        });
    }
    // The decryption looks at the stop request itself and ends early when asked.
    if (Asked(stop)) {
        stopped_ = true;
        return;
    }
    if (!rows_.empty())
        average = sum / static_cast<double>(rows_.size());
    // Ascending by value, so the first and last rows hold the lowest and highest strength: 40 and
    // 80 in the example above.
    Sort(Column::Value, true);
    if (!rows_.empty()) {
        lowest = rows_.front().strength;
        highest = rows_.back().strength;
    }
}

SafetyStatistics::~SafetyStatistics()
{
    // A large card's rows and texts are a hundred megabytes and more, freed on a worker while
    // the window that showed them closes: their pages go back in steps (see HugePages).
    HugePages::GiveBackInSteps(rows_.data(), rows_.capacity() * sizeof(SafetyRow));
    for (QString* text : {&substitutes_, &sealed_}) {
        // A string that still shares its data with another copy is left alone, as giving back its
        // pages would take them from that copy.
        if (text->isDetached()) // its bytes are this object's alone
            HugePages::GiveBackInSteps(const_cast<QChar*>(text->constData()),
                                       static_cast<std::size_t>(text->capacity()) * sizeof(QChar));
    }
}

void SafetyStatistics::Sort(Column column, bool ascending)
{
    auto key = [column](const SafetyRow& r) { return column == Column::Value ? r.strength : r.length; };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const SafetyRow& a, const SafetyRow& b) {
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
}

std::vector<int> SafetyStatistics::Filter(Column column, Operator op, int value) const
{
    std::vector<int> passed;
    // Scans the rows in their current sorted order; the result holds row positions, and each row's
    // record field gives the record: Filter(Value, Less, 51) picks the poor rows.
    for (int i = 0; i < Count(); ++i) {
        const SafetyRow& r = rows_[static_cast<std::size_t>(i)];
        const int v = column == Column::Value ? r.strength : r.length;
        bool pass = false;
        switch (op) {
        case Operator::Greater: pass = v > value; break;
        case Operator::Less: pass = v < value; break;
        case Operator::Equal: pass = v == value; break;
        case Operator::LessOrEqual: pass = v <= value; break;
        case Operator::GreaterOrEqual: pass = v >= value; break;
        }
        if (pass)
            passed.push_back(i);
    }
    return passed;
}

const QStringList& SafetyStatistics::OperatorTexts()
{
    // Same order as Operator, so static_cast<int>(op) indexes its text.
    static const QStringList texts = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="),
                                      QStringLiteral("< ="), QStringLiteral("> =")};
    return texts;
}

void SafetyStatistics::RevealAll(bool revealed)
{
    for (SafetyRow& r : rows_)
        r.revealed = revealed;
}

SecureBytes SafetyStatistics::ClearPassword(int row) const
{
    const QStringView sealed = Sealed(row);
    // An empty slice marks a record that did not decrypt, or an empty password, so no decryption
    // is tried; a CryptoError also gives empty bytes.
    if (sealed.isEmpty())
        return {};
    try {
        return cipher_->DecryptText(sealed);
    } catch (const CryptoError&) {
        return {};
    }
}

QString SafetyStatistics::ShownText(int row) const
{
    const SafetyRow& r = rows_.at(static_cast<std::size_t>(row));
    if (!r.revealed)
        return Substitute(row).toString();
    // Decrypted afresh on every call, and the byte copy is wiped once decoded; a row out of range
    // throws from at().
    const SecureBytes clear = ClearPassword(row);
    QByteArray bytes(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
    const QString text = Cp1252Codec::Decode(bytes);
    SecureWipe(bytes);
    return text;
}

QStringView SafetyStatistics::Substitute(int row) const
{
    const SafetyRow& r = rows_.at(static_cast<std::size_t>(row));
    return QStringView(substitutes_).sliced(r.substituteAt, r.substituteSize);
}

QStringView SafetyStatistics::Sealed(int row) const
{
    const SafetyRow& r = rows_.at(static_cast<std::size_t>(row));
    return QStringView(sealed_).sliced(r.sealedAt, r.sealedSize);
}

PasswordAnalysis::Band SafetyStatistics::AverageBand(double average)
{
    // The average is a double compared with <= 49, while BandOf uses < 51 on ints, so an average
    // of 49.5 or 50 is yellow here though a stored 50 is red.
    if (average <= 49)
        return PasswordAnalysis::Band::Red;
    return average <= 69 ? PasswordAnalysis::Band::Yellow : PasswordAnalysis::Band::Green;
}

QString SafetyStatistics::AverageText(double average, const QLocale& locale)
{
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = l.toString(average, 'f', 2);
    const qsizetype point = number.indexOf(l.decimalPoint());
    // Pads a single integer digit to two: 7.5 gives "7.50", the point is at 1, so the result is "
    // 07.50 %"; without group separators, 1234.5 stays "1234.50".
    if (point >= 0 && point < 2)
        number.prepend(QLatin1Char('0'));
    return QLatin1Char(' ') + number + QStringLiteral(" %");
}

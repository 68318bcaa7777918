/*
 * Keeps each record's fields as one packed run inside a shared, reference-counted RecordTextBlock
 * and reads them back as FieldText views, each over one-byte Latin-1 or over UTF-16 characters. A
 * Builder carves runs out of its current block: Begin lays a header word (field count, a code for
 * the width of the field ends, a wide flag) and room for the characters. RebuildIn copies the
 * fields in and records each end, then Commit makes the record hold the block. A change to a
 * record gathers its fields, alters the list and rebuilds it. A same-length SetField on a block
 * the record alone holds is the exception: it writes in place. Entry stamps (dd/MM/yyyy hh.mm.ss)
 * and dash-ended typing texts are read and written here too.
 */
#include "card/entryrecord.h"

#include "foundation/hugepages.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

// ---- FieldText ------------------------------------------------------------------------------

QStringView FieldText::Wide(WideRoom& room) const
{
    // A wide field is already UTF-16; a narrow one is widened byte by byte into room, so the view
    // returned lives only as long as room does.
    if (wide_)
        return Utf16();
    room.resize(size_);
    const auto* p = static_cast<const std::uint8_t*>(data_);
    for (qsizetype i = 0; i < size_; ++i)
        room[i] = p[i];
    return QStringView(room.constData(), size_);
}

int FieldText::toInt(bool* ok) const
{
    WideRoom room;
    return Wide(room).toInt(ok);
}

bool FieldText::startsWith(QStringView prefix) const
{
    if (prefix.size() > size_)
        return false;
    // The prefix is compared with a head of the same length cut in the field's own form, leaving
    // the mixed-form case to operator==.
    const FieldText head = wide_ ? FieldText(Utf16().first(prefix.size())) : FieldText(Latin1().first(prefix.size()));
    return head == prefix;
}

bool operator==(const FieldText& a, const FieldText& b)
{
    if (a.size_ != b.size_)
        return false;
    // Same form: one byte compare over size times the unit width (2 when wide); two empty fields
    // are equal without touching their data.
    if (a.wide_ == b.wide_)
        return a.size_ == 0
            || std::memcmp(a.data_, b.data_, static_cast<std::size_t>(a.size_) * (a.wide_ ? 2 : 1)) == 0;
    // Mixed forms: each Latin-1 byte must equal the UTF-16 unit at its place, so an "é" stored
    // narrow as 0xE9 matches the same "é" stored wide.
    const FieldText& narrow = a.wide_ ? b : a;
    const FieldText& wide = a.wide_ ? a : b;
    const auto* n = static_cast<const std::uint8_t*>(narrow.data_);
    const auto* w = static_cast<const char16_t*>(wide.data_);
    for (qsizetype i = 0; i < a.size_; ++i)
        if (n[i] != w[i])
            return false;
    return true;
}

// ---- The shared text -----------------------------------------------------------------------

RecordTextBlock::Builder::~Builder()
{
    // The builder holds its block too: one no record took is given back here.
    if (block_)
        block_->Unref();
}

RecordTextBlock::Builder::Room RecordTextBlock::Builder::Begin(quint32 count, std::size_t characters, bool wide)
{
    // The count must fit the bits below the width code and wide flag of the header word; a larger
    // one is reported as an allocation failure.
    if (count > kCountMask)
        throw std::bad_alloc();
    const int endWidth = EndWidth(characters);
    const std::size_t head = HeadSize(count, endWidth, wide);
    const std::size_t size = head + characters * (wide ? 2 : 1);
    // Each run starts on a 4-byte boundary so its header word is aligned: used_ 13 gives offset
    // 16.
    std::size_t offset = (used_ + 3) & ~std::size_t{3};
    if (!block_ || offset + size + kSlack > capacity_) {
        // Records point into their block: a full one is left as it is and a new one begun.
        if (block_)
            block_->Unref();
        // At least blockBytes_, or just this run plus kSlack when that is larger; a builder made
        // with 0 thus gets a block fitting this one run.
        const std::size_t capacity = std::max(blockBytes_, size + kSlack);
        // Offsets into the block are kept as quint32, so the capacity must fit one.
        if (capacity > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        // A large block is mapped apart: laid in large pages and given back to the system
        // when freed, whichever thread built it.
        const std::size_t bytes = sizeof(RecordTextBlock) + capacity;
        const bool mapped = bytes >= HugePages::kHugePage;
        // Faulted in as it fills: the last block of a card is seldom full.
        void* memory = mapped ? HugePages::Map(bytes, false) : std::malloc(bytes);
        if (!memory)
            throw std::bad_alloc();
        block_ = new (memory) RecordTextBlock;
        // The builder's own reference: each Commit adds one per record, and the destructor or the
        // switch to a new block drops it.
        block_->refs_.store(1, std::memory_order_relaxed);
        // Pages of 4096 bytes, rounded up; Free takes a non-zero count as a mapped block and zero
        // as one from malloc.
        block_->mappedPages_ = mapped ? static_cast<quint32>((bytes + 4095) / 4096) : 0;
        capacity_ = capacity;
        offset = 0;
    }
    std::uint8_t* p = block_->Data() + offset;
    // End widths 1 and 2 are stored as codes 0 and 1, any other as 2.
    const quint32 width = endWidth == 1 ? 0 : endWidth == 2 ? 1 : 2;
    const quint32 word = count | (width << kWidthShift) | (wide ? kWideBit : 0);
    std::memcpy(p, &word, 4);
    used_ = offset + size;
    // The Room holds the run's offset, where the field ends go (just after the header word), their
    // width, where the characters start (after the head), and the end of the slack.
    return Room{offset, p + 4, endWidth, p + head, p + size + kSlack};
}

void RecordTextBlock::Free()
{
    if (mappedPages_ != 0)
        HugePages::Unmap(this, std::size_t{mappedPages_} * 4096);
    else
        std::free(this);
}

void RecordTextBlock::Builder::Commit(EntryRecord& record, const Room& room)
{
    // The block is this thread's alone until the records holding it are handed on.
    block_->refs_.store(block_->refs_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The new reference is taken before the old one is dropped, so when the record already held
    // this block its count never passes through zero.
    if (record.block_)
        record.block_->Unref();
    record.block_ = block_;
    record.offset_ = static_cast<quint32>(room.offset);
}

// ---- EntryRecord ---------------------------------------------------------------------------

namespace {

// Room for a record's fields on the stack.
using FieldList = QVarLengthArray<FieldText, EntryRecord::kFieldCount + 4>;

// The empty mark, used to pad a record up to a wanted field count.
constexpr FieldText kEmptyField = QLatin1StringView("----");

bool FitsLatin1(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

void EntryRecord::Rebuild(std::span<const FieldText> fields)
{
    RecordTextBlock::Builder builder(0); // a block of the record's own size
    RebuildIn(fields, builder);
}

template <typename Builder>
void EntryRecord::RebuildIn(std::span<const FieldText> fields, Builder& builder)
{
    // No fields leaves the record with no block at all rather than an empty run.
    if (fields.empty()) {
        ClearFields();
        return;
    }
    std::size_t characters = 0;
    bool wide = false;
    for (const FieldText& f : fields) {
        characters += static_cast<std::size_t>(f.size());
        // The run is stored wide only when some wide field holds a character above 0xFF; a wide
        // field that fits Latin-1 is narrowed with the rest.
        wide = wide || (f.IsWide() && !FitsLatin1(f.Utf16()));
    }
    const auto count = static_cast<quint32>(fields.size());
    const RecordTextBlock::Builder::Room room = builder.Begin(count, characters, wide);
    std::size_t at = 0;
    for (quint32 i = 0; i < count; ++i) {
        const FieldText& f = fields[i];
        const auto n = static_cast<std::size_t>(f.size());
        // Each field is copied in the run's form: narrow bytes widened unit by unit, or wide units
        // cut to their low byte, which loses nothing since the run is narrow only when every unit
        // fits Latin-1.
        if (wide) {
            auto* d = reinterpret_cast<char16_t*>(room.chars) + at;
            if (f.IsWide()) {
                if (n)
                    std::memcpy(d, f.Utf16().utf16(), n * 2);
            } else {
                const auto* s = reinterpret_cast<const std::uint8_t*>(f.Latin1().data());
                for (std::size_t j = 0; j < n; ++j)
                    d[j] = s[j];
            }
        } else {
            std::uint8_t* d = room.chars + at;
            if (f.IsWide()) {
                const char16_t* s = f.Utf16().utf16();
                for (std::size_t j = 0; j < n; ++j)
                    d[j] = static_cast<std::uint8_t>(s[j]);
            } else if (n) {
                std::memcpy(d, f.Latin1().data(), n);
            }
        }
        at += n;
        // at is the running end, so fields of 3 and 4 characters record ends 3 and 7.
        RecordTextBlock::Builder::PutEnd(room, i, at);
    }
    // The fields may lie in this record's present block: it is let go only once they are copied.
    builder.Commit(*this, room);
}

void RecordTextBlock::Builder::SetField(EntryRecord& record, int i, QStringView value)
{
    // A negative index changes nothing; an index past the end first pads the fields between with
    // the empty mark.
    if (i < 0)
        return;
    const int count = std::max(record.FieldCount(), i + 1);
    FieldList fields;
    record.ForEachField([&](int, FieldText f) { fields.append(f); });
    while (fields.size() < count)
        fields.append(kEmptyField);
    fields[i] = value;
    record.RebuildIn(fields, *this);
}

void EntryRecord::SetField(int i, QStringView value)
{
    if (i < 0)
        return;
    const int count = std::max(FieldCount(), i + 1);
    // A block this record alone holds may be written in place when the value keeps its length
    // and its form (the passwords of every record change so at each save).
    if (i < FieldCount() && block_->refs_.load(std::memory_order_acquire) == 1) {
        const FieldText old = FieldView(i);
        // Written in place only when the length matches and the value can keep the field's form: a
        // narrow field takes only values that fit Latin-1, while a wide one takes any.
        if (old.size() == value.size() && (old.IsWide() || FitsLatin1(value))) {
            if (old.IsWide()) {
                if (!value.isEmpty())
                    std::memcpy(const_cast<char16_t*>(old.Utf16().utf16()), value.utf16(),
                                static_cast<std::size_t>(value.size()) * 2);
            } else {
                // The view is read-only; its bytes are written through a cast since the record
                // alone holds the block.
                auto* d = reinterpret_cast<std::uint8_t*>(const_cast<char*>(old.Latin1().data()));
                for (qsizetype j = 0; j < value.size(); ++j)
                    d[j] = static_cast<std::uint8_t>(value.at(j).unicode());
            }
            return;
        }
    }
    FieldList fields;
    ForEachField([&](int, FieldText f) { fields.append(f); });
    while (fields.size() < count)
        fields.append(kEmptyField);
    fields[i] = value;
    Rebuild(fields);
}

// Always rebuilds, adding the value as the new last field.
void EntryRecord::AppendField(QStringView value)
{
    FieldList fields;
    ForEachField([&](int, FieldText f) { fields.append(f); });
    fields.append(value);
    Rebuild(fields);
}

void EntryRecord::PadFields(int count)
{
    // Never shortens: a record with count fields or more is left as it is.
    if (FieldCount() >= count)
        return;
    FieldList fields;
    ForEachField([&](int, FieldText f) { fields.append(f); });
    while (fields.size() < count)
        fields.append(kEmptyField);
    Rebuild(fields);
}

QStringList EntryRecord::Fields() const
{
    QStringList out;
    out.reserve(FieldCount());
    ForEachField([&](int, FieldText f) { out.append(f.toString()); });
    return out;
}

void EntryRecord::SetFields(const QStringList& values)
{
    FieldList fields;
    for (const QString& v : values)
        fields.append(QStringView(v));
    // The fields become exactly values, in order; an empty list leaves the record with no block.
    Rebuild(fields);
}

void EntryRecord::ClearFields()
{
    if (block_)
        block_->Unref();
    block_ = nullptr;
    offset_ = 0;
}

bool EntryRecord::operator==(const EntryRecord& other) const
{
    // Group tag, list image and field count must match first; records sharing one block and offset
    // are then equal at once, and others are compared field by field across forms.
    if (GroupTag != other.GroupTag || listImage != other.listImage || FieldCount() != other.FieldCount())
        return false;
    if (block_ == other.block_ && offset_ == other.offset_)
        return true;
    for (int i = 0; i < FieldCount(); ++i)
        if (!(FieldView(i) == other.FieldView(i)))
            return false;
    return true;
}

int EntryRecord::GroupIndex() const
{
    const FieldText field = FieldView(GroupNodeIndex);
    // PlainGroupIndex is tried first; otherwise the field is parsed as an integer, and a negative
    // or unparsable value gives -1.
    if (const std::optional<int> plain = PlainGroupIndex(field))
        return *plain;
    bool ok = false;
    const int v = field.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

QString EntryRecord::FormatStamp(const QDateTime& moment)
{
    return FormatStamp(moment.date(), moment.time());
}

QString EntryRecord::FormatStamp(QDate date, QTime time)
{
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
         + time.toString(QStringLiteral("hh.mm.ss"));
}

std::optional<QDateTime> EntryRecord::ParseStamp(QStringView text, bool dateAlone)
{
    QDate date;
    QTime time;
    if (!ReadStamp(text, dateAlone, date, time))
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDate> EntryRecord::ParseStampDate(FieldText text, bool dateAlone)
{
    FieldText::WideRoom room;
    return ParseStampDate(text.Wide(room), dateAlone);
}

std::optional<QDate> EntryRecord::ParseStampDate(QStringView text, bool dateAlone)
{
    QDate date;
    QTime time;
    if (!ReadStamp(text, dateAlone, date, time))
        return std::nullopt;
    return date;
}

bool EntryRecord::ReadStamp(QStringView text, bool dateAlone, QDate& date, QTime& time)
{
    // A hand-made reader: whole cards are classified by their stamps on every recount.
    qsizetype at = 0;
    const qsizetype size = text.size();
    auto blanks = [&] {
        const qsizetype from = at;
        while (at < size && text[at].isSpace())
            ++at;
        return at - from;
    };
    // Between minDigits and maxDigits ASCII digits; -1 when there are not.
    auto number = [&](int minDigits, int maxDigits) {
        int value = 0;
        int digits = 0;
        // Reading stops after maxDigits, so "123" read as a day takes "12" and leaves "3" to fail
        // the separator test.
        while (at < size && digits < maxDigits && text[at] >= u'0' && text[at] <= u'9') {
            value = value * 10 + (text[at].unicode() - u'0');
            ++at;
            ++digits;
        }
        return digits >= minDigits ? value : -1;
    };
    auto separator = [&](char16_t c) {
        if (at < size && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    blanks();
    const int day = number(1, 2);
    if (day < 0 || !separator(u'/'))
        return false;
    const int month = number(1, 2);
    if (month < 0 || !separator(u'/'))
        return false;
    const qsizetype yearStart = at;
    int year = number(2, 4);
    const qsizetype yearDigits = at - yearStart;
    // A year of 2 or 4 digits: 3 digits are refused and 2 get 2000 added, so 31 becomes 2031.
    if (year < 0 || yearDigits == 3)
        return false;
    if (yearDigits == 2)
        year += 2000;
    const qsizetype afterDate = at;
    // With dateAlone, a date followed only by blanks is taken at midnight; otherwise the scan goes
    // back to just after the year and needs at least one blank before the time.
    if (dateAlone && (blanks(), at == size)) {
        date = QDate(year, month, day);
        time = QTime(0, 0);
        return date.isValid();
    }
    at = afterDate;
    if (blanks() == 0)
        return false;
    const int hour = number(1, 2);
    if (hour < 0 || !separator(u'.'))
        return false;
    const int minute = number(1, 2);
    if (minute < 0 || !separator(u'.'))
        return false;
    const int second = number(1, 2);
    if (second < 0)
        return false;
    blanks();
    // Trailing blanks are allowed, but any other text after the seconds fails the stamp.
    if (at != size)
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    // QDate and QTime check the ranges, so day 31 of a 30-day month, or hour 25, fails here.
    return date.isValid() && time.isValid();
}

QString EntryRecord::EncodeTypingTexts(const QStringList& lines)
{
    // No lines stores the empty mark; otherwise each line is followed by a dash, so "a" and "b"
    // give "a-b-".
    if (lines.isEmpty())
        return Empty();
    QString out;
    for (const QString& line : lines)
        out += line + QLatin1Char('-');
    return out;
}

QStringList EntryRecord::DecodeTypingTexts(const QString& stored)
{
    QStringList lines;
    QString current;
    for (QChar c : stored) {
        // Each dash ends a line, so "a--" gives "a" and an empty line; text after the last dash is
        // kept as a line only when it is not empty.
        if (c == QLatin1Char('-')) {
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString EntryRecord::ExpiryFlagFor(QDate insertion, QDate expiry)
{
    // "N" when the expiry is the insertion date, "S" for any other.
    return insertion == expiry ? QStringLiteral("N") : QStringLiteral("S");
}

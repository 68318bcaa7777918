#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVarLengthArray>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

// Field positions of an entry record, in the order the card stores them.
enum EntryField : int {
    Identifier = 0,
    Site = 1,
    UserName = 2,
    Password = 3,       // ciphertext under the session key (Base64 text)
    SubstituteWord = 4,
    GroupNodeIndex = 5, // absolute index of the group's node in tree order
    GroupName = 6,
    EntryStamp = 7,     // insertion date + time of the last accept; data, not a unique key
    StrengthValue = 8,
    EntryIcon = 9,
    StrengthClass = 10,
    DictionaryName = 11,
    StrengthPerChar = 12,
    DictionaryIndex = 13,
    ExpiryStamp = 14,
    TypingTexts = 15,
    TypingRecipe = 16,
    ExpiryFlag = 17,
    Reserved4 = 18,
    Reserved5 = 19,
};

// A look at one field of a record, in place: the field's characters as Latin-1 bytes (a record
// whose every character is below U+0100, nearly every record a card holds) or as UTF-16.
// Valid until the record it looks at next changes or goes away.
class FieldText {
public:
    constexpr FieldText() = default;
    constexpr FieldText(QLatin1StringView text) : data_(text.data()), size_(text.size()) {}
    constexpr FieldText(QStringView text) : data_(text.utf16()), size_(text.size()), wide_(true) {}

    constexpr qsizetype size() const { return size_; }
    constexpr bool isEmpty() const { return size_ == 0; }
    // True when the characters are UTF-16; Latin1() and Utf16() are valid by it.
    constexpr bool IsWide() const { return wide_; }
    QLatin1StringView Latin1() const { return {static_cast<const char*>(data_), size_}; }
    QStringView Utf16() const { return {static_cast<const char16_t*>(data_), size_}; }
    // f(Latin1()) or f(Utf16()), as the characters are stored.
    template <typename F>
    decltype(auto) Visit(F&& f) const
    {
        return wide_ ? f(Utf16()) : f(Latin1());
    }

    // Room on the stack for a field widened to UTF-16.
    using WideRoom = QVarLengthArray<char16_t, 128>;
    // The characters as UTF-16: in place when they are stored so, else widened into room.
    QStringView Wide(WideRoom& room) const;

    QString toString() const { return wide_ ? Utf16().toString() : QString(Latin1()); }
    // As QString::toInt.
    int toInt(bool* ok = nullptr) const;
    bool startsWith(QStringView prefix) const;

    friend bool operator==(const FieldText& a, const FieldText& b);
    friend bool operator==(const FieldText& a, QStringView b) { return a == FieldText(b); }
    friend bool operator==(const FieldText& a, const QString& b) { return a == FieldText(QStringView(b)); }
    friend bool operator==(const FieldText& a, const char16_t* b) { return a == FieldText(QStringView(b)); }

private:
    const void* data_ = nullptr;
    qsizetype size_ = 0;
    bool wide_ = false;
};

// One password entry: a caption (the group tag) and its text fields in fixed order.
// Records are addressed by their position in the card's record list.
//
// A card holds hundreds of thousands of fields, so a record keeps no allocation of its own
// while it is as read: the text of every record of an opened card lies in one shared,
// immutable block (RecordTextBlock), each record's fields back to back with their ends
// before them, as Latin-1 bytes when every character fits (else UTF-16). A record points at
// its place in the block; copies share it (the count is atomic, the text never changes), and
// a record that changes gets a block of its own. Field(i) copies one field out; FieldView(i)
// looks at it in place until the record next changes.
class RecordTextBlock;

class EntryRecord {
public:
    static constexpr int kFieldCount = 20;
    // Records of the older card format stop after field 13.
    static constexpr int kOldFieldCount = 14;
    // The value of an empty identifier, site, user name, typing text and reserved field.
    static QString Empty() { return QStringLiteral("----"); }

    QString GroupTag;   // caption
    int listImage = -1; // list image set by an "@n" line of the card; -1 when none

    EntryRecord() = default;
    EntryRecord(const EntryRecord& other);
    EntryRecord(EntryRecord&& other) noexcept
        : GroupTag(std::move(other.GroupTag)), listImage(other.listImage),
          block_(std::exchange(other.block_, nullptr)), offset_(other.offset_)
    {
    }
    EntryRecord& operator=(const EntryRecord& other)
    {
        if (this != &other) {
            EntryRecord copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    EntryRecord& operator=(EntryRecord&& other) noexcept;
    ~EntryRecord();

    // Normally kFieldCount; a record read from a card holds as many fields as it had lines.
    int FieldCount() const { return block_ ? static_cast<int>(Layout().count) : 0; }
    // Field i; an empty string when there is no such field.
    QString Field(int i) const { return FieldView(i).toString(); }
    [[gnu::always_inline]] FieldText FieldView(int i) const
    {
        if (!block_)
            return {};
        const TextLayout l = Layout();
        if (i < 0 || static_cast<quint32>(i) >= l.count)
            return {};
        const std::size_t start = i == 0 ? 0 : l.End(i - 1);
        return l.Slice(start, l.End(i));
    }
    // f(i, FieldView(i)) for every field in order (one look at the record's layout for all).
    template <typename F>
    void ForEachField(F&& f) const
    {
        if (!block_)
            return;
        const TextLayout l = Layout();
        std::size_t start = 0;
        for (quint32 i = 0; i < l.count; ++i) {
            const std::size_t end = l.End(i);
            f(static_cast<int>(i), l.Slice(start, end));
            start = end;
        }
    }
    // Every field back to back, in one view; FieldView(i) lies within it.
    FieldText PackedFields() const
    {
        if (!block_)
            return {};
        const TextLayout l = Layout();
        return l.Slice(0, l.count == 0 ? 0 : l.End(l.count - 1));
    }
    // Sets field i, first adding "----" fields up to it when the record is shorter.
    void SetField(int i, QStringView value);
    void SetField(int i, const QString& value) { SetField(i, QStringView(value)); }
    // Adds a field after the last one.
    void AppendField(QStringView value);
    // Adds "----" fields until the record holds count fields.
    void PadFields(int count = kFieldCount);
    // All fields as a list (a copy), and all fields replaced.
    QStringList Fields() const;
    void SetFields(const QStringList& values);
    // Every field removed.
    void ClearFields();

    // The group index of field 5, or -1 when it is not a decimal number.
    int GroupIndex() const;
    // The group index a field holds when it is plain digits (the form every card writes);
    // nullopt when the general number rule must decide.
    static std::optional<int> PlainGroupIndex(FieldText field)
    {
        if (field.size() == 0 || field.size() > 9)
            return std::nullopt;
        auto digits = [](const auto* units, qsizetype size) -> std::optional<int> {
            int v = 0;
            for (qsizetype i = 0; i < size; ++i) {
                const char16_t u = static_cast<char16_t>(units[i]);
                if (u < u'0' || u > u'9')
                    return std::nullopt;
                v = v * 10 + (u - u'0');
            }
            return v;
        };
        if (field.IsWide())
            return digits(field.Utf16().utf16(), field.size());
        return digits(reinterpret_cast<const std::uint8_t*>(field.Latin1().data()), field.size());
    }

    // "dd/MM/yyyy hh.mm.ss", the form every stamp is written in.
    static QString FormatStamp(const QDateTime& moment);
    static QString FormatStamp(QDate date, QTime time);
    // Reads "dd/MM/yyyy hh.mm.ss" and the older "dd/MM/yy hh.mm.ss": the card format writes
    // "20" before a two-digit year, so "75" is 2075. With dateAlone a date without its time
    // ("dd/MM/yyyy", "dd/MM/yy", as the card panel's labels show dates) reads as midnight.
    // Blanks may stand around the text, and day, month and time parts may have one digit.
    // The one reader of the card's date-time texts.
    static std::optional<QDateTime> ParseStamp(QStringView text, bool dateAlone = false);
    static std::optional<QDateTime> ParseStamp(const QString& text, bool dateAlone = false)
    {
        return ParseStamp(QStringView(text), dateAlone);
    }
    // The date of a stamp alone, read by the same rule (no time zone lookup: a whole card is
    // classified by its expiry dates at every recount).
    static std::optional<QDate> ParseStampDate(QStringView text, bool dateAlone = false);
    static std::optional<QDate> ParseStampDate(FieldText text, bool dateAlone = false);

    // Typing-text lines joined as the card keeps them: each line followed by "-";
    // "----" when there are no lines.
    static QString EncodeTypingTexts(const QStringList& lines);
    // Characters other than "-" are collected; each "-" ends one line ("----" gives four
    // empty lines, which encode back to "----").
    static QStringList DecodeTypingTexts(const QString& stored);
    // "S" when the expiry date differs from the insertion date, "N" when they are equal.
    static QString ExpiryFlagFor(QDate insertion, QDate expiry);

    bool operator==(const EntryRecord& other) const;

private:
    friend class RecordTextBlock;
    static bool ReadStamp(QStringView text, bool dateAlone, QDate& date, QTime& time);

    // Where a record's text lies in its block: a 4-byte head (field count, the width of the
    // ends, whether the characters are UTF-16), the end of each field (1, 2 or 4 bytes, as
    // small as the record's length allows), then the characters.
    struct TextLayout {
        const std::uint8_t* ends = nullptr;
        const std::uint8_t* chars = nullptr;
        quint32 count = 0;
        int endWidth = 1;
        bool wide = false;

        [[gnu::always_inline]] std::size_t End(quint32 i) const
        {
            switch (endWidth) {
            case 1:
                return ends[i];
            case 2: {
                quint16 e;
                std::memcpy(&e, ends + 2 * i, 2);
                return e;
            }
            default: {
                quint32 e;
                std::memcpy(&e, ends + 4 * std::size_t{i}, 4);
                return e;
            }
            }
        }
        FieldText Slice(std::size_t start, std::size_t end) const
        {
            const qsizetype size = static_cast<qsizetype>(end - start);
            if (wide)
                return QStringView(reinterpret_cast<const char16_t*>(chars) + start, size);
            return QLatin1StringView(reinterpret_cast<const char*>(chars) + start, size);
        }
    };
    [[gnu::always_inline]] TextLayout Layout() const;
    // The fields replaced by `fields`, in a block of this record's own.
    void Rebuild(std::span<const FieldText> fields);
    // The same, laid in the builder's blocks (a RecordTextBlock::Builder).
    template <typename Builder>
    void RebuildIn(std::span<const FieldText> fields, Builder& builder);

    RecordTextBlock* block_ = nullptr; // shared, immutable; null when the record has no fields
    quint32 offset_ = 0;               // of the record's text in the block
};

// The shared text of records (one opened card's, or one changed record's). Immutable once
// built; records count their references atomically, so copies may live on other threads.
class RecordTextBlock {
public:
    // Builds the text of records into blocks of about `blockBytes` each (a reader making a
    // whole card asks for blocks the allocator keeps at hand; a changed record for one of its
    // own size): Begin a record, fill the room returned, then Commit it to the record.
    class Builder {
    public:
        explicit Builder(std::size_t blockBytes) : blockBytes_(blockBytes) {}
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        struct Room {
            std::size_t offset = 0; // the record's place in its block
            std::uint8_t* ends = nullptr;
            int endWidth = 1;
            std::uint8_t* chars = nullptr;   // the characters: bytes, or char16_t when wide
            std::uint8_t* roomEnd = nullptr; // writing may run up to here (kSlack past the characters)
        };
        static constexpr std::size_t kSlack = 16;
        // Room for a record's text of `count` fields and `characters` characters; the ends
        // are written with PutEnd, in characters from the first.
        Room Begin(quint32 count, std::size_t characters, bool wide);
        static void PutEnd(const Room& room, quint32 i, std::size_t end)
        {
            switch (room.endWidth) {
            case 1:
                room.ends[i] = static_cast<std::uint8_t>(end);
                break;
            case 2: {
                const auto e = static_cast<quint16>(end);
                std::memcpy(room.ends + 2 * i, &e, 2);
                break;
            }
            default: {
                const auto e = static_cast<quint32>(end);
                std::memcpy(room.ends + 4 * std::size_t{i}, &e, 4);
            }
            }
        }
        // Drops the record begun last (to write it again, e.g. wide).
        void Undo(const Room& room) { used_ = room.offset; }
        // The record begun last holds only `characters` characters of the room it asked for
        // (its head and ends stay as they were asked for).
        void Shrink(const Room& room, std::size_t characters, bool wide = false)
        {
            used_ = static_cast<std::size_t>(room.chars - block_->Data()) + characters * (wide ? 2 : 1);
        }
        // The record begun last becomes `record`'s text (the record holds no text before).
        void Commit(EntryRecord& record, const Room& room);
        // Field i of the record becomes value, the record's text laid in this builder's blocks
        // (records rebuilt together share them, as the records of an opened card do).
        void SetField(EntryRecord& record, int i, QStringView value);

    private:
        RecordTextBlock* block_ = nullptr;
        std::size_t used_ = 0;
        std::size_t capacity_ = 0;
        std::size_t blockBytes_;
    };

    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
    void Ref() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Unref()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free();
    }

    // The width of the ends of a record of `characters` characters.
    static int EndWidth(std::size_t characters)
    {
        return characters <= 0xFF ? 1 : characters <= 0xFFFF ? 2 : 4;
    }
    // Bytes of a record's head and ends, before its characters (kept even for UTF-16).
    static std::size_t HeadSize(quint32 count, int endWidth, bool wide)
    {
        const std::size_t size = 4 + std::size_t{count} * static_cast<std::size_t>(endWidth);
        return wide ? (size + 1) & ~std::size_t{1} : size;
    }
    static constexpr quint32 kCountMask = 0x0FFFFFFF;
    static constexpr quint32 kWideBit = 0x40000000;
    static constexpr int kWidthShift = 28; // 0, 1, 2: ends of 1, 2, 4 bytes

private:
    friend class EntryRecord;
    void Free();
    std::atomic<int> refs_{0};
    quint32 mappedPages_ = 0; // a large block is mapped apart (this many 4 KiB pages); else malloc'd
};

inline EntryRecord::TextLayout EntryRecord::Layout() const
{
    const std::uint8_t* p = block_->Data() + offset_;
    quint32 head;
    std::memcpy(&head, p, 4);
    TextLayout l;
    l.count = head & RecordTextBlock::kCountMask;
    l.endWidth = 1 << ((head >> RecordTextBlock::kWidthShift) & 3);
    l.wide = (head & RecordTextBlock::kWideBit) != 0;
    l.ends = p + 4;
    l.chars = p + RecordTextBlock::HeadSize(l.count, l.endWidth, l.wide);
    return l;
}

inline EntryRecord::EntryRecord(const EntryRecord& other)
    : GroupTag(other.GroupTag), listImage(other.listImage), block_(other.block_), offset_(other.offset_)
{
    if (block_)
        block_->Ref();
}

inline EntryRecord& EntryRecord::operator=(EntryRecord&& other) noexcept
{
    if (this != &other) {
        GroupTag = std::move(other.GroupTag);
        listImage = other.listImage;
        if (block_)
            block_->Unref();
        block_ = std::exchange(other.block_, nullptr);
        offset_ = other.offset_;
    }
    return *this;
}

inline EntryRecord::~EntryRecord()
{
    if (block_)
        block_->Unref();
}

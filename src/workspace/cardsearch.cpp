#include "workspace/cardsearch.h"

#include "foundation/cp1252codec.h"
#include "app/languagetable.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"


namespace {

// The code of a character unit: Latin-1 bytes, UTF-16 units and raw bytes alike.
constexpr char16_t Unit(char c)
{
    return static_cast<unsigned char>(c);
}
constexpr char16_t Unit(char16_t c)
{
    return c;
}
constexpr char16_t Unit(std::uint8_t c)
{
    return c;
}

template <typename Char>
constexpr char16_t Fold(Char c, bool ignoreCase)
{
    const char16_t u = Unit(c);
    return ignoreCase && u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + ('a' - 'A')) : u;
}

// Naive substring search with A-Z folding: fields are short, and no copy is made. The value
// and the text may be held in different forms (a record's Latin-1 field, a typed text).
template <typename ValueChar, typename TextChar>
bool Contains(const ValueChar* value, std::size_t valueSize, const TextChar* text, std::size_t textSize,
              bool ignoreCase)
{
    if (textSize == 0 || textSize > valueSize)
        return false;
    const char16_t first = Fold(text[0], ignoreCase);
    const std::size_t last = valueSize - textSize;
    for (std::size_t i = 0; i <= last; ++i) {
        if (Fold(value[i], ignoreCase) != first)
            continue;
        std::size_t j = 1;
        while (j < textSize && Fold(value[i + j], ignoreCase) == Fold(text[j], ignoreCase))
            ++j;
        if (j == textSize)
            return true;
    }
    return false;
}

bool FindInField(FieldText value, QStringView text, bool ignoreCase)
{
    const auto textSize = static_cast<std::size_t>(text.size());
    if (value.IsWide())
        return Contains(value.Utf16().utf16(), static_cast<std::size_t>(value.size()), text.utf16(), textSize,
                        ignoreCase);
    return Contains(value.Latin1().data(), static_cast<std::size_t>(value.size()), text.utf16(), textSize,
                    ignoreCase);
}

} // namespace

bool CardSearch::FindInMemo(QStringView value, QStringView text, bool ignoreCase)
{
    return Contains(value.utf16(), static_cast<std::size_t>(value.size()), text.utf16(),
                    static_cast<std::size_t>(text.size()), ignoreCase);
}

bool CardSearch::FindInBytes(ByteView value, ByteView text, bool ignoreCase)
{
    return Contains(value.data(), value.size(), text.data(), text.size(), ignoreCase);
}

SearchQuery CardSearch::QuickQuery(const QString& text)
{
    SearchQuery q;
    q.text = text;
    return q;
}

SearchOutcome CardSearch::Run(const CardModel& card, SessionKeys& keys, const SearchQuery& query)
{
    SearchOutcome out;
    if (query.text.isEmpty())
        return out;
    const SearchFields& f = query.fields;
    const bool wholeCard = query.scope == SearchScope::WholeCard;
    const bool groupName = f.groupName && wholeCard;

    // The password is compared as the bytes the card stores; a text Windows-1252 cannot hold
    // occurs in no password.
    bool encodable = false;
    const QByteArray needle = Cp1252Codec::Encode(query.text, &encodable);
    bool passwords = f.password && encodable;
    if (passwords) {
        try {
            keys.LoadSessionKey();
        } catch (const CryptoError&) {
            out.keyFailed = true;
            passwords = false;
        }
    }
    const TLbRijndael& lbrd = keys.Lbrd();
    const QStringView text = query.text;
    const bool fold = query.ignoreCase;

    for (int i = 0; i < card.records.size(); ++i) {
        const EntryRecord& r = card.records.at(i);
        if (!wholeCard && r.GroupIndex() != query.group)
            continue;
        auto in = [&](int field) { return FindInField(r.FieldView(field), text, fold); };
        bool hit = (f.identifier && in(Identifier)) || (f.site && in(Site)) || (f.userName && in(UserName))
                || (f.substituteWord && in(SubstituteWord)) || (f.entryStamp && in(EntryStamp))
                || (f.expiryStamp && in(ExpiryStamp)) || (groupName && in(GroupName));
        if (!hit && passwords) {
            try {
                FieldText::WideRoom room;
                const SecureBytes clear = lbrd.DecryptText(r.FieldView(Password).Wide(room));
                hit = FindInBytes(AsBytes(clear), AsBytes(needle), fold);
            } catch (const CryptoError&) {
                out.unreadable.append(i);
            }
        }
        if (hit)
            out.hits.append(i);
    }
    return out;
}

QString CardSearch::ResultGroupText(const LanguageTable& language, int hits)
{
    return language.Row(238) + QStringLiteral(": ") + QString::number(hits) + QStringLiteral(" record");
}

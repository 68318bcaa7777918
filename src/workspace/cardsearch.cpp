#include "workspace/cardsearch.h"

#include "foundation/cp1252codec.h"
#include "app/languagetable.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"


namespace {

template <typename Char>
constexpr Char Fold(Char c, bool ignoreCase)
{
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

// Naive substring search with A-Z folding: fields are short, and no copy is made.
template <typename Char>
bool Contains(const Char* value, std::size_t valueSize, const Char* text, std::size_t textSize, bool ignoreCase)
{
    if (textSize == 0 || textSize > valueSize)
        return false;
    const Char first = Fold(text[0], ignoreCase);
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
        auto in = [&](int field) { return FindInMemo(r.FieldView(field), text, fold); };
        bool hit = (f.identifier && in(Identifier)) || (f.site && in(Site)) || (f.userName && in(UserName))
                || (f.substituteWord && in(SubstituteWord)) || (f.entryStamp && in(EntryStamp))
                || (f.expiryStamp && in(ExpiryStamp)) || (groupName && in(GroupName));
        if (!hit && passwords) {
            try {
                const SecureBytes clear = lbrd.DecryptText(r.FieldView(Password));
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

/*
 * Builds the report's rows by decrypting each chosen record's password with the session cipher; in
 * protected mode the user name and password also pass through the personal alphabet. It also
 * spreads row heights over pages. The rows hold clear texts until Wipe, which both Build and the
 * destructor call.
 */
#include "workspace/reportlayout.h"

#include "foundation/cp1252codec.h"
#include "app/languagetable.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"
#include "workspace/personalalphabet.h"

#include <algorithm>

ReportRows::Outcome ReportRows::Build(const CardModel& card, SessionKeys& keys, const QList<int>& records, Mode mode)
{
    // Wiping first means the rows and unreadable count of an earlier build never mix with this
    // one.
    Wipe();
    mode_ = mode;
    const PersonalAlphabet alphabet = PersonalAlphabet::Load(card.Listalfa);
    // This is checked before the key is loaded, so a protected print without a full alphabet
    // touches no key.
    if (mode == Mode::Protected && !alphabet.IsComplete())
        return Outcome::NoAlphabet;
    try {
        keys.LoadSessionKey();
    } catch (const CryptoError&) {
        return Outcome::KeyFailed;
    }
    const TLbRijndael& lbrd = keys.Lbrd();
    rows_.reserve(records.size());
    for (int i : records) {
        if (i < 0 || i >= card.records.size())
            continue;
        const EntryRecord& r = card.records.at(i);
        QString password;
        try {
            FieldText::WideRoom room;
            const SecureBytes clear = lbrd.DecryptText(r.FieldView(Password).Wide(room));
            QByteArray bytes(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
            password = Cp1252Codec::Decode(bytes);
            SecureWipe(bytes);
        } catch (const CryptoError&) {
            // A password that fails shows EntryRecord::Empty() and raises Unreadable; the other
            // rows are still built.
            password = EntryRecord::Empty();
            ++unreadable_;
        }
        Row row{r.Field(Identifier), r.Field(UserName), password, r.Field(EntryStamp), r.Field(ExpiryStamp)};
        if (mode == Mode::Protected) {
            row[1] = alphabet.Map(row[1]);
            row[2] = alphabet.Map(password);
            SecureWipe(password);
        }
        rows_.append(std::move(row));
    }
    return Outcome::Done;
}

void ReportRows::Wipe()
{
    for (Row& row : rows_)
        for (QString& cell : row)
            SecureWipe(cell);
    rows_.clear();
    unreadable_ = 0;
}

QStringList ReportRows::Headers(const LanguageTable& language)
{
    return {language.Row(166), language.Row(168), language.Row(169), language.Row(170), language.Row(171)};
}

QString ReportRows::Title(const LanguageTable& language) { return language.Row(636); }

QList<ReportLayout::Page> ReportLayout::Paginate(const QList<int>& rowLines, int linesPerPage)
{
    // Row heights are clamped to 1..linesPerPage. For example, lines {3, 4, 2} at 6 per page give
    // pages {0, 1} and {1, 2}: 3 + 4 exceeds 6, but 4 + 2 does not.
    linesPerPage = std::max(1, linesPerPage);
    QList<Page> pages;
    Page page;
    int used = 0;
    for (int i = 0; i < rowLines.size(); ++i) {
        const int lines = std::clamp(rowLines.at(i), 1, linesPerPage);
        // The count check keeps a first row on its page even when that row alone fills it.
        if (page.count > 0 && used + lines > linesPerPage) {
            pages.append(page);
            page = Page{i, 0};
            used = 0;
        }
        ++page.count;
        used += lines;
    }
    // An empty input still yields one page of zero rows.
    if (page.count > 0 || pages.isEmpty())
        pages.append(page);
    return pages;
}

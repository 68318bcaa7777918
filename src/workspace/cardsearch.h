#pragma once

#include "crypto/securebytes.h"

#include <QList>
#include <QString>
#include <QStringView>

class LanguageTable;
class SessionKeys;
struct CardModel;

// The fields a search looks at.
struct SearchFields {
    bool identifier = true;
    bool site = true;
    bool userName = true;
    bool password = true; // decrypted one at a time, wiped at once
    bool entryStamp = true;
    bool expiryStamp = true;
    bool groupName = false; // whole-card scope only
    bool substituteWord = true;
};

enum class SearchScope { ThisGroup, WholeCard };

struct SearchQuery {
    QString text;
    SearchFields fields;
    bool ignoreCase = true; // folds A to Z only: accented letters match in the same case
    SearchScope scope = SearchScope::WholeCard;
    int group = -1; // ThisGroup: the tree node whose own records are searched (not its sub-groups)
};

struct SearchOutcome {
    QList<int> hits;          // record indexes in record order, each once
    QList<int> unreadable;    // records whose password did not decrypt (their other fields were searched)
    bool keyFailed = false;   // the session key did not unwrap: no password was searched
    bool Failed() const { return keyFailed || !unreadable.isEmpty(); }
};

// The text search of the tool-bar box and of the search window. A value is a hit when it
// contains the search text; an empty text is never found. Clear passwords exist only in wiped
// buffers inside Run and are compared as Windows-1252 bytes.
class CardSearch {
public:
    static bool FindInMemo(QStringView value, QStringView text, bool ignoreCase);
    static bool FindInBytes(ByteView value, ByteView text, bool ignoreCase);

    // The quick search of the tool-bar box: seven fields of every record, case ignored.
    static SearchQuery QuickQuery(const QString& text);
    // A group-name search needs the whole card; the session key is unwrapped once, right before
    // the records are walked.
    static SearchOutcome Run(const CardModel& card, SessionKeys& keys, const SearchQuery& query);

    // "Risultato ricerca: n record".
    static QString ResultGroupText(const LanguageTable& language, int hits);
};

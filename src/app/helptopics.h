#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The help pages shipped in the program folder ("Aiuto/", Italian HTML, one page per topic)
// and the help contexts the program's commands and windows ask for.
namespace HelpTopics {

inline constexpr const char* kFolder = "Aiuto";
// Context of the contents page and of the topic search.
inline constexpr int kContents = 0;
inline constexpr int kSearch = -1;
// The windows of the newer tools.
inline constexpr int kRecipes = 30;
inline constexpr int kFileEncryption = 50;
inline constexpr int kBackup = 51;

struct Page {
    QString file;   // in the help folder
    QString title;
};

// Every page, in the order of the contents.
const std::vector<Page>& Pages();
// The page of a help context (the contents for a context without a page of its own).
QString FileFor(int context);
// The contexts with a page of their own.
std::vector<int> Contexts();

// The pages of folder whose text (markup left out) holds every word of query, ignoring case
// and accents; in contents order.
QStringList Search(const QString& folder, const QString& query);
// The text of an HTML page without its markup.
QString PlainText(const QString& html);

} // namespace HelpTopics

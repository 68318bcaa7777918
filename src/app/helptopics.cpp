/*
 * Maps help contexts to page files and searches the pages' text. ContextPages ties each context
 * that has its own page to a file, and Pages lists every page with its title in contents order.
 * Search reads each listed page from the folder, strips its markup and compares folded text, so
 * case and accents do not matter.
 */
#include "app/helptopics.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

namespace HelpTopics {
namespace {

// The help contexts of the commands and windows, and their pages.
const std::map<int, const char*>& ContextPages()
{
    // Several contexts share a page, and a context missing here falls back to the contents page in
    // FileFor; Search looks only at files listed in Pages().
    static const std::map<int, const char*> pages = {
        {kContents, "indice.html"},     // contents
        {1, "alfabeto.html"},           // personal alphabet
        {5, "cifratura.html"},          // about the encryption
        {9, "parametri.html"},          // card security
        {13, "nuova-scheda.html"},      // new card, change of master key
        {17, "riepilogo.html"},         // card summary
        {21, "iniziare.html"},          // getting started
        {24, "gruppi.html"},            // group dialog, its three modes
        {25, "gruppi.html"},
        {26, "gruppi.html"},
        {29, "condizioni.html"},        // terms of use
        {kRecipes, "ricette.html"},     // recipe window, the recipe language
        {36, "apri-scheda.html"},       // open and unlock
        {40, "voce.html"},              // entry editor
        {44, "generatore.html"},        // password generator
        {48, "strumenti.html"},         // options, language, analysis, statistics, search, clipboard
        {49, "gruppi.html"},
        {kFileEncryption, "cifrafile.html"}, // file-encryption window
        {kBackup, "backup.html"},       // backup and restore of the cards
    };
    return pages;
}

QString Folded(const QString& text)
{
    // Decomposition splits an accented letter into a base letter and a combining mark, so removing
    // nonspacing marks next leaves the base: "è" becomes "e".
    QString folded = text.normalized(QString::NormalizationForm_D);
    folded.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    // Case folding comes last, so the query and the page text compare alike whatever their case.
    return folded.toCaseFolded();
}

} // namespace

const std::vector<Page>& Pages()
{
    static const std::vector<Page> pages = {
        {QStringLiteral("indice.html"), QStringLiteral("Sommario")},
        {QStringLiteral("iniziare.html"), QStringLiteral("Iniziare con Norvella")},
        {QStringLiteral("nuova-scheda.html"), QStringLiteral("Nuova scheda e chiave master")},
        {QStringLiteral("apri-scheda.html"), QStringLiteral("Aprire e sbloccare una scheda")},
        {QStringLiteral("parametri.html"), QStringLiteral("Sicurezza della scheda")},
        {QStringLiteral("gruppi.html"), QStringLiteral("Gruppi")},
        {QStringLiteral("voce.html"), QStringLiteral("Voci e password")},
        {QStringLiteral("riepilogo.html"), QStringLiteral("Riepilogo della scheda")},
        {QStringLiteral("alfabeto.html"), QStringLiteral("Alfabeto personale e stampa protetta")},
        {QStringLiteral("generatore.html"), QStringLiteral("Generatore di password")},
        {QStringLiteral("autodigitazione.html"), QStringLiteral("Auto digitazione")},
        {QStringLiteral("ricette.html"), QStringLiteral("Ricette di auto digitazione")},
        {QStringLiteral("cifrafile.html"), QStringLiteral("Cifratura dei file")},
        {QStringLiteral("backup.html"), QStringLiteral("Backup e ripristino delle schede")},
        {QStringLiteral("strumenti.html"), QStringLiteral("Opzioni, analisi e altri strumenti")},
        {QStringLiteral("cifratura.html"), QStringLiteral("Informazioni sulla cifratura")},
        {QStringLiteral("condizioni.html"), QStringLiteral("Condizioni di utilizzo")},
    };
    return pages;
}

QString FileFor(int context)
{
    const auto& pages = ContextPages();
    const auto it = pages.find(context);
    // An unknown context, kSearch included, gives the contents page; pages.at(kContents) cannot
    // throw because that key is in the map.
    return QString::fromLatin1(it == pages.end() ? pages.at(kContents) : it->second);
}

std::vector<int> Contexts()
{
    std::vector<int> contexts;
    // Keys come from a std::map, so contexts are in ascending order, each once even where pages
    // repeat.
    for (const auto& [context, file] : ContextPages())
        contexts.push_back(context);
    return contexts;
}

QString PlainText(const QString& html)
{
    QString text = html;
    // Tags are removed before entities are decoded, so an encoded "&lt;b&gt;" survives as the text
    // "<b>" instead of being stripped.
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and is not decoded twice.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QStringList Search(const QString& folder, const QString& query)
{
    // Whitespace splits the folded query into words; a query of only spaces gives no words and so
    // no result, not every page.
    const QStringList words = Folded(query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList found;
    if (words.isEmpty())
        return found;
    for (const Page& page : Pages()) {
        // folder is joined to the file name directly, so it must end with a separator.
        QFile f(folder + page.file);
        // A page that cannot be opened is skipped rather than ending the search.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = Folded(PlainText(QString::fromUtf8(f.readAll())));
        bool all = true;
        for (const QString& w : words)
            all = all && text.contains(w);
        // A page counts only if every word appears in its text as a substring, so "cifra" also
        // matches "cifratura".
        if (all)
            found << page.file;
    }
    return found;
}

} // namespace HelpTopics

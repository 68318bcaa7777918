/*
 * Keeps Qt's Italian translation installed while the program's language is Italian, and removed
 * otherwise. The one translator lives in a function-local static that every Follow call shares.
 * Follow sets the default locale first, then either removes the translator or loads the file that
 * ItalianFile finds.
 */
#include "app/ui/qttranslation.h"

#include "app/languagetable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// There is at most one translator, held from load until a non-Italian language removes it.
std::unique_ptr<QTranslator>& Installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString QtTranslation::ItalianFile(const QString& programFolder)
{
    const QString name = QStringLiteral("qtbase_it.qm");
    // Qt's own translations folder is tried before the program's pack folder, and the first
    // existing file wins.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  programFolder + QLatin1String(LanguageTable::kPackFolder)}) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool QtTranslation::Follow(const QString& language, const QString& programFolder)
{
    std::unique_ptr<QTranslator>& translator = Installed();
    const bool italian = language.compare(QLatin1String(LanguageTable::kItalian), Qt::CaseInsensitive) == 0;
    // Calendars, dates and numbers of Qt's widgets follow the program's language, not LANG.
    QLocale::setDefault(italian ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale::system());
    if (!italian) {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
        translator.reset();
        return false;
    }
    // When the translator is already installed, a repeated Italian call loads nothing.
    if (translator)
        return true;
    const QString file = ItalianFile(programFolder);
    auto loaded = std::make_unique<QTranslator>();
    // On any failure the new translator is freed here and none is kept, so a later Italian call
    // tries again.
    if (file.isEmpty() || !loaded->load(file) || !QCoreApplication::installTranslator(loaded.get()))
        return false;
    translator = std::move(loaded);
    return true;
}

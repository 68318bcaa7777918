#pragma once

#include <QString>

// Qt's own texts (the file dialogs, the buttons of message boxes) follow the program's
// language: while it is Italian, Qt's Italian translation "qtbase_it.qm" is installed, taken
// from Qt's translations folder or, when that has none, from the program's "Lingue" folder.
// Without either file Qt keeps its English texts and the program runs on.
class QtTranslation {
public:
    // Installs or removes the translation for `language` (the language table's Lab_lang);
    // true when Qt's texts are Italian afterwards.
    static bool Follow(const QString& language, const QString& programFolder);
    // Where the translation is read from; empty when no file is there.
    static QString ItalianFile(const QString& programFolder);
};

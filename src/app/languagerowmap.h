#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class LanguageTable;

// Which text of the main window comes from which row of the language table (what
// ApplyLanguage sets), as data for the window to apply. Controls without a name of their
// own (menu-bar headings and entries) carry a descriptive name starting with "Menu".
class LanguageRowMap {
public:
    enum class Property { Caption, Hint };

    struct Entry {
        const char* Control;
        Property What;
        int Row;               // -1: FixedText instead
        const char* FixedText; // used in every language
    };

    struct Text {
        QString Control;
        Property What;
        QString Value;
    };

    // What ApplyLanguage sets: the pack panel and every mapped text.
    struct Application {
        bool Pantip = false;  // the language-pack panel over the tips
        QString Lab_pack;     // "<language> language packs is active"
        QString gbpack;       // "Norvella Language packs: <count>"
        QList<Text> Texts;
        bool FellBack = false; // a row was missing: the built-in table is active again
    };

    static const QList<Entry>& Entries();

    // The texts of the active table. A row missing from the table (a short table) falls the
    // table back to the built-in rows, hides the pack panel and yields only the texts
    // resolved before the missing row, as the window applies them in this order.
    static Application ApplyLanguage(LanguageTable& table, int packCount);
};

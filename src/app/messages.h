#pragma once

#include "app/eventsounds.h"
#include "app/messageboxhost.h"

#include <QList>
#include <QString>

class LanguageTable;

// The program's message boxes: each plays its sound, then shows one row of the language
// table followed by its suffix in a box of its type with the single button OK.
class Messages {
public:
    enum class Id {
        CannotOpenFile,
        CannotPerform,
        SelectionEncrypted,
        SelectionDecrypted,
        CannotOpenDestination,
        PasswordMismatch,
        CannotDecompress,
        FilesInUse,
        TypePassword,
        GeneratePassword,
        SelectSets,
        TypeValue,
        NoMatch,
        ChangeDone,
        RemovalDone,
        DictionaryUpdated,
        FileNotAccepted,
        UmbrixErrors,
        PackErrors,
    };

    struct Row {
        Id Which;
        const char* Procedure;
        int TableRow;
        const char* Suffix;
        MessageBoxHost::Type Box;
        EventSounds::Event Sound;
    };

    static const QList<Row>& Table();
    static const Row& RowOf(Id id);

    Messages(const LanguageTable& table, MessageBoxHost& box, EventSounds& sounds);

    // The text the box shows with the current table.
    QString Text(Id id) const;
    void Show(Id id);
    // The same box with a second line after the row: what failed and why (the file and the
    // cause); the plain box when detail is empty.
    void Show(Id id, const QString& detail);

    void MsgCannotOpenFile() { Show(Id::CannotOpenFile); }
    void MsgCannotPerform() { Show(Id::CannotPerform); }
    void MsgSelectionEncrypted() { Show(Id::SelectionEncrypted); }
    void MsgSelectionDecrypted() { Show(Id::SelectionDecrypted); }
    void MsgCannotOpenDestination() { Show(Id::CannotOpenDestination); }
    void MsgPasswordMismatch() { Show(Id::PasswordMismatch); }
    void MsgCannotDecompress() { Show(Id::CannotDecompress); }
    void MsgFilesInUse() { Show(Id::FilesInUse); }
    void MsgTypePassword() { Show(Id::TypePassword); }
    void MsgGeneratePassword() { Show(Id::GeneratePassword); }
    void MsgSelectSets() { Show(Id::SelectSets); }
    void MsgTypeValue() { Show(Id::TypeValue); }
    void MsgNoMatch() { Show(Id::NoMatch); }
    void MsgChangeDone() { Show(Id::ChangeDone); }
    void MsgRemovalDone() { Show(Id::RemovalDone); }
    void MsgDictionaryUpdated() { Show(Id::DictionaryUpdated); }
    void MsgFileNotAccepted() { Show(Id::FileNotAccepted); }
    void MsgUmbrixErrors() { Show(Id::UmbrixErrors); }
    void MsgPackErrors() { Show(Id::PackErrors); }

private:
    const LanguageTable& table_;
    MessageBoxHost& box_;
    EventSounds& sounds_;
};

/*
 * Shows the program's message boxes from a fixed table. Table holds one Row per Id in the enum's
 * order, giving the language-table row, a suffix, the box type and the sound. RowOf indexes the
 * table by the id's integer value, so table order and enum order must match. Show plays the row's
 * sound, then opens an OK-only box with the translated text and an optional detail line.
 */
#include "app/messages.h"

#include "app/languagetable.h"

const QList<Messages::Row>& Messages::Table()
{
    using T = MessageBoxHost::Type;
    using S = EventSounds::Event;
    // Built once on first use; a new Id needs its row at the same position. TableRow is the
    // language-table row, not the position, and its numbers skip some values.
    static const QList<Row> rows{
        {Id::CannotOpenFile, "MsgCannotOpenFile", 646, "!", T::Error, S::Message},
        {Id::CannotPerform, "MsgCannotPerform", 647, "!", T::Error, S::Message},
        {Id::SelectionEncrypted, "MsgSelectionEncrypted", 648, "!", T::Information, S::Message},
        {Id::SelectionDecrypted, "MsgSelectionDecrypted", 649, "!", T::Information, S::FileEncrypt},
        {Id::CannotOpenDestination, "MsgCannotOpenDestination", 650, "!", T::Error, S::Message},
        {Id::PasswordMismatch, "MsgPasswordMismatch", 651, "!", T::Warning, S::Message},
        {Id::CannotDecompress, "MsgCannotDecompress", 652, "!", T::Error, S::Message},
        {Id::FilesInUse, "MsgFilesInUse", 653, "!", T::Warning, S::Message},
        {Id::TypePassword, "MsgTypePassword", 654, "!", T::Warning, S::Message},
        {Id::GeneratePassword, "MsgGeneratePassword", 655, "!", T::Warning, S::Message},
        {Id::SelectSets, "MsgSelectSets", 656, "!", T::Warning, S::Message},
        {Id::TypeValue, "MsgTypeValue", 657, "!", T::Warning, S::Message},
        {Id::NoMatch, "MsgNoMatch", 659, "!", T::Warning, S::Message},
        {Id::ChangeDone, "MsgChangeDone", 660, "!", T::Information, S::Message},
        {Id::RemovalDone, "MsgRemovalDone", 661, "!", T::Information, S::Message},
        {Id::DictionaryUpdated, "MsgDictionaryUpdated", 662, "!", T::Information, S::Message},
        {Id::FileNotAccepted, "MsgFileNotAccepted", 664, "!", T::Warning, S::Message},
        {Id::UmbrixErrors, "MsgUmbrixErrors", 667, "!", T::Warning, S::Message},
        {Id::PackErrors, "MsgPackErrors", 668, " Pack !", T::Warning, S::Message},
    };
    return rows;
}

const Messages::Row& Messages::RowOf(Id id)
{
    // The id's integer value is the row's position; at() requires it to be within the table.
    return Table().at(static_cast<int>(id));
}

Messages::Messages(const LanguageTable& table, MessageBoxHost& box, EventSounds& sounds)
    : table_(table), box_(box), sounds_(sounds)
{
}

QString Messages::Text(Id id) const
{
    const Row& r = RowOf(id);
    // E.g. PackErrors gives language row 668 followed by " Pack !".
    return table_.Row(r.TableRow) + QString::fromLatin1(r.Suffix);
}

void Messages::Show(Id id)
{
    Show(id, QString());
}

void Messages::Show(Id id, const QString& detail)
{
    const Row& r = RowOf(id);
    // The sound plays before the box, because Show returns only once the user has answered.
    sounds_.Play(r.Sound);
    const QString text = detail.isEmpty() ? Text(id) : Text(id) + QLatin1Char('\n') + detail;
    // The answer is ignored, since OK is the only button.
    box_.Show(r.Box, text, MessageBoxHost::Buttons::Ok);
}

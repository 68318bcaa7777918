/*
 * Maps each program event to its configuration key and plays the wave file that key names.
 * SoundFileFor reads the configuration afresh on each call and resolves the value as an absolute
 * path, then as a bare name in the sound folder, then relative to the program folder. Play passes
 * any result to the sound player.
 */
#include "app/eventsounds.h"

#include "app/configfile.h"
#include "app/soundplayer.h"

#include <QDir>
#include <QFileInfo>

const QList<EventSounds::Row>& EventSounds::Table()
{
    // The first three keys are spelled "Prg" while the template's lines say "Pgrm": those
    // events stay silent until the options window writes the lines with these keys.
    static const QList<Row> rows{
        {Event::OpenPrg, "PlaySongOpenPrg", "NorvDefaultSongOpenPrg"},
        {Event::ClosePrg, "PlaySongClosePrg", "NorvDefaultSongClosePrg"},
        {Event::MenuPrg, "PlaySongMenuPrg", "NorvDefaultSongMenuPrg"},
        {Event::LockCard, "PlaySongLockCard", "NorvDefaultSongLockCard"},
        {Event::ApplicationMinimize, "PlaySongApplicationMinimize", "NorvDefaultSongApplicationMinimize"},
        {Event::ApplicationRestore, "PlaySongApplicationRestore", "NorvDefaultSongApplicationRestore"},
        {Event::MenuPopupPgrm, "PlaySongMenuPopupPgrm", "NorvDefaultSongMenuPopupPgrm"},
        {Event::MenuPopupTryBarPgrm, "PlaySongMenuPopupTryBarPgrm", "NorvDefaultSongMenuPopupTryBarPgrm"},
        {Event::Message, "PlaySongMessage", "NorvDefaultSongMessage"},
        {Event::ClipboardWrite, "PlaySongClipboardWrite", "NorvDefaultSongClipboardWrite"},
        {Event::ClipboardClear, "PlaySongClipboardClear", "NorvDefaultSongClipboardClear"},
        {Event::ClipboardManualClear, "PlaySongClipboardManualClear", "NorvDefaultSongClipboardManualClear"},
        {Event::AlgorithmCard, "PlaySongAlgorithmCard", "NorvDefaultSongAlgorithmCard"},
        {Event::AlgorithmAlphabet, "PlaySongAlgorithmAlphabet", "NorvDefaultSongAlgorithmAlphabet"},
        {Event::FileEncrypt, "PlaySongFileEncrypt", "NorvDefaultSongFileEncrypt"},
    };
    return rows;
}

const EventSounds::Row& EventSounds::RowOf(Event e)
{
    // The rows follow the enum's order, so an event's number is its row index; a new event must be
    // added to both at the same place.
    return Table().at(static_cast<int>(e));
}

EventSounds::EventSounds(const QString& programFolder, SoundPlayer& player)
    : programFolder_(programFolder), player_(player)
{
}

namespace {

// A file of folder whose name matches without regard to case; empty when none.
QString FindInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    // A direct hit is tried before listing the folder; a folder that does not exist ends the
    // search without a listing.
    if (QFileInfo(exact).isFile())
        return exact;
    if (!dir.exists())
        return {};
    // Names are listed in name order, so among several case variants the first in that order is
    // chosen.
    for (const QString& n : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    }
    return {};
}

} // namespace

QString EventSounds::SoundFileFor(Event e) const
{
    const ConfigFile config(programFolder_);
    // No configuration file means silence; choices from the options window are picked up because
    // the file is read on every call.
    if (!config.Exists())
        return {};
    const IniReader ini = config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    const QString value = ini.ReadString(section, QString::fromLatin1(RowOf(e).Key), QString::fromLatin1(kNoSound));
    // An empty value counts the same as "No Sound".
    if (value.isEmpty() || value == QLatin1String(kNoSound))
        return {};
    const QFileInfo asGiven(value);
    // An absolute value is used only as given; it is never looked up in the sound folder, and a
    // missing file plays nothing.
    if (asGiven.isAbsolute())
        return asGiven.isFile() ? value : QString();
    // Only a bare name, with neither slash kind, is sought in the sound folder; with the folder
    // key absent, "ding.wav" is looked for under kDefaultSoundFolder.
    if (!value.contains(u'/') && !value.contains(u'\\')) {
        const QString folder = ini.ReadString(section, QString::fromLatin1(kSoundFolderKey),
                                              QString::fromLatin1(kDefaultSoundFolder));
        const QString inSoundFolder = FindInFolder(folder, value);
        if (!inSoundFolder.isEmpty())
            return inSoundFolder;
    }
    // A relative value holding a separator, or a bare name not found in the sound folder, is tried
    // under the program folder: "Suoni/a.wav" resolves to <program folder>/Suoni/a.wav.
    return QFileInfo(QDir(programFolder_).filePath(value)).isFile() ? QDir(programFolder_).filePath(value) : QString();
}

void EventSounds::Play(Event e)
{
    const QString file = SoundFileFor(e);
    // Empty means no sound chosen or no file found, and the player is not called then.
    if (!file.isEmpty())
        player_.Play(file);
}

void EventSounds::PlayFile(const QString& file)
{
    if (!file.isEmpty())
        player_.Play(file);
}

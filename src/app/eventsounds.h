#pragma once

#include <QList>
#include <QString>

class SoundPlayer;

// One sound per program event. Each reads its key from "Norvella.ini" at the moment it plays,
// so a choice made in the options window is heard at the next event; "No Sound", a missing
// key, a missing configuration file or a missing wave file play nothing.
class EventSounds {
public:
    enum class Event {
        OpenPrg,
        ClosePrg,
        MenuPrg,
        LockCard,
        ApplicationMinimize,
        ApplicationRestore,
        MenuPopupPgrm,
        MenuPopupTryBarPgrm,
        Message,
        ClipboardWrite,
        ClipboardClear,
        ClipboardManualClear,
        AlgorithmCard,
        AlgorithmAlphabet,
        FileEncrypt,
    };

    struct Row {
        Event Which;
        const char* Procedure;
        const char* Key;
    };

    static constexpr const char* kNoSound = "No Sound";
    static constexpr const char* kSoundFolderKey = "NorvDefaultPathSongs";
    static constexpr const char* kDefaultSoundFolder = "c:\\windows\\Media";

    static const QList<Row>& Table();
    static const Row& RowOf(Event e);

    EventSounds(const QString& programFolder, SoundPlayer& player);

    // The wave file the event would play now; empty for none.
    QString SoundFileFor(Event e) const;
    void Play(Event e);
    // Plays a wave file chosen by the user (the options window's sound test).
    void PlayFile(const QString& file);

    void PlaySongOpenPrg() { Play(Event::OpenPrg); }
    void PlaySongClosePrg() { Play(Event::ClosePrg); }
    void PlaySongMenuPrg() { Play(Event::MenuPrg); }
    void PlaySongLockCard() { Play(Event::LockCard); }
    void PlaySongApplicationMinimize() { Play(Event::ApplicationMinimize); }
    void PlaySongApplicationRestore() { Play(Event::ApplicationRestore); }
    void PlaySongMenuPopupPgrm() { Play(Event::MenuPopupPgrm); }
    void PlaySongMenuPopupTryBarPgrm() { Play(Event::MenuPopupTryBarPgrm); }
    void PlaySongMessage() { Play(Event::Message); }
    void PlaySongClipboardWrite() { Play(Event::ClipboardWrite); }
    void PlaySongClipboardClear() { Play(Event::ClipboardClear); }
    void PlaySongClipboardManualClear() { Play(Event::ClipboardManualClear); }
    void PlaySongAlgorithmCard() { Play(Event::AlgorithmCard); }
    void PlaySongAlgorithmAlphabet() { Play(Event::AlgorithmAlphabet); }
    void PlaySongFileEncrypt() { Play(Event::FileEncrypt); }

private:
    QString programFolder_;
    SoundPlayer& player_;
};

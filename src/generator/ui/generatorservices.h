#pragma once

#include "generator/handback.h"

#include <QString>

#include <cstdint>
#include <functional>

class ClipboardAccess;
class ConfigFile;
class EventSounds;
class KeyInjector;
class LanguageTable;
class MessageBoxHost;
class Messages;
class QWidget;
class RandomSource;

// What the generator window uses of the program. The main window (or a test) fills it; the
// window reaches nothing else. Hooks left empty do nothing.
struct GeneratorServices {
    GeneratorServices(ConfigFile& config_, const LanguageTable& language_, Messages& messages_, MessageBoxHost& box_,
                      EventSounds& sounds_, ClipboardAccess& clipboard_, QString programFolder_)
        : config(config_), language(language_), messages(messages_), box(box_), sounds(sounds_),
          clipboard(clipboard_), programFolder(std::move(programFolder_))
    {
    }

    ConfigFile& config;
    const LanguageTable& language;
    Messages& messages;
    MessageBoxHost& box;
    EventSounds& sounds;
    ClipboardAccess& clipboard;
    QString programFolder;
    RandomSource* random = nullptr;     // the system source when null

    // Who opened the window (`Lab_gen`): 0 main window or tray, 1 entry editor, 2 new-card
    // dialog, 3 file-encryption window, 4 recipe window.
    int caller = 0;
    bool antiKeylogger = false;         // lab_akl
    // Where the custom password field types its decoy keys (X11); null where keys cannot be
    // sent, and then keyInjectorProblem says why.
    KeyInjector* keyInjector = nullptr;
    QString keyInjectorProblem;
    int clipboardSeconds = 5;           // Lab_nmclip1

    // The hand-back of Ok to the caller; the password's memory is wiped after the call.
    std::function<void(const GeneratedPassword&)> handBack;
    // A copy still counting down when the window closes: the program clears the clipboard after
    // secondsLeft if it still holds the same text. Without it the clipboard is cleared at close.
    std::function<void(int secondsLeft)> clearClipboardLater;
    std::function<void()> onDialogShown;
    std::function<void()> onDialogClosed;
    std::function<void(int)> showHelp;
    // "Cifra alla creazione": the file-encryption window with the saved list in its file list.
    std::function<void(const QString& path)> openFileEncryption;
    // The save dialog: the chosen path, empty when cancelled (a QFileDialog when empty).
    std::function<QString(QWidget* parent, const QString& title, const QString& note)> askSavePath;

    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
};

#pragma once

#include "app/filerequest.h"
#include "crypto/securebytes.h"
#include "secureinput/ui/safetypanel.h"

#include <QString>

#include <functional>

class EventSounds;
class KeyInjector;
class MessageBoxHost;
class Messages;
class PasswordToolkit;
class QWidget;

// What a password window takes from the program for its toolkit and key-file buttons: the
// message boxes, the file dialog, the dictionaries, the key-file secret, the key injector for
// decoys and the main window's protection flags. Each family of windows fills it from its own
// services.
struct PasswordHost {
    PasswordHost(Messages& messages_, MessageBoxHost& box_, EventSounds& sounds_)
        : messages(messages_), box(box_), sounds(sounds_)
    {
    }

    Messages& messages;
    MessageBoxHost& box;
    EventSounds& sounds;
    std::function<QString(QWidget* parent, const FileRequest& request)> chooseFile;
    QString programFolder;                   // "Dizionari" lives here
    const SecureBytes* fileSecret = nullptr; // the data module's FileSecret; null: the built-in one
    KeyInjector* keys = nullptr;             // null: no decoys
    QString keysProblem;                     // why keys cannot be sent (with keys null)
    std::function<SafetyPanel::Flags()> safetyFlags;

    // The toolkit takes the host: decoys (or, where none can be sent, the slider greyed with a
    // note), the safety flags, the dictionaries, and the messages for a cipher failure
    // (MsgUmbrixErrors) and a missing dictionary (told once).
    void Configure(PasswordToolkit& kit) const;
    // The note that goes with a slider that cannot send decoys; empty when it can.
    QString DecoyNote() const;
    // A key file is only as safe as the folder it is kept in: said beside the key-file buttons.
    static QString KeyFileNote();
};

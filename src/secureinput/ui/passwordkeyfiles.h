#pragma once

#include "card/keyfile.h"
#include "secureinput/ui/passwordhost.h"
#include "crypto/securebytes.h"

#include <QString>

#include <functional>
#include <memory>

class PasswordToolkit;
class QWidget;
class TDCP_rijndael;
class TLbRijndael;

// The key-file buttons of a password window: the writer saves the window's password (or the
// selected part of it) in a key file the user names; the reader puts the password of a key
// file into the window's password field. The password goes from field to file and back in
// wiped memory only. A key file is bound to its path and only as safe as the folder it is kept
// in: PasswordHost::KeyFileNote() says so beside the buttons.
class PasswordKeyFiles {
public:
    PasswordKeyFiles(PasswordToolkit& kit, PasswordHost host);
    ~PasswordKeyFiles();

    // SbSalvaClick. With `partial`, only the selected characters of the password (all of them
    // when nothing is selected). title: the save dialog's title.
    KeyFileResult WriteKeyFile(QWidget* parent, const QString& title, bool partial);
    // SbApriClick. With `partial` the key is appended to what the password field holds, unless
    // the two together would pass 40 characters; then, as without it, the key replaces the text
    // (and the confirmation is emptied). The key goes in one character every 120 ms.
    KeyFileResult ReadKeyFile(QWidget* parent, const QString& title, bool partial);

    // The same on a path already chosen (the buttons after their file dialog).
    KeyFileResult WriteTo(const QString& path, bool partial);
    KeyFileResult ReadFrom(const QString& path, bool partial);

private:
    KeyFile& Files();
    void Tell(KeyFileResult result, bool reading, const QString& error);

    PasswordToolkit& kit_;
    PasswordHost c_;
    std::unique_ptr<TLbRijndael> lbrd_;
    std::unique_ptr<TDCP_rijndael> rijndael1_;
    std::unique_ptr<KeyFile> files_;
};

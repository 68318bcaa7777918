#pragma once

#include <QString>

#include <functional>

class ClipboardAccess;
struct WorkspaceServices;

// What the finding, summary, alphabet and printing windows use of the program beyond the
// workspace's services: the clipboard, the print setting and a few hooks. The main window's
// wiring fills it; tests with fakes. Hooks left empty do nothing.
struct FindingServices {
    FindingServices(WorkspaceServices& workspace_, ClipboardAccess& clipboard_)
        : workspace(workspace_), clipboard(clipboard_)
    {
    }

    WorkspaceServices& workspace;
    ClipboardAccess& clipboard;
    bool Lab_print = true; // clear what a print left behind once it is printed

    std::function<void(bool)> protectedPrintAvailable; // enables Protetto
    std::function<bool()> saveEnabled;                 // Salvscheda enabled: unsaved changes
    // The alphabet's validity days as the alphabet window's spinner sets them (the card
    // writer stores them on the configuration's alphabet-expiry line).
    std::function<void(int days)> alphabetDaysChosen;
    // The key-round settings: Lab_stand (file), Lab_spin1 (archive), Lab_spin2 (password).
    struct KeyRounds {
        int file = 0;
        int archive = 0;
        int password = 0;
    };
    std::function<KeyRounds()> keyRounds;
};

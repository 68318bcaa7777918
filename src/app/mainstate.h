#pragma once

#include "app/listviewitem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The main window's own view state: one member per hidden control of the window, named as the
// control, with the control's initial value. Flags are bool (a label's "1"), numbers int; texts
// that are shown or compared as text stay QString. Images hold an image index (-1 = no picture),
// panels and menu items their visibility, timers whether they run.
// Kept elsewhere, by owner: the settings (SettingsSnapshot, filled by LoadSettings); the
// configuration lines (ConfigFile) and the template (ConfigTemplate); the language table
// (LanguageTable); the open card (CardSession: tree, records, alphabet, path, cipher, save state,
// session keys); the lock and its inactivity countdown (CardLock); which card dialog shows
// (DialogRouting); who the open generator hands its password to (GeneratorLauncher); the
// workspace's routing, selection, grid view and clipboard countdown (WorkspaceState).

// Which card dialog the anti-keylogger backdrop shows once it is up (`Lab_virtual`).
enum class CardDialogRoute { None, NewCard, Open, EntryEditor };

// The program's dialog routing, shared by the launchers, the backdrop and the card dialogs.
struct DialogRouting {
    bool GrayForm1 = false;                               // the backdrop is up
    CardDialogRoute Lab_virtual = CardDialogRoute::None;  // the card dialog it shows
    bool Lab_master = false;                              // the new-card dialog changes the master key
};

struct MainState {
    bool Timer3 = false; // re-encryption clock

    // --- covers and the lock panel (the lock's own state is CardLock's)
    int Imglock = -1;
    bool Pan1 = true;
    bool Pan2 = true;
    bool Pan3 = true;
    bool Panlock = false;

    // --- workspace
    QString EdRic;

    // --- lists
    QStringList ListBox3;
    QList<ListViewItem> Lv_list;
    QList<ListViewItem> Lv_report;

    // --- card panel
    QList<int> Chart3;   // points of the re-encryption line chart
    bool Timer5 = false; // its animation
    bool Panscheda = false;
    QString Dt1;
    QString Lab_datalfa;

    // --- summary row: the count icons (the texts are the workspace's)
    bool Image6 = false;
    bool Image7 = false;

    // --- shell
    struct ActionManagerState {
        bool RecentCardsVisible = true; // the recent-cards submenu
    };
    ActionManagerState ActionManager1;
    QStringList Memo2; // command-line parameters
    bool Panel7 = false;
    bool PopVisualizza1 = true;
    QStringList Status1{QString(), QString(), QString()};
    struct TrayIconState {
        QString Hint;
        int Icon = 17;          // large image list: 17 usable, 18 locked
        bool DialogMenu = false; // PopupActionBarEx4 while a dialog is open, else PopupActionBarEx2
    };
    TrayIconState TrayIcon1;
    QString Image_cifra = QStringLiteral(":/icons/32/application-certificate.png"); // written as "Cifra.ico"

    // --- shell controls used by the shell only
    bool Lcan = false;
    QString EdCrip;
    int Lab_opzioni = 0;
    QString Lab_sec = QStringLiteral("0");
    QString Lab_min = QStringLiteral("0");
    QString Lab_ore = QStringLiteral("0");
    QString Lab_grup = QStringLiteral("0");
    QString Lab_mouse;
    QString Lab_cron;
    QString lab_ses;
};

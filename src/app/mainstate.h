#pragma once

#include "app/listviewitem.h"
#include "card/reencryptiontriggers.h"
#include "services/generatorhook.h"

#include <QList>
#include <QString>
#include <QStringList>

// The main window's hidden state: one member per hidden control, named as the control,
// with the control's initial value. Flags are bool (a label's "1"), numbers int; texts that
// are shown or compared as text stay QString. Images hold an image index (-1 = no picture),
// panels and menu items their visibility, timers whether they run.
// The configuration lines (`ListConf`) live in ConfigFile, the template (`ListBox9`) in
// ConfigTemplate; the language table in LanguageTable. The open card (tree, records,
// alphabet, path, cipher, save state, lock and session keys) is the main window's CardSession. The re-encryption switches
// (Lab_ev1 .. Lab_ev7, Lab_even1, Lab_even2, Lab_clock) are the ReencryptionTriggers base: the
// one copy that the settings fill and every trigger reads.
// The card workspace keeps its own part of the hidden state (editor routing, selected row,
// grid view, drag labels, the pending clipboard copy and its countdown on Timer2) and the
// summary row's texts; the main window reads them from there.
// Which card dialog the anti-keylogger backdrop shows once it is up (`Lab_virtual`).
enum class CardDialogRoute { None, NewCard, Open, EntryEditor };

struct MainState : ReencryptionTriggers {
    // --- settings (LoadSettings)
    bool Graf1 = false;   // anti-keylogger option on
    bool Graf2 = false;   // at least one anti-brute-force option on
    bool Graf3 = false;   // protected typing permitted
    int ImgAbfa = -1;     // icon 48 both, 120 one, 60 none
    int Imumbrix = -1;    // icon 48 or 60
    int Imgakl = -1;      // icon 48 or 60
    bool lab_akl = false; // anti-keylogger mode
    int Lab_alfaspinum = 0;
    bool Lab_clip = false;
    bool Lab_led = false;
    int Lab_lvpascolor = 0;
    int Lab_nmclip1 = 0;
    bool Lab_print = false;
    int Lab_spin1 = 0;
    int Lab_spin2 = 0;
    int Lab_stand = 0;
    int KeyRounds = 0; // Lab_stand x Lab_spin2 + Lab_spin1

    // --- card (subsystem 3)
    bool Timer3 = false; // re-encryption clock
    bool Lab_saveas = false;                   // a save under a new name of a card that had a path
    QString Lab_dir = QStringLiteral("Lab_dir"); // the path the last save under a new name started from

    // --- covers and the lock panel (the lock's own state is CardLock's)
    int Imglock = -1;
    bool Pan1 = true;
    bool Pan2 = true;
    bool Pan3 = true;
    bool Panlock = false;

    // --- dialog routing
    bool GrayForm1 = false;
    CardDialogRoute Lab_virtual = CardDialogRoute::None;
    GeneratorCaller Lab_gen = GeneratorCaller::MainWindow; // who the open generator hands its password to
    bool Lab_master = false;

    // --- workspace (subsystem 4)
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
    bool Lab_reg = false;
    bool Lab_clpval = false;
    bool Lab_pulclip = false;
    QString Lab_sec = QStringLiteral("0");
    QString Lab_min = QStringLiteral("0");
    QString Lab_ore = QStringLiteral("0");
    bool Lab_fum = false;
    QString Lab_grup = QStringLiteral("0");
    QString Lab_mouse;
    QString Lab_cron;
    QString lab_ses;
};

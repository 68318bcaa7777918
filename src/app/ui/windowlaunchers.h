#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AutoTypeLauncher;
enum class CardDialogRoute;
class FileEncryptionLauncher;
class ExtrasWiring;
class GeneratorLauncher;
class OptionsLauncher;
class NorvellaApp;
class QDialog;
class QWidget;
class TFrmMain;
struct ShellServices;

// Makes and opens the program's windows: the commands of the menus, the tool bars and the panels
// that open a window, and the windows other windows ask for.
//
// A window made on demand has one typed factory in `Factories` and one Show method. A window not
// built yet has a placeholder factory (a window titled as its command that says so); when the
// real window arrives it replaces its placeholder's line in the constructor, and fills its own
// services struct there from `shell`:
//
//     factories.backup = [this](QWidget* owner) -> QDialog* {
//         return new TFrmBackup(backupServices(shell), owner);
//     };
//
// A new window with no factory yet gets a member in `Factories`, a Show method below, and the
// command's connection in Wire().
class WindowLaunchers : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QDialog*(QWidget* owner)>;

    // The windows made on demand, each freed when its modal loop ends.
    struct Factories {
        Factory setting;   // card parameters (Parametri)
        Factory generator; // the password generator for the main window and the tray (Vorlex)
        Factory global;    // the card's safety statistics (Sicarc)
        Factory analysis;  // analysis of the selected password (Analipas)
        Factory options;   // options, on page Lab_opzioni (Opzioni, option buttons)
        Factory backup;    // backups (Backup)
        Factory about;     // about the program (About)
    };

    // app.FrmMain exists; shell is the main window's.
    WindowLaunchers(NorvellaApp& app, TFrmMain& main, ShellServices& shell);
    ~WindowLaunchers() override;
    WindowLaunchers(const WindowLaunchers&) = delete;
    WindowLaunchers& operator=(const WindowLaunchers&) = delete;

    Factories factories;

    // Connects the commands of the menus, tool bars and option buttons to the launchers.
    void Wire();

    // The launchers. Most first end a running clipboard countdown and drop the search group;
    // windows over the card wait for an unlocked card.
    void ShowSetting();          // TFrmSetting
    void ShowChangeMaster();     // TFrmSalva for the new master key (through the backdrop in anti-keylogger mode)
    void ShowAlphabet();         // the alphabet matrix (Crealfa)
    void ShowGlobal();           // TFrmGlobal
    void ShowAnalysis();         // TFrmAnalizza
    void ShowGenerator();        // TFrmGenera, nobody receives the password
    void ShowFileEncryption();   // TFrmCifrafile
    // The file-encryption window with files in its list (the parameters of a start, a list the
    // generator saved).
    void OpenFileEncryption(const QStringList& files);
    void ShowOptions();          // TFrmOpzioni on the page it was left at
    void ShowOptionsPage(int page); // TFrmOpzioni on page (Lab_opzioni) 1..
    void ShowBackup();           // TFrmBackup
    void ShowLanguage();         // TFrmLanguage
    void ShowAbout();            // TFrmAbout
    void ShowRecipes();          // TFrmAutocompo
    void ShowHelpOnline();       // the online help (a help topic)
    // Opens the help window on the page of help topic `context`; CloseHelp closes it.
    void ShowHelp(int context);
    void CloseHelp();
    // A card dialog (new card, open): through the backdrop in anti-keylogger mode, after pauseMs,
    // else straight, and not a second time while it is open.
    void ShowCardDialog(CardDialogRoute route, int pauseMs = 0);
    // The card dialog a route names (new card, open, entry editor) through a backdrop of its own,
    // which greys the main window while the dialog is open; also within another such dialog.
    void ShowThroughBackdrop(CardDialogRoute route);
    // The card dialog a route names, run modally unless it is open already (the backdrop's hook;
    // nothing for None).
    void ShowRoutedCardDialog(CardDialogRoute route);

    // Runs a window made on demand modally, owned by the main window, and frees it when its
    // modal loop ends, by an exception too (which then reaches the caller).
    void ShowModal(const Factory& create);

    // The generator for the card and workspace windows (their services' openGenerator).
    GeneratorLauncher& Generator() { return *generator_; }
    // Auto-typing: the recipe player, the recipe window, the editor's page and Ctrl+T.
    AutoTypeLauncher& AutoType() { return *autoType_; }
    // Help, tips, web links, the update check, the analysis windows, the about box, printer setup.
    ExtrasWiring& Extras() { return *extras_; }

    ShellServices& shell;

private:
    // Stops a running clipboard countdown and removes the search group.
    void Preamble();
    // The dialog a route names; null for None or a dialog not made.
    QDialog* CardDialog(CardDialogRoute route) const;

    NorvellaApp& app_;
    TFrmMain& main_;
    std::unique_ptr<GeneratorLauncher> generator_;
    std::unique_ptr<AutoTypeLauncher> autoType_;
    std::unique_ptr<FileEncryptionLauncher> files_;
    std::unique_ptr<OptionsLauncher> options_;
    std::unique_ptr<ExtrasWiring> extras_;
};

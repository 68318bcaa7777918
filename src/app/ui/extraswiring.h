#pragma once

#include "app/actionid.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CardSession;
class CardWorkspace;
class MainActions;
class MainLayout;
class QPrinter;
class QWidget;
class TFrmHelp;
class TipOfTheDay;
class UpdateNotice;
class WebFetcher;
struct AnalysisServices;
struct MainState;
struct SettingsSnapshot;
struct ShellServices;

// Plugs the program's smaller services into the main window: help pages and the help window,
// the web links, the tip of the day, the about box, the password analysis and card safety
// statistics windows, printer and page setup, the start-up check of the project's server
// with the bulletin, the update program, and the hints of the password column and the lock
// image.
class ExtrasWiring : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kUpdaterName = "Updater";

    // What these services use of the window that hosts them.
    struct Host {
        QWidget* window = nullptr;          // parent of the printer dialogs
        CardSession* session = nullptr;     // the card the analysis windows and hints read
        CardWorkspace* workspace = nullptr; // the selected entry and the record grid
        const MainState* state = nullptr;   // the lock cover
        const SettingsSnapshot* settings = nullptr; // the password column's hint setting
        MainActions* actions = nullptr;     // the commands connected here
        MainLayout* layout = nullptr;       // tips, bulletin, status bar, lock picture
        // The start-up check's fetcher (none: no check) and the program's date (invalid: the
        // program file's).
        std::function<std::unique_ptr<WebFetcher>()> makeWebFetcher;
        QDate programDate;
    };

    ExtrasWiring(ShellServices& shell, Host host);
    ~ExtrasWiring() override;

    // Connects the web links, the update program, printer and page setup, the tip arrows and
    // the hints.
    void Wire();
    // The services of the analysis and statistics windows.
    AnalysisServices& Analysis() { return *analysis_; }

    // Opens the help window on the page of a help context, in front of the window that asks.
    void ShowHelp(int context);
    TFrmHelp* HelpWindow() const;
    // The help window ends with the program.
    void CloseHelp();

    // The start-up check (asynchronous); nothing when the program has no web fetcher.
    void CheckUpdatesAndBulletin();
    // The check a moment after the main window was shown.
    void ScheduleUpdateCheck();
    // The first tip in the tip box.
    void ShowFirstTip();
    UpdateNotice* Notice() const { return notice_.get(); }
    // Starts the update program of the program folder, when it is there; does not wait for it.
    bool NorvupdatorExecute();
    void OpenWebLink(ActionId action);

    // The printer the setup dialogs set up; the next print uses its printer and paper.
    QPrinter& Printer();
    void FilePrintSetup1Execute();
    void FilePageSetup1Execute();

    void SbtipupClick();
    void SbtipdownClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPasswordColumnHint(const QPoint& at);
    // Makes help a window of owner, where it was and as shown as it was.
    void AdoptHelp(QWidget* owner);
    // F1 in a window other than the main window: its help button's page. False when it has none.
    bool F1Pressed(QWidget* window);
    void ShowLockHint();

    ShellServices& shell_;
    Host host_;
    std::unique_ptr<AnalysisServices> analysis_;
    std::unique_ptr<TipOfTheDay> tips_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<WebFetcher> fetcher_;
    std::unique_ptr<UpdateNotice> notice_;
    QPointer<TFrmHelp> help_;
};

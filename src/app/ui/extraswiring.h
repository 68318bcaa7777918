#pragma once

#include "app/actionid.h"

#include <QObject>
#include <QPointer>

#include <memory>

class NorvellaApp;
class TFrmMain;
class QPrinter;
class TFrmHelp;
class TipOfTheDay;
class UpdateNotice;
class WebFetcher;
struct AnalysisServices;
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

    ExtrasWiring(NorvellaApp& app, TFrmMain& main, ShellServices& shell);
    ~ExtrasWiring() override;

    // Connects the web links, the update program, printer and page setup, the tip arrows and
    // the hints.
    void Wire();
    // The services of the analysis and statistics windows.
    AnalysisServices& Analysis() { return *analysis_; }

    // Opens the help window on the page of a help context.
    void ShowHelp(int context);
    TFrmHelp* HelpWindow() const;

    // The start-up check (asynchronous); nothing when the program has no web fetcher.
    void CheckUpdatesAndBulletin();
    UpdateNotice* Notice() const { return notice_.get(); }
    // Starts the update program of the program folder, when it is there; does not wait for it.
    bool NorvupdatorExecute();
    void OpenWebLink(ActionId action);

    // The printer the setup dialogs set up; the next print uses its printer and paper.
    QPrinter& Printer() { return *printer_; }
    void FilePrintSetup1Execute();
    void FilePageSetup1Execute();

    void SbtipupClick();
    void SbtipdownClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPasswordColumnHint(const QPoint& at);
    void ShowLockHint();

    NorvellaApp& app_;
    TFrmMain& main_;
    ShellServices& shell_;
    std::unique_ptr<AnalysisServices> analysis_;
    std::unique_ptr<TipOfTheDay> tips_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<WebFetcher> fetcher_;
    std::unique_ptr<UpdateNotice> notice_;
    QPointer<TFrmHelp> help_;
};

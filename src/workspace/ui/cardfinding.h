#pragma once

#include "workspace/cardsearch.h"
#include "workspace/expirycount.h"
#include "workspace/printspool.h"
#include "workspace/reportlayout.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CardWorkspace;
class ExpiryPie;
class QGroupBox;
class QLabel;
class QLineEdit;
class QThreadPool;
class QToolButton;
class QWidget;
struct AlphabetExpiry;
struct FindingServices;

// Finding and reviewing on the open card, for the main window: the tool-bar search box and
// the search-result group, the expiry counters and views of the card panel, the alphabet
// panel, and the commands that open the search, summary and alphabet windows and print.
class CardFinding : public QObject {
    Q_OBJECT
public:
    CardFinding(FindingServices& services, CardWorkspace& workspace, QWidget* dialogParent = nullptr);
    ~CardFinding() override;

    // The search box: Enter searches, Esc empties (both swallowed).
    void AttachSearchBox(QLineEdit* EdRic);
    // The card panel: counters beside the captions of Gb2, the four view buttons, and the
    // alphabet-expiry labels in Gb1.
    void AttachCardPanel(QGroupBox* Gb1, QGroupBox* Gb2, const QList<QToolButton*>& buttons);

    // Quick search; true when something was found.
    bool QuickSearch(const QString& text);
    // Shows hits in the grid under the search-result group (shared with the search window);
    // errors met on the way are reported after the hits are shown.
    void ShowSearchOutcome(const SearchOutcome& outcome);
    // RemoveSearchGroup: true when there was one.
    bool RemoveSearchGroup();
    // A new search begins: the group of the one before goes, and when the grid still shows its
    // hits, the tree and the grid go back to the group they showed before that search. Asked
    // not to fill the grid, it only selects that group, and returns true when the grid still
    // shows the old hits: the caller fills it (with new hits, or with FillGroupGrid).
    bool DropPreviousSearch(bool fillGrid = true);

    // CountExpiries and the views (a view opens only while its counter is above 0). From
    // kCountInBackgroundFrom entries on, the entries are counted on a thread of their own (a
    // million take tens of milliseconds) and the counters show the count once it is made; a
    // count asked for again, or a reset, drops the one under way.
    static constexpr qsizetype kCountInBackgroundFrom = 16384;
    void CountExpiries();
    // A count is being made on that thread.
    bool Counting() const { return countAwaited_ != 0; }
    const ExpiryCounts& Counts() const { return counts_; }
    bool ShowExpiryView(ExpiryClass c);
    // ShowAlphabetExpiry; ResetCardPanel.
    void ShowAlphabetExpiry();
    void ResetCardPanel();
    QLabel* CounterLabel(ExpiryClass c) const { return counters_[static_cast<int>(c)]; }
    ExpiryPie* Chart2 = nullptr; // the pie under the counters

    // Commands.
    void TrovapasExecute();
    void RiepilogExecute();
    void CrealfaExecute();
    void InchiaroExecute() { PrintCard(ReportRows::Mode::Clear); }
    void ProtettoExecute() { PrintCard(ReportRows::Mode::Protected); }
    void GruppochiaroExecute() { PrintGroup(ReportRows::Mode::Clear); }
    void GruppoprotettoExecute() { PrintGroup(ReportRows::Mode::Protected); }

    // The preview (a test answers it): true when printed.
    std::function<bool(const ReportRows& rows, const QStringList& headers, const QString& title)> preview;
    PrintSpool& Spool() { return spool_; }

signals:
    void expiriesChanged();

private:
    bool EventOnSearchBox(int key);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Print(const QList<int>& records, ReportRows::Mode mode);
    void PrintCard(ReportRows::Mode mode);
    void PrintGroup(ReportRows::Mode mode);
    void Warn(const QString& text);
    void ShowCounters();
    void ShowCounts(const ExpiryCounts& counts);

    FindingServices& s_;
    CardWorkspace& ws_;
    QPointer<QWidget> dialogParent_;
    QPointer<QLineEdit> edRic_;
    ExpiryCounts counts_;
    QLabel* counters_[4] = {};
    QLabel* alphabetLabels_[7] = {};
    QWidget* alphabetDates_ = nullptr; // the captioned dates and days of Gb1 // Lab_datalfa, Lab_numdat, Lab_dif, Lab_day, Dt1, Lab_warning, Lab_attivo
    PrintSpool spool_;
    int groupBeforeSearch_ = -1; // the group shown when the last search showed its hits
    int countAwaited_ = 0; // the number of the count the counters wait for; 0: none
    int lastCount_ = 0;
    std::shared_ptr<std::atomic<int>> latestCount_ = std::make_shared<std::atomic<int>>(0);
    // Last, so that a count still running ends before anything it reports to goes.
    std::unique_ptr<QThreadPool> counter_;
};

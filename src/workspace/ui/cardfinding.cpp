/*
 * Runs the main window's finding tools on the shown card: the quick search box and the search
 * window, the expiry counters and pie, the alphabet expiry panel, the summary and alphabet
 * windows, and printing. A search adds a result group to the tree and remembers the node selected
 * before it, so DropPreviousSearch can remove the hits and go back there. Expiry counts run inline
 * for small cards and on one background thread for large ones; lastCount_, the shared latestCount_
 * and countAwaited_ let only the latest requested count reach the labels. Printing builds
 * ReportRows, shows them in the preview and wipes them straight after.
 */
#include "workspace/ui/cardfinding.h"

#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "card/entrynames.h"
#include "card/cardmodel.h"
#include "foundation/fixedtexts.h"
#include "foundation/threadpriority.h"
#include "workspace/personalalphabet.h"
#include "workspace/ui/cardprinter.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/expirypie.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/tfrmalfa.h"
#include "workspace/ui/tfrmricerca.h"
#include "workspace/ui/tfrmscheda.h"
#include "workspace/ui/workspaceservices.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

// The removal hook is set only if none is present, so an earlier hook stays.
CardFinding::CardFinding(FindingServices& services, CardWorkspace& workspace, QWidget* dialogParent)
    : s_(services), ws_(workspace), dialogParent_(dialogParent)
{
    // The search-result group is this object's: the workspace removes it through here.
    if (!s_.workspace.removeSearchGroup)
        s_.workspace.removeSearchGroup = [this] { RemoveSearchGroup(); };
    // Print shows the rows through this callable and takes its result as whether they were
    // printed.
    preview = [this](const ReportRows& rows, const QStringList& headers, const QString& title) {
        return CardPrinter::PreviewCard(dialogParent_, rows, headers, title, s_.workspace.shell.programFolder);
    };
}

void CardFinding::Warn(const QString& text)
{
    s_.workspace.shell.sounds.PlaySongMessage();
    s_.workspace.shell.box.Show(MessageBoxHost::Type::Warning, text, MessageBoxHost::Buttons::Ok);
}

// --- search

void CardFinding::AttachSearchBox(QLineEdit* EdRic)
{
    edRic_ = EdRic;
    // Key presses on the box reach eventFilter; the pointer is kept for EventOnSearchBox.
    EdRic->installEventFilter(this);
}

bool CardFinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edRic_ && event->type() == QEvent::KeyPress)
        return EventOnSearchBox(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
}

bool CardFinding::EventOnSearchBox(int key)
{
    if (key == Qt::Key_Escape) {
        edRic_->clear();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // A search with no hits, or with no card shown, empties the box and gives it focus again; the
    // key is consumed either way.
    if (!QuickSearch(edRic_->text())) {
        edRic_->clear();
        edRic_->setFocus();
    }
    return true;
}

bool CardFinding::QuickSearch(const QString& text)
{
    ws_.StopClipboardCountdown();
    // The grid is filled once: with the new hits, or with the group shown before the last
    // search when nothing is found.
    const bool refill = DropPreviousSearch(false);
    // This is checked after the old search is dropped, so a card that is not shown still loses its
    // result group.
    if (!s_.workspace.CardShown())
        return false;
    const SearchOutcome outcome = CardSearch::Run(s_.workspace.card, s_.workspace.keys, CardSearch::QuickQuery(text));
    // refill is true only when earlier hits were on show and the tree went back to the group shown
    // before them. With new hits, ShowSearchOutcome fills the grid instead.
    if (outcome.hits.isEmpty() && refill)
        ws_.FillGroupGrid();
    // When nothing is found and nothing failed, there is no group and no message. A failed search
    // with no hits still goes on to show its warning.
    if (outcome.hits.isEmpty() && !outcome.Failed())
        return false;
    ShowSearchOutcome(outcome);
    return !outcome.hits.isEmpty();
}

void CardFinding::ShowSearchOutcome(const SearchOutcome& outcome)
{
    if (!outcome.hits.isEmpty()) {
        const int node = s_.workspace.card.groups.AddSearchGroup(
            CardSearch::ResultGroupText(s_.workspace.shell.language, static_cast<int>(outcome.hits.size())));
        // This is read before ShowSearchGroup selects the new node, so it keeps the node that was
        // selected until then.
        groupBeforeSearch_ = ws_.Tw2()->SelectedNode();
        ws_.ShowRecords(outcome.hits, GridView::Search);
        ws_.ShowSearchGroup(node);
    }
    // The key-failure warning wins over the unreadable-entries one, and either can follow shown
    // hits.
    if (outcome.keyFailed)
        Warn(FixedTexts::Text(FixedTexts::Id::SessionKeyUnreadable));
    else if (!outcome.unreadable.isEmpty())
        Warn(FixedTexts::Text(FixedTexts::Id::SearchUnreadable)
                 .arg(EntryNames::Entries(s_.workspace.card, outcome.unreadable)));
}

bool CardFinding::RemoveSearchGroup()
{
    return s_.workspace.card.groups.RemoveSearchGroup();
}

bool CardFinding::DropPreviousSearch(bool fillGrid)
{
    // Hits left in the grid once their group is gone would seem the new search's.
    const bool hitsShown = ws_.State().view == GridView::Search;
    ws_.RemoveSearchGroup();
    if (!hitsShown || !s_.workspace.CardShown())
        return false;
    // The tree goes back to the earlier group. With fillGrid false the caller must refill the
    // grid, which a true result signals.
    ws_.Tw2()->SelectNode(groupBeforeSearch_);
    if (!fillGrid)
        return true;
    ws_.FillGroupGrid();
    return false;
}

// --- expiry

void CardFinding::AttachCardPanel(QGroupBox* Gb1, QGroupBox* Gb2, const QList<QToolButton*>& buttons)
{
    // The counters and the pie are built only when Gb2 has a grid layout: each counter goes in
    // column 2 of rows 0 to 3, and the pie goes in row 4 across three columns.
    if (auto* grid = qobject_cast<QGridLayout*>(Gb2->layout())) {
        for (int i = 0; i < 4; ++i) {
            counters_[i] = new QLabel(Gb2);
            counters_[i]->setObjectName(QString::fromLatin1(
                std::array{"Lab_attive", "Lab_inscad", "Lab_scadute", "Lab_neut"}[static_cast<std::size_t>(i)]));
            grid->addWidget(counters_[i], i, 2);
        }
        Chart2 = new ExpiryPie(Gb2);
        grid->addWidget(Chart2, 4, 0, 1, 3, Qt::AlignHCenter);
    }
    for (int i = 0; i < std::min<int>(4, static_cast<int>(buttons.size())); ++i) {
        buttons[i]->setText(QStringLiteral("..."));
        connect(buttons[i], &QToolButton::clicked, this, [this, i] { ShowExpiryView(ExpiryCount::kClasses[i]); });
    }
    // Without a box layout in Gb1, no alphabet labels are made and the method ends before
    // ShowCounters.
    auto* column = qobject_cast<QBoxLayout*>(Gb1->layout());
    if (!column)
        return;
    // The alphabet's dates and days, each with its caption, above its state; the captions go
    // with the values when the card has no alphabet.
    alphabetDates_ = new QWidget(Gb1);
    auto* form = new QFormLayout(alphabetDates_);
    form->setContentsMargins(0, 0, 0, 0);
    // Slots 0 and 4 take existing labels found by name and may stay null. Slots 1, 2, 3, 5 and 6
    // are created here, so the colour loop below uses 1 to 3 without a check.
    alphabetLabels_[0] = Gb1->findChild<QLabel*>(QStringLiteral("Lab_datalfa"));
    alphabetLabels_[4] = Gb1->findChild<QLabel*>(QStringLiteral("Dt1"));
    const std::pair<int, const char*> added[] = {
        {1, "Lab_numdat"}, {2, "Lab_dif"}, {3, "Lab_day"}, {5, "Lab_warning"}, {6, "Lab_attivo"}};
    for (const auto& [at, name] : added) {
        alphabetLabels_[at] = new QLabel(Gb1);
        alphabetLabels_[at]->setObjectName(QString::fromLatin1(name));
    }
    const std::pair<int, FixedTexts::Id> rows[] = {{0, FixedTexts::Id::AlphabetCreatedOn},
                                                   {4, FixedTexts::Id::AlphabetExpiresOn},
                                                   {1, FixedTexts::Id::AlphabetValidity},
                                                   {2, FixedTexts::Id::AlphabetElapsed},
                                                   {3, FixedTexts::Id::AlphabetDaysLeft}};
    for (const auto& [at, caption] : rows) {
        if (QLabel* value = alphabetLabels_[at]) {
            column->removeWidget(value);
            form->addRow(FixedTexts::Text(caption), value);
        }
    }
    // Validity lime, elapsed red, days left yellow.
    const std::pair<int, QColor> colours[] = {{1, Qt::green}, {2, Qt::red}, {3, Qt::yellow}};
    for (const auto& [at, colour] : colours) {
        QLabel* l = alphabetLabels_[at];
        l->setAutoFillBackground(true);
        l->setContentsMargins(3, 0, 3, 0);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, colour);
        p.setColor(QPalette::WindowText, colour == Qt::red ? Qt::white : Qt::black);
        l->setPalette(p);
    }
    // The date form goes to the top of the column, with the warning and active labels below it and
    // a stretch pushing them up. The form stays hidden until ShowAlphabetExpiry finds an alphabet.
    column->insertWidget(0, alphabetDates_);
    column->addWidget(alphabetLabels_[5]);
    column->addWidget(alphabetLabels_[6]);
    column->addStretch();
    alphabetDates_->hide();
    ShowCounters();
}

// The count under way, if any, ends here (counter_ is the first member to go).
CardFinding::~CardFinding() = default;

void CardFinding::CountExpiries()
{
    const QList<EntryRecord>& records = s_.workspace.card.records;
    const QDate today = s_.workspace.Now().date();
    // Each call takes a new number and publishes it to latestCount_, which the background task
    // also holds, so an older task can see it was overtaken.
    const int count = ++lastCount_;
    latestCount_->store(count);
    // Small cards are counted at once; setting countAwaited_ to 0 makes any background result
    // still in flight be dropped.
    if (records.size() < kCountInBackgroundFrom) {
        countAwaited_ = 0;
        ShowCounts(ExpiryCount::Count(records, today));
        return;
    }
    countAwaited_ = count;
    if (!counter_) {
        counter_ = std::make_unique<QThreadPool>();
        counter_->setMaxThreadCount(1);
    }
    // The records are shared with the card (their texts never change); the copy goes with the
    // task, on that thread.
    counter_->start([this, records, today, count, latest = latestCount_] {
        ThreadPriority::Background();
        // For example, if counts 5 and 6 are requested quickly, task 5 sees 6 stored and returns
        // without counting.
        if (latest->load() != count)
            return; // a newer count follows
        const ExpiryCounts counts = ExpiryCount::Count(records, today);
        // The result goes back to this object's thread as a queued call; with this as the context
        // object, Qt drops the call if the object is gone.
        QMetaObject::invokeMethod(
            this,
            [this, count, counts] {
                // A later count, a small-card count or ResetCardPanel has changed countAwaited_,
                // so this result is stale.
                if (count != countAwaited_)
                    return;
                countAwaited_ = 0;
                ShowCounts(counts);
            },
            Qt::QueuedConnection);
    });
}

void CardFinding::ShowCounts(const ExpiryCounts& counts)
{
    counts_ = counts;
    ShowCounters();
    emit expiriesChanged();
}

void CardFinding::ShowCounters()
{
    // A card without records shows empty counters rather than zeros, while the pie still gets
    // counts_.
    const bool any = s_.workspace.card.HasRecords();
    for (ExpiryClass c : ExpiryCount::kClasses) {
        if (QLabel* l = counters_[static_cast<int>(c)])
            l->setText(any ? QString::number(counts_.Of(c)) : QString());
    }
    if (Chart2)
        Chart2->UpdateExpiryPie(counts_);
}

bool CardFinding::ShowExpiryView(ExpiryClass c)
{
    if (counts_.Of(c) <= 0 || !s_.workspace.CardShown())
        return false;
    ws_.ShowRecords(ExpiryCount::View(s_.workspace.card.records, c, s_.workspace.Now().date()), GridView::Expiry,
                    ExpiryCount::ViewIcon(c));
    ws_.State().lab_pulscad = true;
    return true;
}

void CardFinding::ResetCardPanel()
{
    // Clearing countAwaited_ and bumping the count number drops any background count under way or
    // queued.
    countAwaited_ = 0;
    latestCount_->store(++lastCount_);
    counts_ = ExpiryCounts{};
    if (Chart2)
        Chart2->UpdateExpiryPie(counts_);
    for (QLabel* l : counters_)
        if (l)
            l->clear();
    for (QLabel* l : alphabetLabels_)
        if (l)
            l->clear();
    if (alphabetDates_)
        alphabetDates_->hide();
    if (QLabel* warning = alphabetLabels_[5])
        warning->setAutoFillBackground(false);
    emit expiriesChanged();
}

void CardFinding::ShowAlphabetExpiry()
{
    const LanguageTable& l = s_.workspace.shell.language;
    const auto e = AlphabetExpiry::Of(s_.workspace.card.Listalfa, s_.workspace.Now().date());
    QString texts[7];
    if (e) {
        texts[0] = QLatin1Char(' ') + e->created.toString(QStringLiteral("dd/MM/yyyy"));
        texts[1] = QString::number(e->validity);
        texts[2] = QString::number(e->elapsed);
        texts[3] = QString::number(e->daysLeft);
        texts[4] = QLatin1Char(' ') + e->expires.toString(QStringLiteral("dd/MM/yyyy"));
        texts[5] = l.Row(e->WarningRow());
        texts[6] = l.Row(e->ActiveRow());
    } else if (!s_.workspace.session.State().Lab_path.isEmpty() || s_.workspace.card.HasRecords()) {
        texts[6] = l.Row(192);
    }
    for (int i = 0; i < 7; ++i)
        if (alphabetLabels_[i])
            alphabetLabels_[i]->setText(texts[i]);
    if (alphabetDates_)
        alphabetDates_->setVisible(e.has_value());
    if (QLabel* warning = alphabetLabels_[5]) {
        // Expired paints red with white text, any other state but Normal paints yellow, and Normal
        // paints green. The fill shows only when there is an alphabet.
        const bool red = e && e->state == AlphabetExpiry::State::Expired;
        const bool yellow = e && !red && e->state != AlphabetExpiry::State::Normal;
        warning->setAutoFillBackground(e.has_value());
        QPalette p = warning->palette();
        p.setColor(QPalette::Window, red ? Qt::red : yellow ? Qt::yellow : Qt::green);
        p.setColor(QPalette::WindowText, red ? Qt::white : Qt::black);
        warning->setPalette(p);
    }
    // The protected print is offered only while the card's alphabet is complete, the same test
    // that Build makes.
    if (s_.protectedPrintAvailable)
        s_.protectedPrintAvailable(PersonalAlphabet::Load(s_.workspace.card.Listalfa).IsComplete());
}

// --- windows

void CardFinding::TrovapasExecute()
{
    ws_.StopClipboardCountdown();
    if (!s_.workspace.CardShown())
        return;
    TFrmRicerca window(s_, ws_.Tw2()->SelectedNode(), ws_.GridModel().rowCount() > 0, dialogParent_);
    window.onSearch = [this](const SearchOutcome& outcome) {
        DropPreviousSearch();
        ShowSearchOutcome(outcome);
    };
    // Opening the window keeps the search-result group; its search drops it first and looks
    // in the group the tree shows then.
    window.removeSearchGroup = [this] { DropPreviousSearch(); };
    window.selectedGroup = [this] { return ws_.Tw2()->SelectedNode(); };
    s_.workspace.ShowModal(&window);
}

void CardFinding::RiepilogExecute()
{
    ws_.StopClipboardCountdown();
    ws_.RemoveSearchGroup();
    if (!s_.workspace.CardShown())
        return;
    TFrmScheda window(s_, dialogParent_);
    s_.workspace.ShowModal(&window);
}

void CardFinding::CrealfaExecute()
{
    ws_.StopClipboardCountdown();
    ws_.RemoveSearchGroup();
    if (!s_.workspace.CardShown())
        return;
    TFrmAlfa window(s_, dialogParent_);
    s_.workspace.ShowModal(&window);
    // The panel is refreshed after the window closes, so it shows the card's alphabet as it is
    // then.
    ShowAlphabetExpiry();
}

// --- printing

void CardFinding::PrintCard(ReportRows::Mode mode)
{
    ws_.StopClipboardCountdown();
    ws_.RemoveSearchGroup();
    if (!s_.workspace.CardShown() || !s_.workspace.card.HasRecords())
        return;
    QList<int> all(s_.workspace.card.records.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    Print(all, mode);
}

void CardFinding::PrintGroup(ReportRows::Mode mode)
{
    ws_.StopClipboardCountdown();
    if (!s_.workspace.CardShown())
        return;
    // The search-result group is not removed here, so the records GridRecords reports for the grid
    // are printed as they stand.
    const QList<int> rows = ws_.GridRecords();
    if (!rows.isEmpty())
        Print(rows, mode);
}

void CardFinding::Print(const QList<int>& records, ReportRows::Mode mode)
{
    // The rows are local: their destructor wipes them too if a return comes first.
    ReportRows rows;
    const ReportRows::Outcome outcome = rows.Build(s_.workspace.card, s_.workspace.keys, records, mode);
    if (outcome == ReportRows::Outcome::NoAlphabet) {
        Warn(FixedTexts::Text(FixedTexts::Id::PrintNeedsAlphabet));
        return;
    }
    if (outcome == ReportRows::Outcome::KeyFailed) {
        Warn(FixedTexts::Text(FixedTexts::Id::SessionKeyUnreadable));
        return;
    }
    bool printed = false;
    if (preview) {
        // The preview shows the passwords: nothing locks the card behind it.
        const ShellServices::DialogHooks hooks(s_.workspace.shell);
        printed = preview(rows, ReportRows::Headers(s_.workspace.shell.language),
                          ReportRows::Title(s_.workspace.shell.language));
    }
    rows.Wipe(); // the clear texts go as soon as the preview closes
    // Only a print the preview reports as done, with Lab_print set, clears the spool and a text
    // clipboard.
    if (printed && s_.Lab_print)
        spool_.Clear(s_.clipboard);
}

/*
 * Builds and runs the search window: two scope radio buttons, eight field boxes, a bar that scores
 * how many fields are searched, the value field with its ignore-case box, and OK, Close and Help
 * buttons. Each programmatic show reads the saved choices from the configuration and sets the
 * boxes. Each programmatic hide saves them back and empties the value. OK gathers the boxes into a
 * SearchQuery, runs CardSearch over the workspace's card and keys, and hands the outcome to
 * onSearch before closing. Clicking a field box rescores the bar and empties the value; changing
 * the scope or ignore-case empties it too.
 */
#include "workspace/ui/tfrmricerca.h"

#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "card/cardmodel.h"
#include "common/ui/windowtitle.h"
#include "workspace/searchoptions.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/workspaceservices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Keeps a reference to services, so services has to outlive the dialog. selectedNode is the group
// a "this group" search uses until SbOkClick asks selectedGroup for a newer one.
TFrmRicerca::TFrmRicerca(FindingServices& services, int selectedNode, bool gridHasRows, QWidget* parent)
    : QDialog(parent), s_(services), node_(selectedNode), gridHasRows_(gridHasRows)
{
    setObjectName(QStringLiteral("TFrmRicerca"));
    // Builds the widgets and their captions once; the choices themselves are set only when the
    // window is shown.
    Build();
}

void TFrmRicerca::Build()
{
    auto* layout = new QVBoxLayout(this);
    // WindowTitle::Add puts the title row at the top of layout and hands back its two labels,
    // which ApplyFormTexts fills.
    const WindowTitle title = WindowTitle::Add(this, layout);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;
    auto* scope = new QHBoxLayout;
    // rb1 and rb2 share this dialog as parent, so Qt's auto-exclusive radio buttons make them a
    // single choice: checking one unchecks the other.
    rb1 = new QRadioButton(this);
    rb2 = new QRadioButton(this);
    scope->addWidget(rb1);
    scope->addWidget(rb2);
    scope->addStretch();
    layout->addLayout(scope);

    fields_ = new QGroupBox(this);
    fields_->setObjectName(QStringLiteral("GbFields"));
    auto* grid = new QGridLayout(fields_);
    cb1 = new QCheckBox(fields_);
    cb2 = new QCheckBox(fields_);
    cb3 = new QCheckBox(fields_);
    cb9 = new QCheckBox(fields_);
    cb4 = new QCheckBox(fields_);
    cb6 = new QCheckBox(fields_);
    cb8 = new QCheckBox(fields_);
    cb7 = new QCheckBox(fields_);
    // The eight boxes fill a two-column grid row by row. The box at position i goes to row i / 2,
    // column i % 2, so cb1 and cb2 share row 0 and cb8 and cb7 share row 3.
    int i = 0;
    for (QCheckBox* box : {cb1, cb2, cb3, cb9, cb4, cb6, cb8, cb7})
        grid->addWidget(box, i / 2, i % 2), ++i;
    layout->addWidget(fields_);

    // "Consultazioni": the groups and entries of the card, and how wide the search is.
    consultations_ = new QGroupBox(this);
    auto* counts = new QGridLayout(consultations_);
    labGroups_ = new QLabel(consultations_);
    labRecords_ = new QLabel(consultations_);
    Lab_rec = new QLabel(consultations_);
    Lab_pas = new QLabel(consultations_);
    Edsic = new QProgressBar(consultations_);
    // The range 0 to 70 matches ScoreSearchFields, which gives 10 for each of seven scored boxes.
    Edsic->setRange(0, 70);
    Edsic->setTextVisible(false);
    Edsic->setMaximumHeight(12);
    // Each count sits beside its caption: Lab_rec after the groups caption and Lab_pas after the
    // entries caption. Column 4 takes the spare width, and the bar spans all five columns in the
    // row beneath.
    counts->addWidget(labGroups_, 0, 0);
    counts->addWidget(Lab_rec, 0, 1);
    counts->addWidget(labRecords_, 0, 2);
    counts->addWidget(Lab_pas, 0, 3);
    counts->setColumnStretch(4, 1);
    counts->addWidget(Edsic, 1, 0, 1, 5);
    layout->addWidget(consultations_);

    labValue_ = new QLabel(this);
    layout->addWidget(labValue_);
    Edit1 = new QLineEdit(this);
    // The buddy lets the caption's mnemonic move the focus to the value field.
    labValue_->setBuddy(Edit1);
    cb5 = new QCheckBox(this);
    layout->addWidget(Edit1);
    layout->addWidget(cb5);

    auto* buttons = new QHBoxLayout;
    SbOk = new QPushButton(this);
    SbClose = new QPushButton(this);
    SbHelp = new QPushButton(this);
    SbOk->setDefault(true); // Enter in the search field searches
    buttons->addStretch();
    buttons->addWidget(SbOk);
    buttons->addWidget(SbClose);
    buttons->addWidget(SbHelp);
    layout->addLayout(buttons);

    // SbOkClick's result is dropped here; a search that ends the dialog closes it through
    // accept().
    connect(SbOk, &QPushButton::clicked, this, [this] { SbOkClick(); });
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    // Help is shown only when the shell provides the hook; context 48 is passed as it stands.
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (s_.workspace.shell.showHelp)
            s_.workspace.shell.showHelp(48);
    });
    // toggled fires on rb1 both when it gets the check and when rb2 takes it, so one connection
    // covers either change of scope.
    connect(rb1, &QRadioButton::toggled, this, [this] { ScopeChanged(); });
    // Switching ignore-case runs the same path, which empties the value field and refocuses it.
    connect(cb5, &QCheckBox::clicked, this, [this] { ScopeChanged(); });
    // Every field box, cb7 included, rescores the bar on a click, although the score itself leaves
    // cb7 out.
    for (QCheckBox* box : {cb1, cb2, cb3, cb4, cb6, cb7, cb8, cb9})
        connect(box, &QCheckBox::clicked, this, [this] {
            ScoreSearchFields();
            EmptyAndFocus();
        });
    ApplyFormTexts();
}

// Sets every caption from the shell's language table rows. Where two rows are joined, as in the
// title and cb7's caption, the second is lower-cased.
void TFrmRicerca::ApplyFormTexts()
{
    const LanguageTable& l = s_.workspace.shell.language;
    setWindowTitle(QString());   // the title row says it
    lab_titolo->setText(l.Row(601) + QLatin1Char(' ') + l.Row(204).toLower());
    lab_sottotitolo->setText(l.Row(602));
    fields_->setTitle(l.Row(605) + QStringLiteral("..."));
    consultations_->setTitle(l.Row(606));
    labGroups_->setText(l.Row(608) + QLatin1Char(':'));
    labRecords_->setText(l.Row(204) + QLatin1Char(':'));
    labValue_->setText(l.Row(609) + QLatin1Char(':'));
    rb1->setText(l.Row(603));
    rb2->setText(l.Row(604));
    cb7->setText(l.Row(205) + QLatin1Char(' ') + l.Row(204).toLower());
    cb1->setText(l.Row(592));
    cb2->setText(l.Row(597));
    cb3->setText(l.Row(309));
    cb9->setText(l.Row(591));
    cb4->setText(l.Row(204));
    cb6->setText(l.Row(607));
    cb8->setText(l.Row(593));
    cb5->setText(l.Row(610));
    SbOk->setText(QStringLiteral("&OK"));
    // An ampersand before a caption makes its next letter the button's keyboard mnemonic.
    SbClose->setText(QLatin1Char('&') + l.Row(275));
    SbHelp->setText(QLatin1Char('&') + l.Row(276));
}

// Only a show the program asks for refreshes the counts and reloads the choices, so a restored
// window keeps what the user had ticked and typed.
void TFrmRicerca::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    QDialog::showEvent(event);
    // The groups beyond the thirteen a new card comes with (its root counts as one).
    Lab_rec->setText(QString::number(std::max(0, s_.workspace.card.groups.Count() - 13)));
    Lab_pas->setText(QString::number(s_.workspace.card.records.size()));
    // The shell's onDialogShown runs only if it is set; Call does nothing for an empty hook.
    WorkspaceServices::Call(s_.workspace.shell.onDialogShown);
    // Reloading at each show replaces the boxes' states with the saved ones, which the last
    // programmatic hide wrote.
    ReadSearchOptions();
    Edit1->setFocus();
}

// A programmatic hide, whether by Close, Escape or accept(), saves the scope, ignore-case and
// field boxes to the configuration. It then clears the value, so the next show starts with an
// empty search.
void TFrmRicerca::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    WorkspaceServices::Call(s_.workspace.shell.onDialogClosed);
    SearchOptions o;
    o.scope = rb2->isChecked() ? SearchScope::WholeCard : SearchScope::ThisGroup;
    o.ignoreCase = cb5->isChecked();
    // Query() drops cb7 while it is disabled, so the saved group-name choice is taken from the
    // box's own checked state instead.
    o.fields = Query().fields;
    o.fields.groupName = cb7->isChecked();
    SearchOptions::Save(s_.workspace.shell.config, o);
    Edit1->clear();
    QDialog::hideEvent(event);
}

// Sets every box from the saved options, then picks the scope. "This group" is chosen only when it
// was saved and a group with entries is selected (gridHasRows_ and node_ >= 0). Otherwise the
// whole card is chosen, and rb1 is disabled when no such group exists.
void TFrmRicerca::ReadSearchOptions()
{
    const SearchOptions o = SearchOptions::Read(s_.workspace.shell.config);
    const std::pair<QCheckBox*, bool> boxes[] = {
        {cb1, o.fields.identifier}, {cb2, o.fields.site},       {cb3, o.fields.userName},
        {cb4, o.fields.password},   {cb6, o.fields.entryStamp}, {cb7, o.fields.groupName},
        {cb8, o.fields.expiryStamp}, {cb9, o.fields.substituteWord}, {cb5, o.ignoreCase}};
    for (const auto& [box, on] : boxes)
        box->setChecked(on);
    // An empty group cannot be searched: the whole card then.
    const bool group = o.scope == SearchScope::ThisGroup && gridHasRows_ && node_ >= 0;
    rb1->setEnabled(gridHasRows_ && node_ >= 0);
    rb1->setChecked(group);
    rb2->setChecked(!group);
    // toggled fires only on a change, so ScopeChanged is called here directly to apply cb7's state
    // and empty the value even when the scope stayed the same.
    ScopeChanged();
    // setChecked emits no clicked signal, so the bar is scored here by hand.
    ScoreSearchFields();
}

// A "this group" search cannot match group names: cb7 is unchecked and disabled while rb1 is
// checked. It is enabled again for the whole card but stays unchecked.
void TFrmRicerca::ScopeChanged()
{
    const bool group = rb1->isChecked();
    if (group)
        cb7->setChecked(false);
    cb7->setEnabled(!group);
    EmptyAndFocus();
}

// Scores 10 for each checked box among seven fields, leaving out cb7 and cb5, then colours the
// bar: 30 or less red, up to 60 yellow, above that green. With cb1, cb2, cb3 and cb4 checked the
// score is 40 and the bar is yellow; all seven give 70, the bar's maximum.
void TFrmRicerca::ScoreSearchFields()
{
    score_ = 0;
    for (QCheckBox* box : {cb1, cb2, cb3, cb4, cb6, cb8, cb9})
        score_ += box->isChecked() ? 10 : 0;
    Edsic->setValue(score_);
    const QColor colour = score_ <= 30 ? Qt::red : score_ <= 60 ? Qt::yellow : Qt::green;
    QPalette p = Edsic->palette();
    p.setColor(QPalette::Highlight, colour);
    Edsic->setPalette(p);
}

void TFrmRicerca::EmptyAndFocus()
{
    Edit1->clear();
    Edit1->setFocus();
}

// Reads the form as it stands. The SearchFields order here is cb1, cb2, cb3, cb4, cb6, cb8, cb7,
// cb9, not the grid's order. The group is node_, which SbOkClick may have updated, and it is set
// even for a whole-card search.
SearchQuery TFrmRicerca::Query() const
{
    SearchQuery q;
    q.text = Edit1->text();
    q.fields = SearchFields{cb1->isChecked(), cb2->isChecked(), cb3->isChecked(), cb4->isChecked(),
                            cb6->isChecked(), cb8->isChecked(), cb7->isChecked() && cb7->isEnabled(),
                            cb9->isChecked()};
    q.ignoreCase = cb5->isChecked();
    q.scope = rb2->isChecked() ? SearchScope::WholeCard : SearchScope::ThisGroup;
    q.group = node_;
    return q;
}

// Removes the earlier search-result group first, then refreshes node_, since that removal may move
// the tree's selection. An empty value or no hit shows a message, keeps the window open and
// returns false. A search that failed or found hits goes to onSearch and closes the window,
// returning true only when there are hits.
bool TFrmRicerca::SbOkClick()
{
    // The dialog's own removeSearchGroup hook is called here, and nothing happens when it is
    // unset.
    WorkspaceServices::Call(removeSearchGroup);
    if (selectedGroup)
        node_ = selectedGroup();
    if (Edit1->text().isEmpty()) {
        s_.workspace.shell.messages.MsgTypeValue();
        return false;
    }
    const SearchOutcome outcome = CardSearch::Run(s_.workspace.card, s_.workspace.keys, Query());
    if (outcome.hits.isEmpty() && !outcome.Failed()) {
        s_.workspace.shell.messages.MsgNoMatch();
        // The value is emptied for a new try while the window stays open.
        EmptyAndFocus();
        return false;
    }
    if (onSearch)
        onSearch(outcome);
    accept();
    return !outcome.hits.isEmpty();
}

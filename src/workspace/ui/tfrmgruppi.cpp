/*
 * The group dialog's form and behaviour: the constructor builds the name, upper-case, same-name,
 * icon and counter rows and wires their signals. The caller calls SetMode before showing;
 * showEvent then sets captions, loads the upper-case option, fills the icon list and picks the
 * starting icon, and hideEvent saves the option and empties the name. Every edit of the name runs
 * Edit1Change, which capitalises it when asked and shows any group already bearing that name. OK
 * passes mode, selected node, cleaned name and icon to GroupDialogLogic::Apply, keeps the returned
 * node and marks the session modified.
 */
#include "workspace/ui/tfrmgruppi.h"

#include "app/configfile.h"
#include "foundation/fixedtexts.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "card/cardmodel.h"
#include "common/ui/controlcharfilter.h"
#include "common/ui/iconcache.h"
#include "workspace/ui/workspaceservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmGruppi::TFrmGruppi(WorkspaceServices& services, IconCache& icons, QWidget* parent)
    : QDialog(parent), s_(services), icons_(icons)
{
    setObjectName(QStringLiteral("FrmGruppi"));
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    Lab_titolo = new QLabel(this);
    Lab_sottotitolo = new QLabel(this);
    QFont bold = Lab_titolo->font();
    bold.setBold(true);
    Lab_titolo->setFont(bold);
    layout->addWidget(Lab_titolo);
    layout->addWidget(Lab_sottotitolo);

    auto* form = new QFormLayout;
    // The form's captions: action, name, the group whose icon is shown, the icon choice, and
    // the card's icon counters.
    lab_azione = new QLabel(this);
    lab_nom = new QLabel(this);
    Labgrupico = new QLabel(this);
    lab_sel = new QLabel(this);
    lab_sche = new QLabel(this);
    Lab_azio = new QLabel(this);
    form->addRow(lab_azione, Lab_azio);
    Edit1 = new QLineEdit(this);
    ControlCharFilter::Install(Edit1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Lab_chr = new QLabel(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Edit1, 1);
    nameRow->addWidget(Lab_chr);
    lab_nom->setBuddy(Edit1);
    form->addRow(lab_nom, nameRow);
    Cb_upcase = new QCheckBox(this);
    Cb_upcase->setObjectName(QStringLiteral("Cb_upcase"));
    form->addRow(QString(), Cb_upcase);
    Imgrupico = new QLabel(this);
    Lab_grupico = new QLabel(this);
    auto* sameRow = new QHBoxLayout;
    sameRow->addWidget(Imgrupico);
    sameRow->addWidget(Lab_grupico, 1);
    form->addRow(Labgrupico, sameRow);
    List_icone = new QComboBox(this);
    List_icone->setObjectName(QStringLiteral("List_icone"));
    List_icone->setMaxVisibleItems(16);
    Imgico = new QLabel(this);
    Lab_numico = new QLabel(this);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(List_icone, 1);
    iconRow->addWidget(Imgico);
    iconRow->addWidget(Lab_numico);
    lab_sel->setBuddy(List_icone);
    form->addRow(lab_sel, iconRow);
    Lab_occup = new QLabel(this);
    Lab_resto = new QLabel(this);
    // The icon counters, each with its name: all icons, built in, in use, free.
    auto* counts = new QHBoxLayout;
    // The first two values are fixed texts; Lab_occup and Lab_resto are filled by FillGroupIcons
    // on each show.
    const std::pair<FixedTexts::Id, QLabel*> counters[] = {
        {FixedTexts::Id::GroupIconsAll, new QLabel(QStringLiteral("97"), this)},
        {FixedTexts::Id::GroupIconsBuiltIn, new QLabel(QStringLiteral("14"), this)},
        {FixedTexts::Id::GroupIconsUsed, Lab_occup},
        {FixedTexts::Id::GroupIconsFree, Lab_resto}};
    // Each pair adds its caption, its value and 8 pixels of space; the stretch after the loop
    // keeps the counters packed to the left.
    for (const auto& [name, value] : counters) {
        auto* caption = new QLabel(FixedTexts::Text(name) + QLatin1Char(':'), this);
        caption->setBuddy(value);
        counts->addWidget(caption);
        counts->addWidget(value);
        counts->addSpacing(8);
    }
    counts->addStretch();
    form->addRow(lab_sche, counts);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    SbHelp = new QPushButton(this);
    SbOk = new QPushButton(QStringLiteral("&Ok"), this);
    SbClose = new QPushButton(this);
    // Auto-default is off on every button so that a focused Help or Close does not take Enter;
    // SbOk alone is the default.
    for (QPushButton* b : {SbHelp, SbOk, SbClose})
        b->setAutoDefault(false);
    SbOk->setDefault(true); // Enter in the name presses Ok
    SbOk->setObjectName(QStringLiteral("SbOk"));
    SbClose->setObjectName(QStringLiteral("SbClose"));
    buttons->addWidget(SbHelp);
    buttons->addStretch();
    buttons->addWidget(SbOk);
    buttons->addWidget(SbClose);
    layout->addLayout(buttons);

    // Lets eventFilter see Escape in the name before the dialog does.
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Ticking the box sends the caret back to the end of the name, with no selection, and
    // reapplies the rule at once, so an existing name is capitalised without waiting for the next
    // keystroke.
    connect(Cb_upcase, &QCheckBox::clicked, this, [this] {
        Edit1->setFocus();
        Edit1->end(false);
        Edit1Change();
    });
    // activated is emitted only on a user choice, not on the setCurrentIndex inside ChooseIcon, so
    // the two never call each other in a loop.
    connect(List_icone, &QComboBox::activated, this, [this](int i) { ChooseIcon(i); });
    connect(SbOk, &QPushButton::clicked, this, [this] { SbOkClick(); });
    // Close rejects; the hide that follows still saves the option in hideEvent.
    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (s_.shell.showHelp)
            s_.shell.showHelp(49);
    });
}

// result_ goes back to -1, so ResultNode reports nothing until the next OK. Outside Modify the
// name is left untouched; the last non-spontaneous hide has already emptied it.
void TFrmGruppi::SetMode(GroupDialogLogic::Mode mode, int selectedNode)
{
    mode_ = mode;
    selected_ = selectedNode;
    result_ = -1;
    if (mode == GroupDialogLogic::Mode::Modify && s_.card.groups.IsValidNode(selectedNode))
        Edit1->setText(s_.card.groups.nodes.at(selectedNode).text);
}

void TFrmGruppi::ApplyGroupDialogCaptions()
{
    const LanguageTable& l = s_.shell.language;
    setWindowTitle(QString());
    Lab_titolo->setText(l.Row(439));
    Lab_sottotitolo->setText(l.Row(440));
    Cb_upcase->setText(l.Row(449));
    const QString colon = QStringLiteral(":");
    lab_azione->setText(l.Row(450) + colon);
    lab_nom->setText(l.Row(446) + colon);
    lab_sche->setText(l.Row(447) + colon);
    Labgrupico->setText(l.Row(442) + QStringLiteral(" + ") + l.Row(448) + colon);
    lab_sel->setText(l.Row(445) + QLatin1Char(' ') + l.Row(448) + colon);
    SbClose->setText(QStringLiteral("&") + l.Row(275));
    SbHelp->setText(QStringLiteral("&") + l.Row(276));
    SbClose->setToolTip(l.Row(275));
    SbHelp->setToolTip(l.Row(276));
    List_icone->setToolTip(l.Row(445) + QLatin1Char(' ') + l.Row(448) + QLatin1Char(':'));
}

// The option counts as ticked when its key is missing.
void TFrmGruppi::LoadGroupDialogOption()
{
    s_.shell.config.LoadListConf();
    Cb_upcase->setChecked(s_.shell.config.Reader().ReadBool(QString::fromLatin1(ConfigFile::kSection),
                                                      QStringLiteral("NorvGroupFirstUpperCase"), true));
}

// Written as a whole line at index kFirstUpperLine, under the same key LoadGroupDialogOption
// reads.
void TFrmGruppi::SaveGroupDialogOption()
{
    s_.shell.config.PutIniLine(kFirstUpperLine, QStringLiteral("NorvGroupFirstUpperCase = ")
                                              + (Cb_upcase->isChecked() ? QStringLiteral("True") : QStringLiteral("False")));
}

// Rows are added in list order; ChooseIcon later treats an icon number as a row index of this
// combo box.
void TFrmGruppi::FillGroupIcons()
{
    const GroupIconList list = GroupDialogLogic::FillGroupIcons(s_.card.groups, s_.shell.language);
    List_icone->clear();
    for (const GroupIconItem& item : list.items)
        List_icone->addItem(icons_.Icon(item.index), item.text);
    Lab_occup->setText(QString::number(list.occupied));
    Lab_resto->setText(QString::number(list.free));
    Lab_numico->clear();
}

void TFrmGruppi::ChooseIcon(int icon)
{
    icon_ = icon;
    Lab_numico->setText(QString::number(icon));
    Imgico->setPixmap(icons_.Icon(icon).pixmap(16, 16));
    if (List_icone->currentIndex() != icon)
        List_icone->setCurrentIndex(icon);
}

void TFrmGruppi::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // The icon list is filled before ChooseIcon runs, as ChooseIcon selects a row of that list.
    ApplyGroupDialogCaptions();
    WorkspaceServices::Call(s_.shell.onDialogShown);
    LoadGroupDialogOption();
    FillGroupIcons();
    Lab_azio->setText(GroupDialogLogic::ActionText(mode_, s_.shell.language));
    if (mode_ == GroupDialogLogic::Mode::Modify) {
        // The text SetMode put in the name, kept as the name before editing.
        oldName_ = Edit1->text();
        // The clamp keeps a stored image outside the list usable: -1 becomes 0, and anything at or
        // past kIconCount becomes kIconCount - 1.
        ChooseIcon(std::clamp(s_.card.groups.ImageOf(selected_), 0, GroupDialogLogic::kIconCount - 1));
    } else {
        oldName_.clear();
        ChooseIcon(GroupDialogLogic::kDefaultIcon);
    }
    // ChooseIcon wrote the number; clearing it means a number shows only after the user picks an
    // icon.
    Lab_numico->clear();
    // Applies capitalisation and the same-name display to a preloaded name, which setText in
    // SetMode may have done before the box was loaded.
    Edit1Change();
    Edit1->setFocus();
    QDialog::showEvent(event);
}

void TFrmGruppi::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // Runs on OK and Close alike; emptying the name makes the next new-group opening start blank.
    SaveGroupDialogOption();
    WorkspaceServices::Call(s_.shell.onDialogClosed);
    Edit1->clear();
    QDialog::hideEvent(event);
}

bool TFrmGruppi::eventFilter(QObject* watched, QEvent* event)
{
    // Escape empties the name; on an empty name it goes on to the dialog, which closes (as in
    // the password fields).
    if (watched == Edit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !Edit1->text().isEmpty()) {
        Edit1->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmGruppi::Edit1Change()
{
    // setText below emits textChanged, which calls back here; the flag makes that nested call
    // return at once.
    if (changing_)
        return;
    changing_ = true;
    if (Cb_upcase->isChecked()) {
        const QString capital = GroupDialogLogic::FirstCapital(Edit1->text());
        if (capital != Edit1->text()) {
            // setText moves the caret to the end; restoring it lets the user keep typing mid-word,
            // e.g. a caret at 2 in "anna" stays at 2 in "Anna".
            const int caret = Edit1->cursorPosition();
            Edit1->setText(capital);
            Edit1->setCursorPosition(caret);
        }
    }
    Lab_grupico->clear();
    Imgrupico->clear();
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        Lab_chr->clear();
    } else {
        // An index of zero or more names a group already called this, shown with its name and icon
        // beside the field.
        const int same = GroupDialogLogic::SameNameNode(s_.card.groups, name);
        if (same >= 0) {
            Lab_grupico->setText(s_.card.groups.nodes.at(same).text);
            Imgrupico->setPixmap(icons_.Icon(s_.card.groups.ImageOf(same)).pixmap(16, 16));
        }
        // The character count, e.g. 4 for "Home".
        Lab_chr->setText(QString::number(name.size()));
    }
    changing_ = false;
}

void TFrmGruppi::SbOkClick()
{
    const QString name = GroupDialogLogic::CleanName(Edit1->text());
    // A name that cleans to nothing is refused with a message and the dialog stays open.
    if (name.isEmpty()) {
        s_.shell.messages.MsgTypeValue();
        Edit1->setFocus();
        return;
    }
    const int node = GroupDialogLogic::Apply(mode_, selected_, name, icon_, s_.card);
    // A negative node means Apply refused the change; the dialog stays open and ResultNode stays
    // -1.
    if (node < 0)
        return;
    result_ = node;
    s_.session.MarkModified();
    // Accepting hides the dialog, so hideEvent saves the option and notifies the shell.
    accept();
}

/*
 * Builds pages 1, 2, 3, 5, 6 and 7 of the options window, each a column of group boxes, check
 * boxes and fields created in its constructor. Each page answers the OptionsPage calls:
 * ApplyCaptions fills captions from language table rows, Load copies the read OptionsSettings into
 * the widgets and, where one widget depends on another, sets which are enabled, and Store copies
 * the widgets back into the settings. Signals inside a page keep dependent widgets enabled and
 * totals current between Load and Store. Small helpers at the top build digit-only fields, buttons
 * that do not become the default, and page 7's four-entry level lists.
 */
#include "app/ui/options/settingspages.h"

#include "app/antibruteforcestring.h"
#include "app/languagetable.h"
#include "app/optionssettings.h"
#include "app/shellservices.h"
#include "app/ui/options/optionsservices.h"
#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Suffixes added to captions: an ellipsis for group titles and lead-ins, a colon for field labels.
const QString kDots = QStringLiteral("...");
const QString kColon = QStringLiteral(":");

// A field that takes only digits, at most maxDigits of them (0: no limit).
QLineEdit* DigitField(QWidget* parent, const char* name, int maxDigits)
{
    auto* edit = Named(new QLineEdit(parent), name);
    // With maxDigits 2 the pattern is [0-9]{0,2}, so "", "7" and "42" are accepted while "123" and
    // "4a" are not. An empty field is valid input, so text read back from these fields can be
    // empty.
    const QString pattern = maxDigits > 0 ? QStringLiteral("[0-9]{0,%1}").arg(maxDigits) : QStringLiteral("[0-9]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    if (maxDigits > 0)
        edit->setMaxLength(maxDigits);
    edit->setMaximumWidth(90);
    return edit;
}

// Adds the widget to the layout and hands back the same typed pointer, so a member can be created,
// placed and stored in one statement.
template <class W>
W* Add(QLayout* layout, W* widget)
{
    layout->addWidget(widget);
    return widget;
}

QPushButton* SmallButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = Named(new QPushButton(text, parent), name);
    // With autoDefault off the button does not become the dialog's default when it has focus, so
    // Enter does not press it.
    b->setAutoDefault(false);
    return b;
}

QComboBox* LevelList(QWidget* parent, const char* name)
{
    auto* combo = Named(new QComboBox(parent), name);
    // Four empty entries: CaptionLevels names them later. setItemText keeps the current index, so
    // a caption change after Load does not move the chosen level.
    combo->addItems({QString(), QString(), QString(), QString()});
    return combo;
}

void CaptionLevels(QComboBox* combo, const LanguageTable& t)
{
    // Language rows 295 to 298 name entries 0 to 3. The entry's index is the value Load and Store
    // exchange with the settings.
    for (int i = 0; i < 4; ++i)
        combo->setItemText(i, t.Row(295 + i));
}

} // namespace

// ---- page 1 ----

SecurityPage::SecurityPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet1", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb1 = Add(column, Named(new QGroupBox(this), "Gb1"));
    auto* inner = new QVBoxLayout(Gb1);
    auto* minutes = new QHBoxLayout;
    Lab_dopo = Add(minutes, Named(new QLabel(Gb1), "Lab_dopo"));
    Edit1 = Add(minutes, DigitField(Gb1, "Edit1", 2));
    minutes->addStretch(1);
    inner->addLayout(minutes);
    // The group makes the four radio buttons exclusive among themselves.
    auto* group = new QButtonGroup(this);
    // Each pair holds a member's address and its object name, so the loop fills Rb1, rb2, rb6 and
    // rb3 in place.
    for (auto [button, name] : {std::pair{&Rb1, "Rb1"}, std::pair{&rb2, "rb2"}, std::pair{&rb6, "rb6"}, std::pair{&rb3, "rb3"}}) {
        *button = Add(inner, Named(new QRadioButton(Gb1), name));
        group->addButton(*button);
    }
    cb3 = Add(column, Named(new QCheckBox(this), "cb3"));
    cb9 = Add(column, Named(new QCheckBox(this), "cb9"));
    column->addStretch(1);
}

void SecurityPage::ApplyCaptions(const LanguageTable& t)
{
    Gb1->setTitle(t.Row(457) + kDots);
    Lab_dopo->setText(t.Row(463) + kColon);
    Rb1->setText(t.Row(458) + kDots);
    rb2->setText(t.Row(459));
    rb6->setText(t.Row(460) + kDots);
    rb3->setText(t.Row(462));
    cb3->setText(t.Row(461));
    cb9->setText(t.Row(464));
}

void SecurityPage::Load(const OptionsSettings& s)
{
    Edit1->setText(s.inactivityMinutes);
    using A = OptionsSettings::InactivityAction;
    // A button is checked only when its action matches the stored one; with A::None no button is
    // touched here.
    for (auto [button, action] : {std::pair{Rb1, A::LockCard}, std::pair{rb2, A::CloseCard}, std::pair{rb6, A::Minimize},
                                  std::pair{rb3, A::CloseProgram}})
        if (s.inactivityAction == action)
            button->setChecked(true);
    cb3->setChecked(s.lockIconProgram);
    cb9->setChecked(s.lockOnDesktopSwitch);
}

void SecurityPage::Store(OptionsSettings& s) const
{
    using A = OptionsSettings::InactivityAction;
    s.inactivityMinutes = Edit1->text();
    // The first checked button in this order wins. With none checked, for example after a Load
    // that matched nothing, the action stored is A::None.
    s.inactivityAction = Rb1->isChecked()   ? A::LockCard
                         : rb2->isChecked() ? A::CloseCard
                         : rb6->isChecked() ? A::Minimize
                         : rb3->isChecked() ? A::CloseProgram
                                            : A::None;
    s.lockIconProgram = cb3->isChecked();
    s.lockOnDesktopSwitch = cb9->isChecked();
}

void SecurityPage::PageShown()
{
    // The minutes field takes focus so the value can be typed at once when the page opens.
    Edit1->setFocus();
}

// ---- page 2 ----

EncryptionPage::EncryptionPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet2", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb8 = Add(column, Named(new QGroupBox(this), "Gb8"));
    auto* abfa = new QVBoxLayout(Gb8);
    auto* stringRow = new QHBoxLayout;
    Lab_string = Add(stringRow, Named(new QLabel(Gb8), "Lab_string"));
    // The string can be selected and copied, but not edited; only Sbanti replaces it.
    Lab_string->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stringRow->addStretch(1);
    Sbanti = Add(stringRow, SmallButton(Gb8, "Sbanti", QStringLiteral("ABFA")));
    abfa->addLayout(stringRow);
    Pb2 = Add(abfa, Named(new QProgressBar(Gb8), "Pb2"));
    // The range only sets the scale for SbantiClick, which fills the bar to 50000 in one step;
    // PageShown empties it again.
    Pb2->setRange(0, 50000);
    Pb2->setTextVisible(false);
    Cb17 = Add(abfa, Named(new QCheckBox(Gb8), "Cb17"));
    Cb18 = Add(abfa, Named(new QCheckBox(Gb8), "Cb18"));
    Gb9 = Add(column, Named(new QGroupBox(this), "Gb9"));
    auto* files = new QVBoxLayout(Gb9);
    Cb19 = Add(files, Named(new QCheckBox(Gb9), "Cb19"));
    cb20 = Add(files, Named(new QCheckBox(Gb9), "cb20"));
    Cb21 = Add(files, Named(new QCheckBox(Gb9), "Cb21"));
    column->addStretch(1);
    connect(Sbanti, &QPushButton::clicked, this, &EncryptionPage::SbantiClick);
    // Cb21 can be changed only while cb20 is checked, and follows each toggle of cb20.
    connect(cb20, &QCheckBox::toggled, Cb21, &QWidget::setEnabled);
}

void EncryptionPage::ApplyCaptions(const LanguageTable& t)
{
    Gb8->setTitle(t.Row(466) + QStringLiteral("Brute Force Attack..."));
    // The two switches only light the safety indicator of the password dialogs: their captions say so.
    Cb17->setText(FixedTexts::Text(FixedTexts::Id::OptionsAbfaCardIndicator));
    Cb18->setText(FixedTexts::Text(FixedTexts::Id::OptionsAbfaKeyFileIndicator));
    Gb9->setTitle(t.Row(469));
    Cb19->setText(t.Row(470));
    cb20->setText(t.Row(471));
    Cb21->setText(t.Row(472));
}

void EncryptionPage::Load(const OptionsSettings& s)
{
    Lab_string->setText(s.antiBruteForceString);
    Cb17->setChecked(s.antiBruteForceCard);
    Cb18->setChecked(s.antiBruteForceKeyFile);
    Cb19->setChecked(s.displayLockAlgorithm);
    cb20->setChecked(s.temporaryPasswordList);
    Cb21->setChecked(s.temporaryPasswordListDelete);
    // toggled fires only on a real change. If cb20 already had the loaded state, the connection
    // would not run, so the enabled state is set here directly.
    Cb21->setEnabled(s.temporaryPasswordList);
}

void EncryptionPage::Store(OptionsSettings& s) const
{
    s.antiBruteForceString = Lab_string->text();
    s.antiBruteForceCard = Cb17->isChecked();
    s.antiBruteForceKeyFile = Cb18->isChecked();
    s.displayLockAlgorithm = Cb19->isChecked();
    s.temporaryPasswordList = cb20->isChecked();
    // A disabled Cb21 is stored as false even if it is still checked, so deletion is kept only
    // together with the temporary list.
    s.temporaryPasswordListDelete = Cb21->isChecked() && Cb21->isEnabled();
}

void EncryptionPage::PageShown()
{
    // Each visit to the page starts with an empty bar, so the full bar shows only after a new
    // string in this visit.
    Pb2->setValue(0);
}

void EncryptionPage::SbantiClick()
{
    // The long count of the progress bar is one visible step.
    Pb2->setValue(Pb2->maximum());
    // The shell's random source is used when one is set, for example a test's fake; otherwise the
    // system source is used.
    RandomSource& random = s_.shell.random ? *s_.shell.random : RandomSource::System();
    // The new string appears in the label at once, but it reaches the settings only when Store
    // copies the label text.
    Lab_string->setText(AntiBruteForceString::Make(random));
}

// ---- page 3 ----

KeyRoundsPage::KeyRoundsPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet3", parent)
{
    auto* column = new QVBoxLayout(this);
    gb_pas = Add(column, Named(new QGroupBox(this), "gb_pas"));
    auto* grid = new QGridLayout(gb_pas);
    lab_ciclab = Named(new QLabel(gb_pas), "lab_ciclab");
    SpinEdit1 = Named(new QSpinBox(gb_pas), "SpinEdit1");
    // QSpinBox clamps setValue to this range, so a stored base of 1000 loads as 3000, and the
    // per-password value likewise loads as at least 200.
    SpinEdit1->setRange(3000, 500000);
    Sbase = SmallButton(gb_pas, "Sbase", QStringLiteral("↺"));
    lab_ciclpas = Named(new QLabel(gb_pas), "lab_ciclpas");
    SpinEdit2 = Named(new QSpinBox(gb_pas), "SpinEdit2");
    SpinEdit2->setRange(200, 5000);
    Sbase1 = SmallButton(gb_pas, "Sbase1", QStringLiteral("↺"));
    lab_stan = Named(new QLabel(gb_pas), "lab_stan");
    lab_sele = Named(new QLabel(gb_pas), "lab_sele");
    Cbstand = Named(new QComboBox(gb_pas), "Cbstand");
    // Entries 1 to 50 sit at indexes 0 to 49, so the activated handler shows index + 1; index 19
    // gives 20.
    for (int i = 1; i <= 50; ++i)
        Cbstand->addItem(QString::number(i));
    Sbase2 = SmallButton(gb_pas, "Sbase2", QStringLiteral("↺"));
    labels.spin1 = Named(new QLabel(gb_pas), "Lab_spin1");
    labels.spin2 = Named(new QLabel(gb_pas), "Lab_spin2");
    labels.stand = Named(new QLabel(gb_pas), "Lab_stand");
    labels.round = Named(new QLabel(gb_pas), "Lab_tot");
    labels.formula = Named(new QLabel(gb_pas), "Label13");
    lab_numpas = Named(new QLabel(gb_pas), "lab_numpas");
    lab_cicltot = Named(new QLabel(gb_pas), "lab_cicltot");
    grid->addWidget(lab_ciclab, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(Sbase, 0, 2);
    grid->addWidget(lab_ciclpas, 1, 0);
    grid->addWidget(SpinEdit2, 1, 1);
    grid->addWidget(Sbase1, 1, 2);
    grid->addWidget(lab_stan, 2, 0);
    grid->addWidget(labels.stand, 2, 1);
    grid->addWidget(lab_sele, 3, 0);
    grid->addWidget(Cbstand, 3, 1);
    grid->addWidget(Sbase2, 3, 2);
    grid->addWidget(lab_numpas, 4, 0);
    grid->addWidget(labels.spin2, 4, 1);
    grid->addWidget(lab_cicltot, 5, 0);
    grid->addWidget(labels.round, 5, 1);
    grid->addWidget(labels.formula, 6, 0, 1, 3);
    // spin1 is not placed in the grid. Without hide it would still be drawn as an unplaced child
    // in the group box's corner.
    labels.spin1->hide();
    Sbdef = Add(column, SmallButton(this, "Sbdef", QStringLiteral("3000 + (200 x 20)")));
    column->addStretch(1);

    // Either spin box changing recomputes the totals from all three inputs.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &KeyRoundsPage::ShowRounds);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &KeyRoundsPage::ShowRounds);
    // activated fires only on the user's choice, not on setCurrentIndex, so clearing the combo in
    // Load or PageShown leaves the label's count alone.
    connect(Cbstand, &QComboBox::activated, this, [this](int index) {
        labels.stand->setText(QString::number(index + 1));
        ShowRounds();
    });
    connect(Sbase, &QPushButton::clicked, this, [this] { SpinEdit1->setValue(3000); });
    connect(Sbase1, &QPushButton::clicked, this, [this] { SpinEdit2->setValue(200); });
    // setText on the label emits no signal, hence the explicit ShowRounds. Clearing the combo
    // keeps it from showing a number other than the restored 20.
    connect(Sbase2, &QPushButton::clicked, this, [this] {
        labels.stand->setText(QStringLiteral("20"));
        Cbstand->setCurrentIndex(-1);
        ShowRounds();
    });
    // setValue signals only a changed value. When the spin boxes already hold 3000 and 200, only
    // the explicit ShowRounds makes the totals show the restored 20.
    connect(Sbdef, &QPushButton::clicked, this, [this] {
        labels.stand->setText(QStringLiteral("20"));
        SpinEdit1->setValue(3000);
        SpinEdit2->setValue(200);
        ShowRounds();
    });
}

void KeyRoundsPage::ApplyCaptions(const LanguageTable& t)
{
    gb_pas->setTitle(t.Row(475) + kDots);
    lab_stan->setText(t.Row(477) + kColon);
    lab_numpas->setText(t.Row(476) + kColon);
    lab_sele->setText(t.Row(445) + kColon);
    lab_ciclab->setText(t.Row(478) + kColon);
    lab_ciclpas->setText(t.Row(479) + kColon);
    lab_cicltot->setText(t.Row(480) + kColon);
    for (QPushButton* b : {Sbase, Sbase1, Sbase2})
        b->setToolTip(t.Row(482));
    Sbdef->setToolTip(t.Row(483));
}

int KeyRoundsPage::Standard() const
{
    // The label, not Cbstand, carries the standard count through Load, choice and Store. Text with
    // no number gives the 20 passed here.
    return OptionsSettings::FieldValue(labels.stand->text(), 20);
}

void KeyRoundsPage::ShowRounds()
{
    // Passes base rounds, rounds per password and the standard count, in that order, with the
    // whole label set.
    CardDialogParts::ShowKeyRounds(labels, {SpinEdit1->value(), SpinEdit2->value(), Standard()});
}

void KeyRoundsPage::Load(const OptionsSettings& s)
{
    // The label is set before the spin boxes because their valueChanged handlers call ShowRounds,
    // which reads Standard() from this label.
    labels.stand->setText(QString::number(s.standardPasswords));
    SpinEdit1->setValue(s.baseRounds);
    SpinEdit2->setValue(s.roundsPerPassword);
    Cbstand->setCurrentIndex(-1);
    // The spin boxes signal only if their values changed, so this call makes sure the totals match
    // the loaded settings.
    ShowRounds();
}

void KeyRoundsPage::Store(OptionsSettings& s) const
{
    s.baseRounds = SpinEdit1->value();
    s.roundsPerPassword = SpinEdit2->value();
    // The count comes from the label, so a combo that has been cleared does not lose the chosen or
    // loaded value.
    s.standardPasswords = Standard();
}

void KeyRoundsPage::PageShown()
{
    // The combo shows no entry on each visit; the label keeps showing the count in force.
    Cbstand->setCurrentIndex(-1);
}

// ---- page 5 ----

ReencryptionPage::ReencryptionPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet5", parent)
{
    auto* column = new QVBoxLayout(this);
    gb_even = Add(column, Named(new QGroupBox(this), "gb_even"));
    auto* inner = new QVBoxLayout(gb_even);
    Cb_ev1 = Add(inner, Named(new QCheckBox(gb_even), "Cb_ev1"));
    auto* mouse = new QHBoxLayout;
    Rb_even1 = Add(mouse, Named(new QRadioButton(gb_even), "Rb_even1"));
    Rb_even2 = Add(mouse, Named(new QRadioButton(gb_even), "Rb_even2"));
    mouse->addStretch(1);
    inner->addLayout(mouse);
    Cb_ev2 = Add(inner, Named(new QCheckBox(gb_even), "Cb_ev2"));
    auto* clock = new QHBoxLayout;
    lab_ora = Add(clock, Named(new QLabel(gb_even), "lab_ora"));
    Edit6 = Add(clock, DigitField(gb_even, "Edit6", 2));
    lab_ora1 = Add(clock, Named(new QLabel(gb_even), "lab_ora1"));
    clock->addStretch(1);
    inner->addLayout(clock);
    lab_altre = Add(inner, Named(new QLabel(gb_even), "lab_altre"));
    // Each pair holds a member's address and its name, as on page 1; the five boxes are stacked in
    // this order.
    for (auto [box, name] : {std::pair{&Cb_ev3, "Cb_ev3"}, std::pair{&Cb_ev4, "Cb_ev4"}, std::pair{&Cb_ev5, "Cb_ev5"},
                             std::pair{&Cb_ev6, "Cb_ev6"}, std::pair{&Cb_ev7, "Cb_ev7"}})
        *box = Add(inner, Named(new QCheckBox(gb_even), name));
    column->addStretch(1);
    // Either box toggling runs Enable, which resets the enabled state of all three dependents.
    connect(Cb_ev1, &QCheckBox::toggled, this, &ReencryptionPage::Enable);
    connect(Cb_ev2, &QCheckBox::toggled, this, &ReencryptionPage::Enable);
}

void ReencryptionPage::ApplyCaptions(const LanguageTable& t)
{
    gb_even->setTitle(t.Row(488) + kDots);
    Cb_ev1->setText(t.Row(489) + kDots);
    Rb_even1->setText(t.Row(490));
    Rb_even2->setText(t.Row(491));
    Cb_ev2->setText(t.Row(492) + kDots);
    lab_ora->setText(t.Row(493) + kColon);
    // Row 499 is lower-cased because it follows the minutes field on the same line.
    lab_ora1->setText(t.Row(499).toLower());
    lab_altre->setText(t.Row(494) + kDots);
    Cb_ev3->setText(t.Row(495));
    Cb_ev4->setText(t.Row(496));
    Cb_ev5->setText(t.Row(497));
    Cb_ev6->setText(t.Row(207));
    Cb_ev7->setText(t.Row(498));
}

void ReencryptionPage::Enable()
{
    Rb_even1->setEnabled(Cb_ev1->isChecked());
    Rb_even2->setEnabled(Cb_ev1->isChecked());
    Edit6->setEnabled(Cb_ev2->isChecked());
}

void ReencryptionPage::Load(const OptionsSettings& s)
{
    Cb_ev1->setChecked(s.reencryptOnMouse);
    (s.reencryptLeftMouse ? Rb_even1 : Rb_even2)->setChecked(true);
    Cb_ev2->setChecked(s.reencryptOnClock);
    Edit6->setText(s.reencryptClockMinutes);
    Cb_ev3->setChecked(s.reencryptOpenWindow);
    Cb_ev4->setChecked(s.reencryptCloseWindow);
    Cb_ev5->setChecked(s.reencryptDecodedPassword);
    Cb_ev6->setChecked(s.reencryptClipboard);
    Cb_ev7->setChecked(s.reencryptMemory);
    // setChecked signals only on a change, so the enabled states are set once here for the loaded
    // values.
    Enable();
}

void ReencryptionPage::Store(OptionsSettings& s) const
{
    s.reencryptOnMouse = Cb_ev1->isChecked();
    // The mouse button choice is stored even while Cb_ev1 is off, so it survives turning mouse
    // re-encryption off and on again.
    s.reencryptLeftMouse = Rb_even1->isChecked();
    s.reencryptOnClock = Cb_ev2->isChecked();
    // The text is stored as typed, and can be empty.
    s.reencryptClockMinutes = Edit6->text();
    s.reencryptOpenWindow = Cb_ev3->isChecked();
    s.reencryptCloseWindow = Cb_ev4->isChecked();
    s.reencryptDecodedPassword = Cb_ev5->isChecked();
    s.reencryptClipboard = Cb_ev6->isChecked();
    s.reencryptMemory = Cb_ev7->isChecked();
}

// ---- page 6 ----

MemoryPage::MemoryPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet6", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb2 = Add(column, Named(new QGroupBox(this), "Gb2"));
    auto* clip = new QVBoxLayout(Gb2);
    // rb4 and rb5 share Gb2 as parent, so they are auto-exclusive even though rb5 sits in its own
    // row layout.
    rb4 = Add(clip, Named(new QRadioButton(Gb2), "rb4"));
    auto* timed = new QHBoxLayout;
    rb5 = Add(timed, Named(new QRadioButton(Gb2), "rb5"));
    Edit2 = Add(timed, DigitField(Gb2, "Edit2", 2));
    lab_sper = Add(timed, Named(new QLabel(Gb2), "lab_sper"));
    timed->addStretch(1);
    clip->addLayout(timed);
    cb1 = Add(clip, Named(new QCheckBox(Gb2), "cb1"));
    Gb3 = Add(column, Named(new QGroupBox(this), "Gb3"));
    auto* memory = new QVBoxLayout(Gb3);
    // Fills the five memory boxes through their addresses, as on page 1.
    for (auto [box, name] : {std::pair{&cb7, "cb7"}, std::pair{&Cb2, "Cb2"}, std::pair{&Cbtempore, "Cbtempore"},
                             std::pair{&Cbcancella, "Cbcancella"}, std::pair{&Cb4, "Cb4"}})
        *box = Add(memory, Named(new QCheckBox(Gb3), name));
    column->addStretch(1);
    // The program always holds the master key encrypted and always takes the values it copied off the
    // clipboard when it ends: these two boxes state it and cannot be changed.
    cb7->setEnabled(false);
    cb1->setEnabled(false);
    connect(rb4, &QRadioButton::clicked, this, &MemoryPage::Rb4Click);
    connect(rb5, &QRadioButton::clicked, this, &MemoryPage::Rb5Click);
    // Cbcancella can be changed only while Cbtempore is checked.
    connect(Cbtempore, &QCheckBox::toggled, Cbcancella, &QWidget::setEnabled);
    // Runs when Enter is pressed or the field loses focus, bringing the seconds into the range 5
    // to 60.
    connect(Edit2, &QLineEdit::editingFinished, this, &MemoryPage::ClampSeconds);
}

void MemoryPage::ApplyCaptions(const LanguageTable& t)
{
    Gb2->setTitle(t.Row(207));
    rb4->setText(t.Row(501));
    rb5->setText(t.Row(502));
    lab_sper->setText(t.Row(504));
    cb1->setText(FixedTexts::Text(FixedTexts::Id::OptionsClipboardValuesAlwaysCleared));
    Gb3->setTitle(t.Row(505) + kDots);
    cb7->setText(FixedTexts::Text(FixedTexts::Id::OptionsMasterKeyAlwaysEncrypted));
    Cb2->setText(t.Row(507));
    Cbtempore->setText(t.Row(508));
    Cbcancella->setText(t.Row(509));
    Cb4->setText(t.Row(510));
}

// Only timed clearing uses the seconds, so the field is enabled just when rb5 is chosen.
void MemoryPage::Rb4Click()
{
    Edit2->setEnabled(false);
}

void MemoryPage::Rb5Click()
{
    Edit2->setEnabled(true);
    Edit2->setFocus();
}

void MemoryPage::ClampSeconds()
{
    // For example, "" gives 5 and stays "5", "3" becomes "5", "75" becomes "60", and "30" is
    // written back unchanged.
    const int seconds = OptionsSettings::FieldValue(Edit2->text(), 5);
    Edit2->setText(QString::number(std::clamp(seconds, 5, 60)));
}

void MemoryPage::Load(const OptionsSettings& s)
{
    rb4->setChecked(s.clipboardClearAtClose);
    rb5->setChecked(s.clipboardClearTimed);
    Edit2->setText(s.clipboardSeconds);
    // The field follows the same rule as the rb4 and rb5 handlers: it is usable unless clearing
    // happens at close.
    Edit2->setEnabled(!s.clipboardClearAtClose);
    // These two disabled boxes are checked on every Load, whatever the settings hold.
    cb1->setChecked(true);
    cb7->setChecked(true);
    Cb2->setChecked(s.cryptAllPasswords);
    Cbtempore->setChecked(s.reportTemporaryList);
    Cbcancella->setChecked(s.reportDeletePassword);
    // The enabled state is set here because toggled from Cbtempore fires only on a change.
    Cbcancella->setEnabled(s.reportTemporaryList);
    Cb4->setChecked(s.printTailClear);
}

void MemoryPage::Store(OptionsSettings& s) const
{
    s.clipboardClearAtClose = rb4->isChecked();
    s.clipboardClearTimed = rb5->isChecked();
    // The seconds are stored as the field's text; the 5 to 60 range comes only from ClampSeconds.
    s.clipboardSeconds = Edit2->text();
    s.cryptAllPasswords = Cb2->isChecked();
    s.reportTemporaryList = Cbtempore->isChecked();
    s.reportDeletePassword = Cbcancella->isChecked();
    s.printTailClear = Cb4->isChecked();
}

void MemoryPage::PageShown()
{
    // Focus goes to the seconds only when timed clearing makes the field usable.
    if (Edit2->isEnabled())
        Edit2->setFocus();
}

// ---- page 7 ----

CompressionPage::CompressionPage(OptionsServices& services, QWidget* parent) : OptionsPage(services, "TabSheet7", parent)
{
    auto* column = new QVBoxLayout(this);
    Gb6 = Add(column, Named(new QGroupBox(this), "Gb6"));
    auto* files = new QGridLayout(Gb6);
    Cblevel = LevelList(Gb6, "Cblevel");
    lab_comp = Named(new QLabel(Gb6), "lab_comp");
    // A limit of 0 lets the size field take any number of digits.
    Edit3 = DigitField(Gb6, "Edit3", 0);
    Cb15 = Named(new QCheckBox(Gb6), "Cb15");
    Cb16 = Named(new QCheckBox(Gb6), "Cb16");
    // The level list spans both columns; the size label and field share the row below it.
    files->addWidget(Cblevel, 0, 0, 1, 2);
    files->addWidget(lab_comp, 1, 0);
    files->addWidget(Edit3, 1, 1);
    files->addWidget(Cb15, 2, 0, 1, 2);
    files->addWidget(Cb16, 3, 0, 1, 2);
    Gb7 = Add(column, Named(new QGroupBox(this), "Gb7"));
    auto* backup = new QVBoxLayout(Gb7);
    Cbackup = Add(backup, LevelList(Gb7, "Cbackup"));
    column->addStretch(1);
}

void CompressionPage::ApplyCaptions(const LanguageTable& t)
{
    Gb6->setTitle(t.Row(512) + kDots);
    Gb7->setTitle(t.Row(515) + kDots);
    lab_comp->setText(t.Row(255) + kColon);
    Cb15->setText(t.Row(513));
    Cb16->setText(t.Row(514));
    CaptionLevels(Cblevel, t);
    CaptionLevels(Cbackup, t);
}

void CompressionPage::Load(const OptionsSettings& s)
{
    // The stored level is used directly as the index into the four entries of LevelList.
    Cblevel->setCurrentIndex(s.compressionLevel);
    Edit3->setText(s.compressionSizeKb);
    Cb15->setChecked(s.compressionRandomPassword);
    Cb16->setChecked(s.compressionPasswordFile);
    Cbackup->setCurrentIndex(s.backupCompressionLevel);
}

void CompressionPage::Store(OptionsSettings& s) const
{
    // The current index is stored as the level, the same scale Load reads.
    s.compressionLevel = Cblevel->currentIndex();
    s.compressionSizeKb = Edit3->text();
    s.compressionRandomPassword = Cb15->isChecked();
    s.compressionPasswordFile = Cb16->isChecked();
    s.backupCompressionLevel = Cbackup->currentIndex();
}

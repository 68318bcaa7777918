/*
 * Builds the widgets, texts and configuration reads shared by the card dialogs and hands them to
 * the caller, which lays them out and wires whatever is not wired here. Paired calls keep a widget
 * current: AddCapsWarning with UpdateCapsWarning, MakeAklSlider with ShowAkl, AddButtons with
 * ApplyButtonTexts. Key rounds and the Umbrix option come from the configuration section, with
 * out-of-range values replaced by fixed defaults.
 */
#include "card/ui/carddialogparts.h"

#include "app/configfile.h"
#include "card/ui/cardservices.h"
#include "foundation/inireader.h"
#include "card/cardmodel.h"
#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "crypto/randomsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

int InRange(int value, int low, int high, int fallback)
{
    // An out-of-range value is replaced by fallback, not clamped: 600000 archive rounds becomes
    // 3000, not 500000.
    return value >= low && value <= high ? value : fallback;
}

QString Section()
{
    return QString::fromLatin1(ConfigFile::kSection);
}

} // namespace

QLabel* CardDialogParts::AddCapsWarning(QWidget* parent, QVBoxLayout* column)
{
    auto* warning = Named(new QLabel(parent), "lab_caps");
    // A palette and a font rather than a style sheet: the style-sheet engine would be set up
    // for it at start-up, where this dialog is made but not shown.
    QPalette palette = warning->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    warning->setPalette(palette);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    // Hidden until UpdateCapsWarning finds Caps Lock on.
    warning->hide();
    column->addWidget(warning);
    return warning;
}

void CardDialogParts::UpdateCapsWarning(QLabel* warning, const CardServices& services)
{
    // Without a capsLockOn service the warning stays hidden; when off, its text is cleared too.
    const bool on = services.capsLockOn && services.capsLockOn();
    warning->setText(on ? CapsLockWarning() : QString());
    warning->setVisible(on);
}

QString CardDialogParts::CapsLockWarning()
{
    return QStringLiteral("Attenzione: il tasto Bloc Maiusc (Caps Lock) \u00e8 attivo");
}

QLineEdit* CardDialogParts::AddDecoyTarget(QWidget* parent, const char* name)
{
    auto* target = Named(new QLineEdit(parent), name);
    // Placed outside the dialog's visible area and focusable only by a click, so Tab never lands
    // on it.
    target->setGeometry(-400, -400, 10, 10);
    target->setFocusPolicy(Qt::ClickFocus);
    return target;
}

PasswordHost CardDialogParts::Host(const CardServices& s)
{
    // Services are copied as they stand now, except safetyFlags, which reads the settings afresh
    // on each call through the captured shell pointer; the shell must outlive the host.
    PasswordHost host{s.shell.messages, s.shell.box, s.shell.sounds};
    host.chooseFile = s.shell.chooseFile;
    host.programFolder = s.shell.programFolder;
    host.fileSecret = s.shell.fileSecret;
    host.keys = s.shell.Keys();
    host.keysProblem = s.shell.KeysProblem();
    const ShellServices* shell = &s.shell;
    host.safetyFlags = [shell] {
        SafetyPanel::Flags f;
        f.antiKeylogger = shell->Settings().Graf1;
        f.antiBruteForce = shell->Settings().Graf2;
        f.antiBruteForceIcon = shell->Settings().ImgAbfa;
        f.umbrixPermitted = shell->Settings().Graf3;
        return f;
    };
    return host;
}

QLabel* CardDialogParts::AddKeyFileNote(QWidget* parent)
{
    auto* note = Named(new QLabel(PasswordHost::KeyFileNote(), parent), "lab_keyfile");
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    return note;
}

QLineEdit* CardDialogParts::AddSubmitStop(QWidget* parent, const char* name, QObject* filter)
{
    auto* stop = Named(new QLineEdit(parent), name);
    // Off-screen like the decoy but with the line edit's default focus policy, so Tab can reach it
    // and the filter sees its events.
    stop->setGeometry(-400, -400, 10, 10);
    stop->installEventFilter(filter);
    return stop;
}

bool CardDialogParts::ReachedByTab(const QEvent* focusIn)
{
    // focusIn must be a focus event; only Tab and Backtab count, not clicks or window activation.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(focusIn)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

QSlider* CardDialogParts::MakeAklSlider(QWidget* parent)
{
    auto* slider = Named(new QSlider(Qt::Horizontal, parent), "TrackBar1");
    // Nine positions, 0 to 8, the same range as the Below(9) draw in ShowAkl.
    slider->setRange(0, 8);
    return slider;
}

void CardDialogParts::ShowAkl(QLabel* caption, QSlider* slider, bool akl)
{
    QPalette palette = caption->palette();
    // Off greys the caption and disables the slider, leaving its value; on also moves it to a
    // fresh system-random position from 0 to 8.
    palette.setColor(QPalette::WindowText, akl ? QColor(Qt::black) : QColor(0xa0, 0xa0, 0xa0));
    caption->setPalette(palette);
    slider->setEnabled(akl);
    if (akl)
        slider->setValue(static_cast<int>(RandomSource::System().Below(9)));
}

CardDialogParts::Buttons CardDialogParts::AddButtons(QDialog* dialog, QHBoxLayout* row, const CardServices& services,
                                                     int helpContext)
{
    Buttons b;
    b.ok = Named(new QPushButton(QStringLiteral("&Ok"), dialog), "SbOk");
    b.close = Named(new QPushButton(QStringLiteral("&Chiudi"), dialog), "SbClose");
    b.help = Named(new QPushButton(QStringLiteral("&Aiuto"), dialog), "SbHelp");
    for (QPushButton* button : {b.ok, b.close, b.help}) {
        // No button becomes the default when it takes focus, so Enter is not bound to whichever
        // one was last focused.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    QObject::connect(b.close, &QPushButton::clicked, dialog, &QDialog::reject);
    // services is captured by reference and must outlive the dialog; Ok is left for the caller to
    // connect.
    QObject::connect(b.help, &QPushButton::clicked, dialog, [&services, helpContext] {
        if (services.shell.showHelp)
            services.shell.showHelp(helpContext);
    });
    return b;
}

void CardDialogParts::ApplyButtonTexts(const Buttons& buttons, const CardServices& services)
{
    // Close and Help take rows 275 and 276 with a mnemonic prefixed; Ok keeps its fixed text.
    buttons.close->setText(QStringLiteral("&") + services.Lingua(275));
    buttons.help->setText(QStringLiteral("&") + services.Lingua(276));
    buttons.close->setToolTip(services.Lingua(275));
    buttons.help->setToolTip(services.Lingua(276));
}

CardDialogParts::KeyRounds CardDialogParts::ReadKeyRounds(const IniReader& ini, int passwordDefault)
{
    const QString section = Section();
    KeyRounds r;
    // Archive defaults to 3000 within 3000 to 500000, standard to 20 within 1 to 50; the password
    // rounds fall back to 200, not passwordDefault, when out of 200 to 5000, so a passwordDefault
    // outside that range also ends as 200.
    r.archive = InRange(ini.ReadInteger(section, QStringLiteral("NorvArchiveRound"), 3000), 3000, 500000, 3000);
    r.password = InRange(ini.ReadInteger(section, QStringLiteral("NorvPasswRound"), passwordDefault), 200, 5000, 200);
    r.standard = InRange(ini.ReadInteger(section, QStringLiteral("NorvStandardArchive"), 20), 1, 50, 20);
    return r;
}

void CardDialogParts::ReadUmbrixOption(const IniReader& ini, const char* activeKey, QCheckBox* box)
{
    const QString section = Section();
    // With the control key false the box is disabled and unchecked whatever the active key holds;
    // both keys default to true.
    const bool allowed = ini.ReadBool(section, QStringLiteral("NorvUmbrixAlgorithmControl"), true);
    box->setEnabled(allowed);
    box->setChecked(allowed && ini.ReadBool(section, QString::fromLatin1(activeKey), true));
}

void CardDialogParts::ShowKeyRounds(const KeyRoundLabels& labels, const KeyRounds& rounds)
{
    // With the blank set, archive 3000, password 200 and standard 20 give the formula " 3000 + (
    // 200 x 20)"; the labels other than round may be null and are then skipped.
    const QString blank = labels.blankBeforeRounds ? QStringLiteral(" ") : QString();
    const QString archive = blank + QString::number(rounds.archive);
    const QString password = blank + QString::number(rounds.password);
    if (labels.spin1)
        labels.spin1->setText(archive);
    if (labels.spin2)
        labels.spin2->setText(password);
    if (labels.stand)
        labels.stand->setText(QString::number(rounds.standard));
    labels.round->setText(QString::number(rounds.Total()));
    if (labels.formula)
        labels.formula->setText(QStringLiteral("%1 + (%2 x %3)").arg(archive, password).arg(rounds.standard));
}

void CardDialogParts::FillCiphers(QComboBox* combo)
{
    // The index CbAlgChange receives follows this order through CardCipherFromNumber.
    combo->addItems({QStringLiteral("AES Rijndael 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Twofish 128 Bit Block Cipher using 256 Bit Key"),
                     QStringLiteral("Blowfsh 64 Bit Block Cipher using 448 Bit Key")});
}

void CardDialogParts::CbAlgChange(CardState& card, int index)
{
    card.Lab_Alg = CardCipherFromNumber(index);
}

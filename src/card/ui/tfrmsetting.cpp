/*
 * Builds the card-security dialog as one column: the cipher list, the key-round group filled from
 * the configuration, the anti-brute-force string with its regenerate button and progress bar, and
 * the Ok, Close and Help buttons. Each show that the program asks for reloads the texts, the
 * options and the card's cipher, and keeps that cipher in m_labAlg. A cipher picked in the list is
 * written into the session state at once. done compares the session's cipher with the one kept,
 * and the hide that the program asks for saves the shown string to the configuration.
 */
#include "card/ui/tfrmsetting.h"

#include "app/configfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "card/cardsession.h"
#include "card/ui/cardservices.h"
#include "crypto/randomsource.h"
#include "app/antibruteforcestring.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Passed to the shell's showHelp hook by the Help button.
constexpr int kHelpContext = 9;
// Range of Pb2, which only ever shows 0 (set on show) or this full value (set by SbantiClick).
constexpr int kProgressSteps = 50000;

// Runs an optional shell hook; an empty std::function is skipped, since calling it would throw
// std::bad_function_call.
void Call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// The cipher held in the session state now, which CbAlgChange writes directly; it is read on show
// and again in done.
CardCipher CipherOfCard(CardServices& s)
{
    return s.session.State().Lab_Alg;
}

} // namespace

TFrmSetting::TFrmSetting(CardServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("FrmSetting"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    m_title = WindowTitle::Add(this, column);

    auto* cipherRow = new QHBoxLayout;
    m_labAlgo = Named(new QLabel(this), "lab_algo");
    m_cbAlg = Named(new QComboBox(this), "CbAlg");
    CardDialogParts::FillCiphers(m_cbAlg);
    cipherRow->addWidget(m_labAlgo);
    cipherRow->addWidget(m_cbAlg, 1);
    column->addLayout(cipherRow);

    m_gbround = Named(new QGroupBox(this), "gbround");
    auto* grid = new QGridLayout(m_gbround);
    m_labBase = Named(new QLabel(m_gbround), "lab_base");
    m_labCiclpas = Named(new QLabel(m_gbround), "lab_ciclpas");
    m_labNumpas = Named(new QLabel(m_gbround), "lab_numpas");
    m_labTotcic = Named(new QLabel(m_gbround), "lab_totcic");
    m_roundLabels.spin1 = Named(new QLabel(m_gbround), "Lab_spin1");
    m_roundLabels.spin2 = Named(new QLabel(m_gbround), "Lab_spin2");
    m_roundLabels.stand = Named(new QLabel(m_gbround), "Lab_stand");
    m_roundLabels.round = Named(new QLabel(m_gbround), "Lab_round");
    m_roundLabels.formula = Named(new QLabel(m_gbround), "Label13");
    m_roundLabels.blankBeforeRounds = true;
    // Caption and value pairs, one per grid row: captions in column 0, values in column 1. The
    // formula label then spans both columns on the row after the last pair, row 4.
    const std::pair<QLabel*, QLabel*> rows[] = {{m_labBase, m_roundLabels.spin1},
                                                {m_labCiclpas, m_roundLabels.spin2},
                                                {m_labNumpas, m_roundLabels.stand},
                                                {m_labTotcic, m_roundLabels.round}};
    int r = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r++, 1);
    }
    grid->addWidget(m_roundLabels.formula, r, 0, 1, 2);
    column->addWidget(m_gbround);

    // ApplyFormTexts never sets this caption or the Ok and ABFA button texts, so they keep the
    // fixed text given here.
    m_labAbf = Named(new QLabel(QStringLiteral("Norvella ABFA (auto save)"), this), "Lab_abf");
    column->addWidget(m_labAbf);
    auto* stringRow = new QHBoxLayout;
    m_labElab = Named(new QLabel(this), "lab_elab");
    m_labString = Named(new QLabel(this), "Lab_string");
    // Lets the user select and copy the generated string.
    m_labString->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sbanti = Named(new QPushButton(QStringLiteral("ABFA"), this), "Sbanti");
    m_sbanti->setAutoDefault(false);
    stringRow->addWidget(m_labElab);
    stringRow->addWidget(m_labString, 1);
    stringRow->addWidget(m_sbanti);
    column->addLayout(stringRow);
    m_pb2 = Named(new QProgressBar(this), "Pb2");
    m_pb2->setRange(0, kProgressSteps);
    m_pb2->setValue(0);
    m_pb2->setTextVisible(false);
    column->addWidget(m_pb2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_sbOk = Named(new QPushButton(QStringLiteral("&Ok"), this), "SbOk");
    m_sbClose = Named(new QPushButton(QStringLiteral("&Chiudi"), this), "SbClose");
    m_sbHelp = Named(new QPushButton(QStringLiteral("&Aiuto"), this), "SbHelp");
    // With autoDefault off, focusing a button does not make it the default button, so Enter does
    // not press it.
    for (QPushButton* b : {m_sbOk, m_sbClose, m_sbHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // A choice by the user; setting the card's cipher when shown changes nothing.
    connect(m_cbAlg, &QComboBox::activated, this, &TFrmSetting::CbAlgChange);
    connect(m_sbanti, &QPushButton::clicked, this, &TFrmSetting::SbantiClick);
    connect(m_sbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_sbClose, &QPushButton::clicked, this, &QDialog::reject);
    // The help hook is optional and is only called when it is set.
    connect(m_sbHelp, &QPushButton::clicked, this, [this] {
        if (s_.shell.showHelp)
            s_.shell.showHelp(kHelpContext);
    });
}

void TFrmSetting::ApplyFormTexts()
{
    const LanguageTable& t = s_.shell.language;
    const QString colon = QStringLiteral(":");
    // Each caption is a row of the language table. A caption followed by a value gets a colon, and
    // Close and Help get a leading & so that their first letter becomes a mnemonic.
    m_title.title->setText(t.Row(628));
    m_title.subtitle->setText(t.Row(629));
    m_labAlgo->setText(t.Row(248) + colon);
    m_gbround->setTitle(t.Row(474));
    m_labNumpas->setText(t.Row(476) + colon);
    m_labBase->setText(t.Row(478) + colon);
    m_labCiclpas->setText(t.Row(479) + colon);
    m_labTotcic->setText(t.Row(480) + colon);
    m_labElab->setText(t.Row(630) + colon);
    m_sbanti->setToolTip(t.Row(630));
    m_sbClose->setText(QStringLiteral("&") + t.Row(275));
    m_sbHelp->setText(QStringLiteral("&") + t.Row(276));
    m_sbClose->setToolTip(t.Row(275));
    m_sbHelp->setToolTip(t.Row(276));
}

void TFrmSetting::ReadSecurityOptions()
{
    // The configuration list is reloaded before it is read, so values saved since the last show
    // appear here.
    s_.shell.config.LoadListConf();
    m_labString->setText(AntiBruteForceString::Read(s_.shell.config));
    CardDialogParts::ShowKeyRounds(m_roundLabels, CardDialogParts::ReadKeyRounds(s_.shell.config.Reader(), 1000));
}

void TFrmSetting::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    ApplyFormTexts();
    // The caption stays empty; the dialog's title and subtitle are shown by m_title's labels
    // instead.
    setWindowTitle(QString());
    Call(s_.shell.onDialogShown);
    ReadSecurityOptions();
    // Example: the card is Rijndael on show, the user picks another cipher and then picks Rijndael
    // again. done then sees equal ciphers and marks nothing, although the session was written
    // twice.
    m_labAlg = CipherOfCard(s_);
    // setCurrentIndex does not emit activated, so showing the dialog plays no sound and does not
    // write to the session.
    m_cbAlg->setCurrentIndex(CardCipherNumber(m_labAlg));
    m_pb2->setValue(0);
    QDialog::showEvent(event);
}

void TFrmSetting::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // Runs on every hide the program asks for, whether by Ok, Close or Esc, so a regenerated
    // string is kept even when the dialog is cancelled.
    Call(s_.shell.onDialogClosed);
    AntiBruteForceString::Save(s_.shell.config, m_labString->text());
    QDialog::hideEvent(event);
}

// Both accept and reject end here, so Close does not undo a cipher already written to the session;
// it only decides whether the card is marked modified.
void TFrmSetting::done(int result)
{
    // The cipher is the card's from the moment it is chosen; the card is then changed.
    if (CipherOfCard(s_) != m_labAlg)
        s_.session.MarkModified();
    QDialog::done(result);
}

void TFrmSetting::CbAlgChange(int index)
{
    // The sound plays first; then the chosen index is written to the session state at once, not
    // held until Ok.
    s_.shell.sounds.PlaySongAlgorithmCard();
    CardDialogParts::CbAlgChange(s_.session.State(), index);
}

void TFrmSetting::SbantiClick()
{
    // The progress bar's long count is shortened to one visible step.
    m_pb2->setValue(kProgressSteps);
    // The new string is only shown here; it reaches the configuration when the dialog hides.
    m_labString->setText(AntiBruteForceString::Make(RandomSource::System()));
}

#include "card/ui/tfrmsalva.h"

#include "app/configfile.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "app/messages.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "card/ui/carddialogparts.h"
#include "card/ui/cardservices.h"
#include "app/imagelist.h"
#include "secureinput/ui/passwordkeyfiles.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/safetypanel.h"
#include "secureinput/ui/strengthmeterwidget.h"
#include "secureinput/ui/taklledit.h"
#include "secureinput/ui/virtualgridpage.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

int InRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

} // namespace

TFrmSalva::TFrmSalva(CardServices& services, CardActions& commands, QWidget* parent)
    : QDialog(parent), s_(services), m_commands(commands)
{
    setObjectName(QStringLiteral("FrmSalva"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    m_title = WindowTitle::Add(this, column);

    auto* keys = new QGridLayout();
    m_labPasw = Named(new QLabel(this), "lab_pasw");
    m_labVer = Named(new QLabel(this), "lab_ver");
    m_edit1 = Named(new TAklEdit(this), "Edit1");
    m_edit3 = Named(new TAklEdit(this), "Edit3");
    keys->addWidget(m_labPasw, 0, 0);
    keys->addWidget(m_edit1, 0, 1);
    keys->addWidget(m_labVer, 1, 0);
    keys->addWidget(m_edit3, 1, 1);
    m_label4 = Named(new QLabel(QStringLiteral("Min 5 Max 40 Chr"), this), "Label4");
    m_labTab = Named(new QLabel(QStringLiteral("Password + TAB Key + Password + Tab Key"), this), "Lab_tab");
    keys->addWidget(m_label4, 2, 1);
    keys->addWidget(m_labTab, 3, 1);
    column->addLayout(keys);

    // The strength of the master key, its length and the dictionary buttons "1" and "3".
    auto* rating = new QHBoxLayout();
    m_meter = Named(new StrengthMeterWidget(this), "Meter");
    m_panChr = Named(new QLabel(this), "Pan_chr");
    m_panChr->setMinimumWidth(24);
    m_panChr->setAlignment(Qt::AlignCenter);
    m_panChr->setFrameShape(QFrame::StyledPanel);
    m_panPar = Named(new QLabel(this), "Pan_par");
    m_panPar->setMinimumWidth(24);
    m_panPar->setAlignment(Qt::AlignCenter);
    m_panPar->setFrameShape(QFrame::StyledPanel);
    m_sbUno = Named(new QPushButton(QStringLiteral("1"), this), "Sbuno");
    m_sbTutti = Named(new QPushButton(QStringLiteral("3"), this), "Sbtutti");
    for (QPushButton* b : {m_sbUno, m_sbTutti}) {
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    rating->addWidget(m_meter, 1);
    rating->addWidget(m_panChr);
    rating->addWidget(m_panPar);
    rating->addWidget(m_sbUno);
    rating->addWidget(m_sbTutti);
    column->addLayout(rating);
    m_capsWarning = CardDialogParts::AddCapsWarning(this, column);

    // The tab stop after the confirmation, outside the visible area: reaching it submits.
    m_edit5 = CardDialogParts::AddSubmitStop(this, "Edit5", this);
    m_edit6 = CardDialogParts::AddDecoyTarget(this, "Edit6");
    m_edit1->installEventFilter(this);
    m_edit3->installEventFilter(this);

    m_pages = Named(new QTabWidget(this), "PageControl1");
    auto* security = new QWidget(m_pages);
    // The pages go in while still empty: a tab widget measures a page as it is added, and the
    // dialog is made hidden at start; it is measured once, when first shown.
    m_pages->addTab(security, QString());
    m_grids = Named(new VirtualGridPage(m_pages), "TabSheet2");
    m_pages->addTab(m_grids, QString());
    auto* sec = new QGridLayout(security);
    m_labAlgo = Named(new QLabel(security), "lab_algo");
    m_cbAlg = Named(new QComboBox(security), "CbAlg");
    CardDialogParts::FillCiphers(m_cbAlg);
    sec->addWidget(m_labAlgo, 0, 0);
    sec->addWidget(m_cbAlg, 0, 1);
    m_gbround = Named(new QGroupBox(security), "gbround");
    auto* rounds = new QGridLayout(m_gbround);
    m_roundLabels.spin1 = Named(new QLabel(m_gbround), "Lab_spin1");
    m_roundLabels.spin2 = Named(new QLabel(m_gbround), "Lab_spin2");
    m_roundLabels.stand = Named(new QLabel(m_gbround), "Lab_stand");
    m_roundLabels.round = Named(new QLabel(m_gbround), "Lab_round");
    m_roundLabels.formula = Named(new QLabel(m_gbround), "Label13");
    // Each figure beside its caption: number of passwords, base rounds, rounds per password,
    // and the total with its formula.
    const std::pair<QLabel**, const char*> captions[] = {
        {&m_labNumpas, "lab_numpas"}, {&m_labBase, "lab_base"}, {&m_labCiclpas, "lab_ciclpas"}, {&m_labTotcic, "lab_totcic"}};
    for (const auto& [label, name] : captions)
        *label = Named(new QLabel(m_gbround), name);
    rounds->addWidget(m_labNumpas, 0, 0);
    rounds->addWidget(m_roundLabels.stand, 0, 1);
    rounds->addWidget(m_labBase, 1, 0);
    rounds->addWidget(m_roundLabels.spin1, 1, 1);
    rounds->addWidget(m_labCiclpas, 2, 0);
    rounds->addWidget(m_roundLabels.spin2, 2, 1);
    rounds->addWidget(m_labTotcic, 3, 0);
    rounds->addWidget(m_roundLabels.round, 3, 1);
    rounds->addWidget(m_roundLabels.formula, 3, 2);
    rounds->setColumnStretch(2, 1);
    sec->addWidget(m_gbround, 1, 0, 1, 2);
    m_labKeilog = Named(new QLabel(QStringLiteral("AKL keylogger confusion + +"), security), "lab_keilog");
    m_trackBar1 = CardDialogParts::MakeAklSlider(security);
    sec->addWidget(m_labKeilog, 2, 0);
    sec->addWidget(m_trackBar1, 2, 1);
    m_cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), security), "cb1");
    m_imUmbrix = Named(new QLabel(security), "Image7");
    if (s_.shell.icons)
        m_imUmbrix->setPixmap(QPixmap(s_.shell.icons->IconFile(SafetyPanel::kIconOn)).scaled(16, 16, Qt::KeepAspectRatio));
    auto* protect = new QHBoxLayout();
    protect->addWidget(m_cb1);
    protect->addWidget(m_imUmbrix);
    protect->addStretch(1);
    sec->addLayout(protect, 3, 0, 1, 2);
    m_labDizio = Named(new QLabel(security), "lab_dizio");
    m_cbx3 = Named(new QComboBox(security), "Cbx3");
    m_cbx3->addItems({QString(), QString(), QString()});
    sec->addWidget(m_labDizio, 4, 0);
    sec->addWidget(m_cbx3, 4, 1);
    m_labSafety = Named(new QLabel(security), "lab_sicurezza");
    m_safety = new SafetyPanel(s_.shell.icons, security);
    sec->addWidget(m_labSafety, 5, 0);
    sec->addWidget(m_safety, 5, 1, Qt::AlignLeft);
    m_cb3 = Named(new QCheckBox(QStringLiteral("Password parziale"), security), "Cb3");
    sec->addWidget(m_cb3, 6, 0, 1, 2);
    m_keyFileNote = CardDialogParts::AddKeyFileNote(security);
    sec->addWidget(m_keyFileNote, 7, 0, 1, 2);
    column->addWidget(m_pages);

    auto* buttons = new QHBoxLayout();
    m_sbVorl = Named(new QPushButton(QStringLiteral("Vorlex"), this), "Sbvorl");
    m_sbVorl->setToolTip(QStringLiteral("Norvella Vorlex Algorithm"));
    m_sbSalva = Named(new QPushButton(QStringLiteral("File chiave..."), this), "SbSalva");
    m_sbSalva->setToolTip(QStringLiteral("Salva Master key|Salva la Master Key in un file"));
    m_sbSalva->setToolTip(PasswordHost::KeyFileNote());
    m_sbCont = Named(new QPushButton(QStringLiteral("<->"), this), "SbCont");
    m_sbVer = Named(new QPushButton(QStringLiteral("Verifica"), this), "SbVer");
    for (QPushButton* b : {m_sbVorl, m_sbSalva, m_sbCont, m_sbVer}) {
        // Speed buttons: the key field keeps the focus and its selection.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    m_buttons = CardDialogParts::AddButtons(this, buttons, s_, 13);
    column->addLayout(buttons);

    setTabOrder(m_edit1, m_edit3);
    setTabOrder(m_edit3, m_edit5);
    setTabOrder(m_edit5, m_pages);

    PasswordToolkit::Members m;
    m.password = m_edit1;
    m.confirmation = m_edit3;
    m.protectBox = m_cb1;
    m.protectImage = m_imUmbrix;
    m.grids = m_grids;
    m.safety = m_safety;
    m.slider = m_trackBar1;
    m.decoyEdit = m_edit6;
    m.reverse = m_sbCont;
    m.fill = m_sbVer;
    m.lockedWhileFilling = {m_buttons.ok, m_buttons.close};
    m.meter = m_meter;
    m.lengthLabel = m_panChr;
    m.partialBox = m_cb3;
    m.partialLabel = m_panPar;
    m.dictionaryChoice = m_cbx3;
    m.checkOne = m_sbUno;
    m.checkAll = m_sbTutti;
    m_kit = std::make_unique<PasswordToolkit>(m);
    m_kit->onFillEnded = [this] {
        if (std::exchange(m_submitAfterFill, false) && isVisible())
            AcceptMasterKey();
    };

    connect(m_buttons.ok, &QPushButton::clicked, this, &TFrmSalva::AcceptMasterKey);
    connect(m_sbVorl, &QPushButton::clicked, this, &TFrmSalva::SbvorlClick);
    connect(m_sbSalva, &QPushButton::clicked, this, [this] {
        m_keyFiles->WriteKeyFile(this, s_.Lingua(299) + QStringLiteral("..."), m_cb3->isChecked());
    });
    connect(m_cb3, &QCheckBox::clicked, this, [this] {
        m_edit1->setFocus();
        m_edit1->setCursorPosition(0);
    });
    connect(m_cbAlg, &QComboBox::activated, this,
            [this](int index) { CardDialogParts::CbAlgChange(s_.session.State(), index); });
}

TFrmSalva::~TFrmSalva() = default;

void TFrmSalva::SbvorlClick()
{
    if (!s_.openGenerator)
        return;
    // The generated key goes into both key fields, or into neither.
    QPointer<TFrmSalva> self(this);
    s_.openGenerator(GeneratorCaller::NewCardDialog, [self](const GeneratedPassword& g) { return self && self->m_kit->TakePassword(g.utf8); });
}

void TFrmSalva::ApplyFormTexts()
{
    auto row = [this](int n) { return s_.Lingua(n); };
    m_title.title->setText(row(614));
    m_title.subtitle->setText(row(615) + QStringLiteral(" Talvane Ship"));
    m_labDizio->setText(row(261) + QLatin1Char(':'));
    m_pages->setTabText(0, row(215) + QStringLiteral("..."));
    m_pages->setTabText(1, row(247) + QStringLiteral("..."));
    m_labAlgo->setText(row(248) + QLatin1Char(':'));
    m_gbround->setTitle(row(474));
    m_labNumpas->setText(row(476) + QLatin1Char(':'));
    m_labBase->setText(row(478) + QLatin1Char(':'));
    m_labCiclpas->setText(row(479) + QLatin1Char(':'));
    m_labTotcic->setText(row(480) + QLatin1Char(':'));
    m_labPasw->setText(row(204) + QLatin1Char(':'));
    m_labVer->setText(row(263) + QLatin1Char(':'));
    m_labSafety->setText(row(251) + QLatin1Char(':'));
    m_cb3->setText(row(264));
    m_grids->Cb2()->setText(row(252));
    m_sbCont->setToolTip(row(279));
    m_sbSalva->setToolTip(row(280) + QStringLiteral("\n") + PasswordHost::KeyFileNote());
    m_grids->SetRefreshHint(row(278));
    m_sbVer->setToolTip(row(617));
    for (int i = 0; i < 3; ++i)
        m_cbx3->setItemText(i, row(586 + i));
    CardDialogParts::ApplyButtonTexts(m_buttons, s_);
}

void TFrmSalva::ReadSaveOptions()
{
    const IniReader ini = s_.shell.config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    m_cbx3->setCurrentIndex(
        InRange(ini.ReadInteger(section, QStringLiteral("NorvPasswordictionaryActive"), 0), 0, 2, 0));
    CardDialogParts::ReadUmbrixOption(ini, "NorvSaveUmbrixAlgorithmActive", m_cb1);
    m_kit->ApplyProtectBox();
    CardDialogParts::ShowKeyRounds(m_roundLabels, CardDialogParts::ReadKeyRounds(ini, 1000));
    s_.shell.config.LoadListConf();
}

void TFrmSalva::SaveMasterDialogOptions()
{
    s_.shell.config.PutIniLine(94, QStringLiteral("NorvSaveUmbrixAlgorithmActive = ")
                                       + (m_cb1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")));
}

void TFrmSalva::ClearMasterKeyFields()
{
    m_kit->WipeFields();
    m_edit1->setFocus();
}

void TFrmSalva::UpdateCapsWarning()
{
    CardDialogParts::UpdateCapsWarning(m_capsWarning, s_);
}

void TFrmSalva::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    QDialog::showEvent(event);
    CardServices::Call(s_.shell.onDialogShown);
    // The program's services as they are now: injector, dictionaries, file dialogs.
    const PasswordHost host = CardDialogParts::Host(s_);
    host.Configure(*m_kit);
    m_keyFiles = std::make_unique<PasswordKeyFiles>(*m_kit, host);
    CardDialogParts::ShowAkl(m_labKeilog, m_trackBar1, s_.shell.Settings().lab_akl);
    m_kit->ApplyAntiKeylogger(s_.shell.Settings().lab_akl);
    m_labKeilog->setToolTip(m_trackBar1->toolTip());
    ApplyFormTexts();
    setWindowTitle(QString());
    // The mode comes from the main window at show time, with or without the backdrop.
    m_label1 = s_.routing.Lab_master ? QStringLiteral("1") : QStringLiteral("0");
    m_submitAfterFill = false;
    // The combo shows the cipher the card is written with.
    m_cbAlg->setCurrentIndex(CardCipherNumber(s_.session.State().Lab_Alg));
    ClearMasterKeyFields();
    ReadSaveOptions();
    m_kit->RefreshSafety();
    m_grids->FillVirtualGrids();
    m_pages->setCurrentIndex(0);
    UpdateCapsWarning();
}

void TFrmSalva::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    SaveMasterDialogOptions();
    m_submitAfterFill = false;
    m_kit->WipeFields();
    CardServices::Call(s_.ungrayDialog);
    s_.routing.Lab_virtual = CardDialogRoute::None;
    CardServices::Call(s_.shell.onDialogClosed);
    s_.routing.Lab_master = false;
    QDialog::hideEvent(event);
}

bool TFrmSalva::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit5 && event->type() == QEvent::FocusIn) {
        // Only the tab keys reach the stop: the focus that comes back to it when the dialog is
        // activated again (the save's file dialog closing) submits nothing. Handled once the
        // focus has settled (the handler may move it or close the dialog).
        if (CardDialogParts::ReachedByTab(event))
            QMetaObject::invokeMethod(this, &TFrmSalva::Edit5Enter, Qt::QueuedConnection);
    } else if ((watched == m_edit1 || watched == m_edit3)
               && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease)) {
        UpdateCapsWarning();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSalva::Edit5Enter()
{
    // The stop must still hold the focus, and no acceptance or key rounds be running.
    if (!isVisible() || focusWidget() != m_edit5 || m_accepting || s_.session.Busy())
        return;
    // A Tab typed while the confirmation fills submits once it is filled.
    if (m_kit->Filling()) {
        m_submitAfterFill = true;
        return;
    }
    if (!m_edit1->text().isEmpty() && !m_edit3->text().isEmpty()) {
        AcceptMasterKey();
    } else if (m_edit1->text().isEmpty()) {
        if (m_cb1->isEnabled())
            m_cb1->setFocus();
        else
            m_pages->setFocus();
    } else {
        m_edit3->setFocus();
    }
}

void TFrmSalva::AcceptMasterKey()
{
    // One acceptance at a time: nothing that reaches here while one runs (from inside its file
    // dialog or the key rounds' wait) starts a second one, and none starts while rounds run.
    if (m_accepting || s_.session.Busy())
        return;
    const QScopedValueRollback<bool> accepting(m_accepting, true);
    Messages& msgs = s_.shell.messages;
    if (m_edit1->text().isEmpty()) {
        msgs.MsgTypePassword();
        return;
    }
    if (m_edit3->text().isEmpty()) {
        msgs.MsgTypePassword();
        m_edit3->setFocus();
        return;
    }
    // The key leaves the fields only here, in wiped memory; a field that no longer decrypts has
    // emptied both (MsgUmbrixErrors) and there is nothing to accept.
    const SecureBytes key = m_edit1->Password();
    const SecureBytes confirmation = m_edit3->Password();
    if (key.empty() || confirmation.empty())
        return;
    if (key != confirmation) {
        msgs.MsgPasswordMismatch();
        m_edit3->setFocus();
        return;
    }
    if (m_edit1->text().size() < kMinKeyLength)
        return;

    const CardCipher cipher = CardCipherFromNumber(m_cbAlg->currentIndex());
    if (m_label1 != QLatin1String("0")) {
        // A new master key is a change of the card: it is saved, or asked about, like any other.
        if (const CardOutcome changed = s_.session.ChangeMasterKey(key, cipher); !changed.ok()) {
            m_commands.ShowOutcome(changed);
            return;
        }
        m_label1 = QStringLiteral("0");
        m_kit->WipeFields();
        accept();
        return;
    }

    const CardActions::SaveAsResult result = m_commands.SaveCardAs(key, cipher, this);
    if (result == CardActions::SaveAsResult::Saved) {
        m_label1 = QStringLiteral("0");
        m_kit->WipeFields();
        accept();
        return;
    }
    if (!s_.session.State().Lab_path.isEmpty()) {
        // A card with a file keeps its key: the fields are emptied and the dialog stays.
        m_label1 = QStringLiteral("0");
        m_kit->WipeFields();
        m_edit1->setFocus();
        return;
    }
    // A new card whose file was not chosen: the fields stay for another try.
    m_edit1->setCursorPosition(static_cast<int>(m_edit1->text().size()));
    m_edit3->setFocus();
}

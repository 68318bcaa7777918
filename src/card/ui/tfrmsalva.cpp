#include "card/ui/tfrmsalva.h"

#include "app/configfile.h"
#include "app/mainstate.h"
#include "app/messages.h"
#include "card/cardsession.h"
#include "card/ui/cardactions.h"
#include "card/ui/carddialogparts.h"
#include "card/ui/cardservices.h"
#include "card/ui/masterkeyfield.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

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
    m_title = CardDialogParts::AddTitle(this, column);

    auto* keys = new QGridLayout();
    m_labPasw = Named(new QLabel(this), "lab_pasw");
    m_labVer = Named(new QLabel(this), "lab_ver");
    m_edit1 = Named(new QLineEdit(this), "Edit1");
    m_edit3 = Named(new QLineEdit(this), "Edit3");
    MasterKeyField::Prepare(m_edit1);
    MasterKeyField::Prepare(m_edit3);
    keys->addWidget(m_labPasw, 0, 0);
    keys->addWidget(m_edit1, 0, 1);
    keys->addWidget(m_labVer, 1, 0);
    keys->addWidget(m_edit3, 1, 1);
    m_label4 = Named(new QLabel(QStringLiteral("Min 5 Max 40 Chr"), this), "Label4");
    m_labTab = Named(new QLabel(QStringLiteral("Password + TAB Key + Password + Tab Key"), this), "Lab_tab");
    keys->addWidget(m_label4, 2, 1);
    keys->addWidget(m_labTab, 3, 1);
    column->addLayout(keys);
    m_capsWarning = CardDialogParts::AddCapsWarning(this, column);

    // The tab stop after the confirmation, outside the visible area: reaching it submits.
    m_edit5 = CardDialogParts::AddSubmitStop(this, "Edit5", this);
    m_edit1->installEventFilter(this);
    m_edit3->installEventFilter(this);

    m_pages = Named(new QTabWidget(this), "PageControl1");
    auto* security = new QWidget(m_pages);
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
    rounds->addWidget(m_roundLabels.stand, 0, 0);
    rounds->addWidget(m_roundLabels.spin1, 0, 1);
    rounds->addWidget(m_roundLabels.spin2, 0, 2);
    rounds->addWidget(m_roundLabels.round, 1, 0);
    rounds->addWidget(m_roundLabels.formula, 1, 1, 1, 2);
    sec->addWidget(m_gbround, 1, 0, 1, 2);
    m_labKeilog = Named(new QLabel(QStringLiteral("AKL keylogger confusion + +"), security), "lab_keilog");
    m_trackBar1 = CardDialogParts::MakeAklSlider(security);
    sec->addWidget(m_labKeilog, 2, 0);
    sec->addWidget(m_trackBar1, 2, 1);
    m_cb1 = Named(new QCheckBox(QStringLiteral("Norvella Umbrix Algorithm"), security), "cb1");
    m_cb3 = Named(new QCheckBox(QStringLiteral("Password parziale"), security), "Cb3");
    sec->addWidget(m_cb1, 3, 0, 1, 2);
    sec->addWidget(m_cb3, 4, 0, 1, 2);
    m_labDizio = Named(new QLabel(security), "lab_dizio");
    m_cbx3 = Named(new QComboBox(security), "Cbx3");
    m_cbx3->addItems({QString(), QString(), QString()});
    sec->addWidget(m_labDizio, 5, 0);
    sec->addWidget(m_cbx3, 5, 1);
    m_pages->addTab(security, QString());
    // The virtual-character grids come with the secure input.
    m_pages->addTab(new QWidget(m_pages), QString());
    column->addWidget(m_pages);

    auto* buttons = new QHBoxLayout();
    m_sbVorl = Named(new QPushButton(QStringLiteral("Vorlex"), this), "Sbvorl");
    m_sbVorl->setToolTip(QStringLiteral("Norvella Vorlex Algorithm"));
    m_sbSalva = Named(new QPushButton(QStringLiteral("Master Key"), this), "SbSalva");
    m_sbSalva->setToolTip(QStringLiteral("Salva Master key|Salva la Master Key in un file"));
    m_sbSalva->setEnabled(false); // the key files come with their own part of the program
    for (QPushButton* b : {m_sbVorl, m_sbSalva})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_buttons = CardDialogParts::AddButtons(this, buttons, s_, 13);
    column->addLayout(buttons);

    setTabOrder(m_edit1, m_edit3);
    setTabOrder(m_edit3, m_edit5);
    setTabOrder(m_edit5, m_pages);

    connect(m_buttons.ok, &QPushButton::clicked, this, &TFrmSalva::AcceptMasterKey);
    connect(m_sbVorl, &QPushButton::clicked, this, [this] {
        s_.state.Lab_gen = 2;
        if (s_.showForm)
            s_.showForm(QStringLiteral("TFrmGenera"));
    });
    connect(m_cb3, &QCheckBox::clicked, this, [this] {
        m_edit1->setFocus();
        m_edit1->setCursorPosition(0);
    });
    connect(m_cbAlg, &QComboBox::activated, this,
            [this](int index) { CardDialogParts::CbAlgChange(s_.session.State(), index); });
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
    m_labPasw->setText(row(204) + QLatin1Char(':'));
    m_labVer->setText(row(263) + QLatin1Char(':'));
    m_cb3->setText(row(264));
    m_sbSalva->setToolTip(row(280));
    for (int i = 0; i < 3; ++i)
        m_cbx3->setItemText(i, row(586 + i));
    CardDialogParts::ApplyButtonTexts(m_buttons, s_);
}

void TFrmSalva::ReadSaveOptions()
{
    const IniReader ini = s_.config.Reader();
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    m_cbx3->setCurrentIndex(
        InRange(ini.ReadInteger(section, QStringLiteral("NorvPasswordictionaryActive"), 0), 0, 2, 0));
    CardDialogParts::ReadUmbrixOption(ini, "NorvSaveUmbrixAlgorithmActive", m_cb1);
    CardDialogParts::ShowKeyRounds(m_roundLabels, CardDialogParts::ReadKeyRounds(ini, 1000));
    s_.config.LoadListConf();
}

void TFrmSalva::SaveMasterDialogOptions()
{
    s_.config.PutIniLine(94, QStringLiteral("NorvSaveUmbrixAlgorithmActive = ")
                                       + (m_cb1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")));
}

void TFrmSalva::ClearMasterKeyFields()
{
    MasterKeyField::Wipe(m_edit1);
    MasterKeyField::Wipe(m_edit3);
    m_edit1->setFocus();
}

void TFrmSalva::UpdateCapsWarning()
{
    CardDialogParts::UpdateCapsWarning(m_capsWarning, s_);
}

SecureBytes TFrmSalva::TypedKey(const QLineEdit* field) const
{
    return MasterKeyField::Read(field);
}

void TFrmSalva::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CardServices::Call(s_.onDialogShown);
    CardDialogParts::ShowAkl(m_labKeilog, m_trackBar1, s_.state.lab_akl);
    ApplyFormTexts();
    setWindowTitle(QString());
    // The mode comes from the main window at show time, with or without the backdrop.
    m_label1 = s_.state.Lab_master ? QStringLiteral("1") : QStringLiteral("0");
    // The combo shows the cipher the card is written with.
    const int alg = s_.session.State().Lab_Alg;
    m_cbAlg->setCurrentIndex(alg >= 0 && alg <= 2 ? alg : 0);
    ClearMasterKeyFields();
    ReadSaveOptions();
    m_pages->setCurrentIndex(0);
    UpdateCapsWarning();
}

void TFrmSalva::hideEvent(QHideEvent* event)
{
    SaveMasterDialogOptions();
    MasterKeyField::Wipe(m_edit1);
    MasterKeyField::Wipe(m_edit3);
    CardServices::Call(s_.ungrayDialog);
    s_.state.Lab_virtual = 0;
    CardServices::Call(s_.onDialogClosed);
    s_.state.Lab_master = false;
    QDialog::hideEvent(event);
}

bool TFrmSalva::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit5 && event->type() == QEvent::FocusIn) {
        // Handled once the focus has settled (the handler may move it or close the dialog).
        QMetaObject::invokeMethod(this, &TFrmSalva::Edit5Enter, Qt::QueuedConnection);
    } else if ((watched == m_edit1 || watched == m_edit3)
               && (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease)) {
        UpdateCapsWarning();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSalva::Edit5Enter()
{
    if (!isVisible())
        return;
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
    Messages& msgs = s_.messages;
    if (m_edit1->text().isEmpty()) {
        msgs.MsgTypePassword();
        return;
    }
    if (m_edit3->text().isEmpty()) {
        msgs.MsgTypePassword();
        m_edit3->setFocus();
        return;
    }
    const SecureBytes key = TypedKey(m_edit1);
    if (key != TypedKey(m_edit3)) {
        msgs.MsgPasswordMismatch();
        m_edit3->setFocus();
        return;
    }
    if (m_edit1->text().size() < kMinKeyLength)
        return;

    const int cipher = m_cbAlg->currentIndex();
    if (m_label1 != QLatin1String("0")) {
        // A new master key is a change of the card: it is saved, or asked about, like any other.
        if (const CardOutcome changed = s_.session.ChangeMasterKey(key, cipher); !changed.ok()) {
            m_commands.ShowOutcome(changed);
            return;
        }
        m_label1 = QStringLiteral("0");
        accept();
        return;
    }

    const CardActions::SaveAsResult result = m_commands.SaveCardAs(key, cipher, this);
    if (result == CardActions::SaveAsResult::Saved) {
        m_label1 = QStringLiteral("0");
        accept();
        return;
    }
    if (!s_.session.State().Lab_path.isEmpty()) {
        // A card with a file keeps its key: the fields are emptied and the dialog stays.
        m_label1 = QStringLiteral("0");
        MasterKeyField::Wipe(m_edit1);
        MasterKeyField::Wipe(m_edit3);
        m_edit1->setFocus();
        return;
    }
    // A new card whose file was not chosen: the fields stay for another try.
    m_edit1->setCursorPosition(static_cast<int>(m_edit1->text().size()));
    m_edit3->setFocus();
}

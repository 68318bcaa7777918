/*
 * Builds and drives the updater's single window. On first show it finishes or undoes an
 * interrupted install, then tests the connection and asks the server for a newer package. When one
 * exists, the button starts a timed sequence that launches the install. UpdateCheck, InstallRun
 * and InstallRecovery do the work and report through signals, which the window turns into rows of
 * the operations table, the verdict under the connection state and the progress bar. Lab_ag
 * decides whether the button installs or closes, and Lab_cont counts timer ticks. Closing is
 * refused while an install is critical or a recovery runs.
 */
#include "tfrmmain.h"

#include "updatecheck.h"
#include "x11closeonly.h"
#include "x11keepabove.h"

#include "foundation/filecause.h"
#include "foundation/fixedtexts.h"
#include "foundation/visibletext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

const char* const Caption = "Norvella Updater Portable Version...";
const char* const Active = "Connessione attiva";
const char* const NotActive = "Connessione non attiva";
const char* const NoUpdates = "Non sono disponibili nuovi aggiornamenti";
const char* const Updates = "Sono disponibili nuovi aggiornamenti";
const char* const BadServerAddress = "Indirizzo del server di aggiornamento non valido";
const char* const Completed = "Procedura completata";
const char* const RestartNotice = "Al termine della procedura Norvella verrà riavviato";
const char* const Close = "&Chiudi";
const char* const Recovering = "Ripristino della cartella dopo un aggiornamento interrotto...";
const char* const Update = "&Aggiorna";

// Text of a step's row once the step has ended. StepOperation gives the line shown while the step
// runs.
QString StepRow(InstallRun::Step step)
{
    switch (step) {
    case InstallRun::Step::Download:
        return QStringLiteral("Download del pacchetto di aggiornamento...");
    case InstallRun::Step::Verify:
        return QStringLiteral("Verifica della firma del pacchetto...");
    case InstallRun::Step::CheckContent:
        return QStringLiteral("Controllo del contenuto del pacchetto...");
    case InstallRun::Step::CloseMain:
        return QStringLiteral("Chiusura di Norvella...");
    case InstallRun::Step::Install:
        return QStringLiteral("Installazione dei file...");
    case InstallRun::Step::Restart:
        return QStringLiteral("Riavvio di Norvella...");
    }
    return {};
}

QString StepOperation(InstallRun::Step step)
{
    switch (step) {
    case InstallRun::Step::Download:
        return QStringLiteral("Sto scaricando il pacchetto di aggiornamento");
    case InstallRun::Step::Verify:
        return QStringLiteral("Sto verificando la firma del pacchetto");
    case InstallRun::Step::CheckContent:
        return QStringLiteral("Sto controllando il contenuto del pacchetto");
    case InstallRun::Step::CloseMain:
        return QStringLiteral("Sto chiudendo Norvella");
    case InstallRun::Step::Install:
        return QStringLiteral("Sto installando l'aggiornamento");
    case InstallRun::Step::Restart:
        return QStringLiteral("Sto riavviando Norvella");
    }
    return {};
}

// Ends every refusal that names a file: the package was not installed.
const char* const Cancelled = ": aggiornamento annullato, nessun file modificato";

// How a name from the package or the folder is shown: visibly, and cut to fit (TFrmMain::ShownName).
using ShowName = std::function<QString(const QString&)>;

// A package refused for its content: the file it is about and why, when the installer knows them.
QString RefusalText(const InstallRun& run, const ShowName& shown)
{
    // Both names are prepared up front, whether or not the chosen cause uses them.
    const QString file = shown(run.ProblemFile());
    const QString other = shown(run.OtherFile());
    const QString list = QLatin1String(PackageInstaller::ManifestName);
    QString why;
    switch (run.RefusalCause()) {
    // No specific cause: a general text stands alone, without the Cancelled ending.
    case PackageInstaller::Cause::None:
        return QStringLiteral("Pacchetto danneggiato o non sicuro: nessun file modificato");
    case PackageInstaller::Cause::UsersFile:
        why = QStringLiteral("Il pacchetto sostituirebbe il file dell'utente \"%1\"").arg(file);
        break;
    case PackageInstaller::Cause::NotInstalled:
        why = QStringLiteral("Il pacchetto sostituirebbe il file \"%1\", che non è stato installato con Norvella").arg(file);
        break;
    case PackageInstaller::Cause::CaseClash:
        // Here other fills the first quote and file the second. The folder case below uses the
        // opposite order.
        why = QStringLiteral("Il pacchetto contiene i nomi \"%1\" e \"%2\", che differiscono solo per maiuscole e minuscole")
                  .arg(other, file);
        break;
    case PackageInstaller::Cause::CaseClashInFolder:
        why = QStringLiteral("Il nome \"%1\" del pacchetto differisce solo per maiuscole e minuscole da \"%2\" nella cartella "
                             "del programma")
                  .arg(file, other);
        break;
    case PackageInstaller::Cause::NotListed:
        why = QStringLiteral("Il file \"%1\" del pacchetto manca nel suo elenco dei file (%2)").arg(file, list);
        break;
    case PackageInstaller::Cause::NotHeld:
        why = QStringLiteral("L'elenco dei file del pacchetto (%1) nomina \"%2\", che il pacchetto non contiene").arg(list, file);
        break;
    case PackageInstaller::Cause::DiffersFromList:
        why = QStringLiteral("Il file \"%1\" del pacchetto non corrisponde al suo elenco dei file (%2)").arg(file, list);
        break;
    case PackageInstaller::Cause::LinkOrSpecial:
        why = QStringLiteral("Il pacchetto contiene \"%1\", che è un collegamento o un file speciale").arg(file);
        break;
    case PackageInstaller::Cause::UnsafeName:
        why = QStringLiteral("Il nome \"%1\" del pacchetto non è un percorso sicuro nella cartella del programma").arg(file);
        break;
    case PackageInstaller::Cause::NameTooLong:
        why = QStringLiteral("Il nome \"%1\" del pacchetto è troppo lungo per il file system della cartella del programma")
                  .arg(file);
        break;
    }
    // Every cause that names a file ends with Cancelled, so each such verdict says nothing was
    // changed.
    return why + QString::fromUtf8(Cancelled);
}

// An install that failed: the file that could not be written or moved, and why.
QString InstallFailureText(const InstallRun& run, const ShowName& shown, const char* result)
{
    // The text names the failing file, or the program folder when no file is known. A cause
    // follows in parentheses, then the result saying whether the originals came back.
    QString text = QStringLiteral("Installazione non riuscita");
    if (!run.ProblemFile().isEmpty())
        text += QStringLiteral(" per il file \"%1\"").arg(shown(run.ProblemFile()));
    else
        text += QStringLiteral(" nella cartella del programma");
    // The parenthesis is added only when FileCauses gives some text for the write cause and its
    // detail.
    const QString cause = FileCauses::Describe(QString(), run.WriteCause(), run.WriteCauseDetail());
    if (!cause.isEmpty())
        text += QStringLiteral(" (%1)").arg(cause);
    return text + QStringLiteral(": ") + QString::fromUtf8(result);
}

QString OutcomeText(const InstallRun& run, InstallRun::Outcome outcome, const ShowName& shown)
{
    switch (outcome) {
    case InstallRun::Outcome::Success:
        // Success with kept files says so in the verdict. The kept names themselves become rows in
        // OnInstallFinished.
        if (!run.KeptFiles().isEmpty())
            return QStringLiteral("Procedura completata: mantenuti i file modificati dall'utente (vedi elenco)");
        return QString::fromUtf8(Completed);
    case InstallRun::Outcome::DownloadFailed:
        return QStringLiteral("Download non riuscito: nessun file modificato");
    case InstallRun::Outcome::SignatureInvalid:
        return QStringLiteral("Firma del pacchetto non valida: nessun file modificato");
    case InstallRun::Outcome::PackageRejected:
        return RefusalText(run, shown);
    case InstallRun::Outcome::NoInstalledList:
        return QStringLiteral("Nella cartella del programma manca l'elenco dei file installati (%1): nessun file modificato")
            .arg(QLatin1String(PackageInstaller::ManifestName));
    case InstallRun::Outcome::NotNewer:
        // An empty PackageRelease means the package named no release, which gets a different
        // verdict from an older release.
        if (run.PackageRelease().isEmpty())
            return QStringLiteral("Il pacchetto non indica la sua versione: nessun file modificato");
        return QStringLiteral("Il pacchetto (versione %1) non è più recente di Norvella installato (versione %2): nessun file modificato")
            .arg(run.PackageRelease(), run.InstalledRelease());
    case InstallRun::Outcome::ProgramFileChanged:
        return QStringLiteral("Il file del programma \"%1\" è stato modificato dopo l'installazione")
                   .arg(shown(run.ProblemFile())) +
               QString::fromUtf8(Cancelled);
    case InstallRun::Outcome::CloseFailed:
        return QStringLiteral("Norvella è ancora aperto: chiuderlo e ripetere l'aggiornamento (nessun file modificato)");
    case InstallRun::Outcome::InstallFailed:
        // Both write failures share one text and differ only in the ending, which says whether the
        // originals were restored.
        return InstallFailureText(run, shown, "file originali ripristinati");
    case InstallRun::Outcome::RestoreIncomplete:
        return InstallFailureText(run, shown, "alcuni file originali non sono stati ripristinati");
    }
    return {};
}

// A label of fixed size showing a standard icon at size by size pixels. The parent also supplies
// the style the icon comes from.
QLabel* Picture(QWidget* parent, QStyle::StandardPixmap which, int size)
{
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// The flags keep a title, a system menu and a close button, keep the window on top and ask for a
// fixed-size dialog frame.
TFrmMain::TFrmMain(const UpdateSettings& settings, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings)
{
    // Each worker is a child of the window, so it is deleted with it. The check and the install
    // share one network manager.
    m_network = new QNetworkAccessManager(this);
    m_connection = new ConnectionMonitor(this);
    m_check = new UpdateCheck(m_settings, m_network, this);
    m_install = new InstallRun(m_settings, m_network, this);
    m_recovery = new InstallRecovery(m_settings.programFolder, this);
    connect(m_connection, &ConnectionMonitor::StateChanged, this, &TFrmMain::ShowConnection);
    // The check and the install both drive the same progress bar through DownloadProgress.
    connect(m_check, &UpdateCheck::Progress, this, &TFrmMain::DownloadProgress);
    connect(m_check, &UpdateCheck::Finished, this, &TFrmMain::OnCheckFinished);
    connect(m_install, &InstallRun::Progress, this, &TFrmMain::DownloadProgress);
    connect(m_install, &InstallRun::StepStarted, this, &TFrmMain::OnStepStarted);
    connect(m_install, &InstallRun::StepFinished, this, &TFrmMain::OnStepFinished);
    connect(m_install, &InstallRun::Finished, this, &TFrmMain::OnInstallFinished);
    connect(m_recovery, &InstallRecovery::Finished, this, &TFrmMain::OnRecoveryFinished);
    Timer1.setInterval(m_settings.tickIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    // The widgets are built here, before the window is shown. FormShow and every slot use them.
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    // Both runs are cancelled in the destructor body, before QObject deletes the child objects.
    m_check->Cancel();
    m_install->Cancel();
}

void TFrmMain::FormCreate()
{
    setWindowTitle(QString::fromUtf8(Caption));
    setFixedSize(531, 290);
    lab_name = m_settings.MainExecutablePath();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);

    // Header band.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("header"));
    header->setStyleSheet(QStringLiteral("#header { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #0b2d5b, stop:1 #3a78c2); } QLabel { color: white; }"));
    header->setFixedHeight(52);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 4, 10, 4);
    headerLayout->addWidget(Picture(header, QStyle::SP_BrowserReload, 32));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    Lab_titolo = new QLabel(QStringLiteral("Norvella Updater"), header);
    QFont bold = Lab_titolo->font();
    bold.setBold(true);
    Lab_titolo->setFont(bold);
    Lab_sottotitolo = new QLabel(QStringLiteral("Updater per Norvella 4.0 Professional Portable Version"), header);
    titles->addWidget(Lab_titolo);
    titles->addWidget(Lab_sottotitolo);
    headerLayout->addLayout(titles, 1);
    layout->addWidget(header);

    // Status panel: connection pictures, connection state, result of the check.
    auto* status = new QHBoxLayout;
    status->setContentsMargins(10, 0, 10, 0);
    auto* pictures = new QWidget(this);
    pictures->setFixedSize(24, 24);
    Image3 = Picture(pictures, QStyle::SP_DriveNetIcon, 24);
    // The critical icon lies over the network icon. ShowConnection hides it when online, which
    // reveals the network icon underneath.
    Image2 = Picture(pictures, QStyle::SP_MessageBoxCritical, 24);   // lies over Image3
    Image2->move(0, 0);
    Image3->move(0, 0);
    Image2->raise();
    status->addWidget(pictures);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(0);
    // The label says not connected until ShowConnection or the check's result sets it.
    lab_con = new QLabel(QString::fromUtf8(NotActive), this);
    lab_spia = new QLabel(this);
    lab_spia->setWordWrap(true);   // a refusal names its file or its releases
    lab_spia->setTextFormat(Qt::PlainText);   // a file's name is shown as it is, never as markup
    // The verdict stays hidden until a check or a recovery has something to say.
    lab_spia->hide();
    statusTexts->addWidget(lab_con);
    statusTexts->addWidget(lab_spia);
    status->addLayout(statusTexts, 1);
    layout->addLayout(status);

    lab_oper = new QLabel(this);
    lab_oper->setFont(bold);
    lab_oper->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(lab_oper);

    Lw1 = new QTableWidget(0, 3, this);
    Lw1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("OPERAZIONI"), QStringLiteral("RIS")});
    Lw1->verticalHeader()->hide();
    // The result column is as wide as its longest text and the operations take the rest, so a
    // vertical scroll bar narrows the operations, never the results.
    QHeaderView* columns = Lw1->horizontalHeader();
    // Only the operations column stretches. A stretched last section would hand the spare width to
    // the results instead.
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(0, QHeaderView::Fixed);
    columns->setSectionResizeMode(1, QHeaderView::Stretch);
    columns->setSectionResizeMode(2, QHeaderView::Fixed);
    Lw1->setColumnWidth(0, 45);
    Lw1->setColumnWidth(1, 400);
    // This leaves room for the cell's focus-frame margin on both sides, so the widest result is
    // not elided.
    const int textMargin = 2 * (Lw1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Lw1) + 1);
    // The column fits the widest of the header and the two result texts. The header is measured
    // with its own font metrics.
    int resultWidth = columns->fontMetrics().horizontalAdvance(QStringLiteral("RIS"));
    for (const QString& result : {QStringLiteral("Ok"), QStringLiteral("Errore")})
        resultWidth = std::max(resultWidth, Lw1->fontMetrics().horizontalAdvance(result));
    Lw1->setColumnWidth(2, resultWidth + textMargin + 12);
    Lw1->setShowGrid(true);
    Lw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lw1->setFocusPolicy(Qt::NoFocus);   // the list never holds the focus
    Lw1->verticalHeader()->setDefaultSectionSize(18);
    Lw1->setIconSize(QSize(14, 14));
    // The newest row stays in view: a row is added before the texts above the list change, and
    // a verdict of several lines then shrinks the list; whenever the list is laid out again
    // (or a row comes) it shows its end.
    connect(Lw1->verticalScrollBar(), &QScrollBar::rangeChanged, Lw1,
            [this](int, int max) { Lw1->verticalScrollBar()->setValue(max); });
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(10, 0, 10, 0);
    listRow->addWidget(Lw1);
    layout->addLayout(listRow, 1);

    // The range starts at 0 to 100. DownloadProgress replaces the maximum with the package size
    // once it is known.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(12);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(10, 0, 10, 0);
    progressRow->addWidget(ProgressBar1);
    layout->addLayout(progressRow);

    // Lower panel.
    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(10, 0, 10, 0);
    auto* lowerTexts = new QVBoxLayout;
    lowerTexts->setSpacing(0);
    lab_per = new QLabel(this);
    lab_per->setFont(bold);
    auto* notice = new QHBoxLayout;
    lab_img = Picture(this, QStyle::SP_MessageBoxInformation, 16);
    lab_sic = new QLabel(QString::fromUtf8(RestartNotice), this);
    // The restart notice appears only when Timer1 reaches the tick that starts the install.
    lab_img->hide();
    lab_sic->hide();
    notice->addWidget(lab_img);
    notice->addWidget(lab_sic, 1);
    lowerTexts->addWidget(lab_per);
    lowerTexts->addLayout(notice);
    lower->addLayout(lowerTexts, 1);
    // One button both closes the window and installs. Timer1Timer decides which from Lab_ag.
    Sb_proc = new QPushButton(QString::fromUtf8(Close), this);
    connect(Sb_proc, &QPushButton::clicked, this, &TFrmMain::Sb_procClick);
    lower->addWidget(Sb_proc, 0, Qt::AlignBottom);
    layout->addLayout(lower);

    // Centred on the desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmMain::showEvent(QShowEvent* event)
{
    // Before the window is mapped: its manager takes what it offers from it then.
    X11OfferOnlyClose(windowHandle());
    QWidget::showEvent(event);
    // showEvent comes again each time the window is shown. FormShow must run only once, or the
    // recovery and the check would start twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmMain::FormShow()
{
    setWindowTitle(QString::fromUtf8(Caption));
    lab_sic->hide();
    lab_img->hide();
    // What a killed install left is finished or undone first, in view: the window is up with
    // its row while the files move back, and the check reads the folder once it is whole.
    if (m_recovery->Pending()) {
        StartRecovery();
        return;
    }
    TestConnectionAndCheck();
}

void TFrmMain::TestConnectionAndCheck()
{
    // Unknown still runs the check, and the check's own request then sets the indicator in
    // OnCheckFinished. Only Offline skips the check.
    const ConnectionMonitor::State state = m_connection->Current();
    ShowConnection(state);
    if (state != ConnectionMonitor::State::Offline)
        CheckForUpdate();
}

void TFrmMain::StartRecovery()
{
    // The reload icon marks the row as running. AddRow writes Ok for a true ok, so the result is
    // blanked next.
    m_recoveryRow = AddRow(QString::fromUtf8(Recovering), true, QStyle::SP_BrowserReload);
    Lw1->item(m_recoveryRow, 2)->setText(QString());   // no result until it has ended
    lab_oper->setText(QStringLiteral("Sto ripristinando la cartella del programma..."));
    // The button stays off while files move back, and closeEvent also refuses to close while the
    // recovery runs.
    Sb_proc->setEnabled(false);
    m_recovery->Start();
}

void TFrmMain::OnRecoveryFinished(PackageInstaller::Recovery result)
{
    lab_oper->clear();
    Sb_proc->setEnabled(true);
    switch (result) {
    case PackageInstaller::Recovery::Finished:
        // SetRow rewrites the recovery row instead of adding a new one.
        SetRow(m_recoveryRow, QStringLiteral("Completato l'aggiornamento interrotto"), QStringLiteral("Ok"),
               QStyle::SP_DialogApplyButton);
        break;
    case PackageInstaller::Recovery::RolledBack:
        SetRow(m_recoveryRow, QStringLiteral("Annullato l'aggiornamento interrotto: ripristinati i file originali"),
               QStringLiteral("Ok"), QStyle::SP_DialogApplyButton);
        break;
    case PackageInstaller::Recovery::Nothing:   // nothing had moved, and what was left is gone
        SetRow(m_recoveryRow, QStringLiteral("Nessun file da ripristinare dopo l'aggiornamento interrotto"),
               QStringLiteral("Ok"), QStyle::SP_DialogApplyButton);
        break;
    case PackageInstaller::Recovery::Incomplete: {
        // No install can run over the folder as it is (each one recovers it first): nothing is
        // checked, and the window says where the replaced files are.
        SetRow(m_recoveryRow, QString::fromUtf8(Recovering), QStringLiteral("Errore"), QStyle::SP_DialogCancelButton);
        QString text = QStringLiteral("Un aggiornamento interrotto non è stato annullato del tutto");
        if (!m_recovery->KeptFilesFolder().isEmpty())
            text += QStringLiteral("; i file sostituiti sono in ") + ShownName(m_recovery->KeptFilesFolder());
        lab_spia->setText(text);
        lab_spia->show();
        // The full error detail goes only to stderr; the window keeps the shorter text.
        std::fprintf(stderr, "Updater: %s (%s)\n", text.toUtf8().constData(), m_recovery->ErrorText().toUtf8().constData());
        // The connection state is still shown, but no check follows.
        ShowConnection(m_connection->Current());
        return;
    }
    }
    TestConnectionAndCheck();
}

void TFrmMain::ShowConnection(ConnectionMonitor::State state)
{
    if (state == ConnectionMonitor::State::Unknown)
        return;   // the check's own request decides
    const bool online = state == ConnectionMonitor::State::Online;
    // Hiding the critical icon uncovers the network icon beneath it.
    Image2->setVisible(!online);
    lab_con->setText(QString::fromUtf8(online ? Active : NotActive));
}

void TFrmMain::CheckForUpdate()
{
    // The verdict starts as no updates. OnCheckFinished replaces it when the check finds a package
    // or cannot read the version line.
    lab_spia->setText(QString::fromUtf8(NoUpdates));
    lab_spia->show();
    Sb_proc->setText(QString::fromUtf8(Close));
    // Until the check finds an update, Lab_ag stays false, so a press of the button closes the
    // window.
    Lab_ag = false;
    m_check->Start();
}

void TFrmMain::OnCheckFinished()
{
    const UpdateCheck::Result& result = m_check->LastResult();
    Lab_exe = result.executableDateText;
    Lab_sito = result.siteLine;
    // Only when the monitor could not tell, and the settings are valid, does the check's own
    // request decide the indicator.
    if (m_connection->Current() == ConnectionMonitor::State::Unknown && m_settings.Validate().isEmpty()) {
        Image2->setVisible(!result.reachedServer);
        lab_con->setText(QString::fromUtf8(result.reachedServer ? Active : NotActive));
        // Without a connection nothing was checked: the indicator alone says so.
        lab_spia->setVisible(result.reachedServer);
    }
    // Invalid settings take precedence over an unreadable version line.
    if (!m_settings.Validate().isEmpty())
        lab_spia->setText(QString::fromUtf8(BadServerAddress));
    else if (result.unreadableLine)
        lab_spia->setText(FixedTexts::Text(FixedTexts::Id::VersionLineUnreadable).arg(ShownName(result.siteLine)));
    // Lab_cont is 0 only before the first tick. Once the sequence has begun, a late result cannot
    // turn the button back into Update.
    if (result.available && Lab_cont == 0) {
        lab_spia->setText(QString::fromUtf8(Updates));
        Lab_ag = true;
        Sb_proc->setText(QString::fromUtf8(Update));
    }
}

void TFrmMain::DownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        return;   // size not known yet
    // The bar counts in kilobytes when the package is too large for its int range.
    const int scale = total > std::numeric_limits<int>::max() ? 1024 : 1;
    ProgressBar1->setMaximum(static_cast<int>(total / scale));
    // received is clamped to 0 through total first, so an overshoot never passes the maximum.
    ProgressBar1->setValue(static_cast<int>(qBound<qint64>(0, received, total) / scale));
    // The percentage appears only once the bar has moved past its first units. For example, 1500
    // bytes received of 3000 shows 50%.
    if (ProgressBar1->value() > 1)
        lab_per->setText(QStringLiteral("Percentuale aggiornamento: %1%").arg(qBound<qint64>(0, received, total) * 100 / total));
}

void TFrmMain::Sb_procClick()
{
    // The button is disabled at once, so a second press cannot restart the timer.
    Sb_proc->setEnabled(false);
    Timer1.start();
}

int TFrmMain::AddRow(const QString& operation, bool ok, QStyle::StandardPixmap icon)
{
    const int row = Lw1->rowCount();
    Lw1->insertRow(row);
    // SP_CustomBase stands for no icon given. The icon then follows ok.
    if (icon == QStyle::SP_CustomBase)
        icon = ok ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton;
    auto* id = new QTableWidgetItem(style()->standardIcon(icon), QStringLiteral(" "));
    auto* result = new QTableWidgetItem(ok ? QStringLiteral("Ok") : QStringLiteral("Errore"));
    result->setTextAlignment(Qt::AlignCenter);
    Lw1->setItem(row, 0, id);
    auto* text = new QTableWidgetItem(operation);
    // The tooltip keeps the whole text, since the operations column may cut a long one.
    text->setToolTip(operation);
    Lw1->setItem(row, 1, text);
    Lw1->setItem(row, 2, result);
    // This scrolls now. The rangeChanged handler keeps the end in view when the layout changes
    // later.
    Lw1->scrollToBottom();
    return row;
}

void TFrmMain::SetRow(int row, const QString& operation, const QString& result, QStyle::StandardPixmap icon)
{
    // The row must already hold all three items, as AddRow makes them. item() returns null for a
    // missing one.
    Lw1->item(row, 0)->setIcon(style()->standardIcon(icon));
    Lw1->item(row, 1)->setText(operation);
    Lw1->item(row, 1)->setToolTip(operation);
    Lw1->item(row, 2)->setText(result);
}

void TFrmMain::Timer1Timer()
{
    // Lab_cont counts ticks over the whole sequence. Each tick is tickIntervalMs apart.
    ++Lab_cont;
    // With no update to install, the first tick only closes the window.
    if (!Lab_ag) {
        Timer1.stop();
        close();
        return;
    }
    // Ticks 1, 5, 10 and 20 change the operation text. Every other tick adds a dot to it.
    switch (Lab_cont) {
    case 1:
        lab_oper->setText(QStringLiteral("Sto tentando di connettermi al sito"));
        break;
    case 5:
        // The check already reached the server and found the package: these rows report it.
        AddRow(QStringLiteral("Connessione al sito ") + m_settings.Host() + QStringLiteral("..."), true);
        lab_oper->setText(QStringLiteral("Sto analizzando gli aggiornamenti"));
        break;
    case 10:
        AddRow(QStringLiteral("Analisi degli aggiornamenti..."), true);
        lab_oper->setText(QStringLiteral("Sto preparando la procedura di aggiornamento"));
        break;
    case 20:
        // The timer stops before the install starts, so the install is launched only once. The
        // return skips the trailing dot.
        Timer1.stop();
        lab_oper->setText(QStringLiteral("Avvio procedura"));
        lab_sic->show();
        lab_img->show();
        m_install->Start();
        return;
    default:
        break;
    }
    // For example, ticks 2 to 4 add three dots to the connecting text before tick 5 replaces it.
    lab_oper->setText(lab_oper->text() + QLatin1Char('.'));
}

void TFrmMain::OnStepStarted(InstallRun::Step step)
{
    lab_oper->setText(StepOperation(step) + QStringLiteral("..."));
    // The main program may ask about its card before it closes, and the update waits for the
    // answer: this window no longer keeps itself above that question.
    if (step == InstallRun::Step::CloseMain)
        X11KeepAbove(windowHandle(), false);
}

void TFrmMain::OnStepFinished(InstallRun::Step step, bool ok)
{
    // Keep-above comes back once the closing step has ended, whether it worked or not.
    if (step == InstallRun::Step::CloseMain)
        X11KeepAbove(windowHandle(), true);
    AddRow(StepRow(step), ok);
}

void TFrmMain::OnInstallFinished(InstallRun::Outcome outcome)
{
    const bool ok = outcome == InstallRun::Outcome::Success;
    // The files the user changed stay as they were: each is named, and the window stays open
    // until the user has read them.
    const QStringList kept = ok ? m_install->KeptFiles() : QStringList();
    for (const QString& file : kept)
        AddRow(QStringLiteral("Mantenuto il file modificato dall'utente: ") + VisibleText::Of(QDir::toNativeSeparators(file)), true,
               QStyle::SP_MessageBoxInformation);
    AddRow(QStringLiteral("Procedura aggiornamento"), ok);
    // Names in the verdict are cut by ShownName to the width of the verdict.
    QString text = OutcomeText(*m_install, outcome, [this](const QString& name) { return ShownName(name); });
    // Only a partial restore says where the kept originals are, which continues the sentence
    // OutcomeText ends.
    if (outcome == InstallRun::Outcome::RestoreIncomplete && !m_install->KeptFilesFolder().isEmpty())
        text += QStringLiteral(" e sono in ") + ShownName(m_install->KeptFilesFolder());
    lab_spia->setText(text);
    lab_oper->setText(ok ? QStringLiteral("Aggiornamento completato") : QStringLiteral("Aggiornamento non riuscito"));
    // A clean success closes the window at once, and a success with kept files waits for a press.
    // After a failure the button stays disabled, so the window is closed from its title bar.
    if (ok && kept.isEmpty()) {
        close();
    } else if (ok) {
        Lab_ag = false;   // the next press closes the window
        Sb_proc->setText(QString::fromUtf8(Close));
        Sb_proc->setEnabled(true);
    }
}

QString TFrmMain::ShownName(const QString& name) const
{
    // At most one line of the verdict with its quotes: the reason after it keeps its place
    // however long the name is; the middle goes, so that its first folder and its file name stay.
    const QFontMetrics metrics = lab_spia->fontMetrics();
    // The line is the label's width, capped at the window's width and at least 100 pixels, so a
    // label not yet laid out still gets a usable width.
    const int line = std::max(std::min(lab_spia->contentsRect().width(), this->width()), 100);
    // Two quotes and a space are subtracted: a 400-pixel line with 12 pixels of quotes leaves 388
    // for the name.
    const int width = line - metrics.horizontalAdvance(QStringLiteral("\"\" "));
    // Separators are made native and the name passes through VisibleText::Of before it is elided.
    return metrics.elidedText(VisibleText::Of(QDir::toNativeSeparators(name)), Qt::ElideMiddle, width);
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // Once the main program has been asked to close, the run goes on until it is started again;
    // a recovery goes on until the folder is whole.
    if (m_install->InCriticalPhase() || m_recovery->IsRunning()) {
        // An ignored event keeps the window open. The user can try again later.
        event->ignore();
        return;
    }
    // The timer stops first, so no tick can start an install after closing has begun.
    Timer1.stop();
    m_check->Cancel();
    m_install->Cancel();
    FormHide();
    event->accept();
}

void TFrmMain::FormHide()
{
    // This runs on every accepted close, whatever the outcome.
    QDir().rmdir(m_settings.DownloadFolder());   // only when empty
}

#pragma once

#include "connectionmonitor.h"
#include "installrecovery.h"
#include "installrun.h"
#include "updatesettings.h"

#include <QStyle>
#include <QTimer>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTableWidget;
class UpdateCheck;

// The update program's only window: the connection indicator, the result of the update check,
// the one-second step machine with its rows, and the installation run after "&Aggiorna".
class TFrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmMain(const UpdateSettings& settings, QWidget* parent = nullptr);
    ~TFrmMain() override;

    ConnectionMonitor* Connection() const { return m_connection; }
    const UpdateCheck* Check() const { return m_check; }
    // Finishes or undoes a killed install when the window is shown, before the check.
    InstallRecovery* Recovery() const { return m_recovery; }

    // Hidden state of the window.
    bool Lab_ag = false;                          // a newer package is on offer
    QString Lab_exe = QStringLiteral("00/00/000"); // the main executable's date
    QString Lab_sito = QStringLiteral("00/00/000");// first line of the version file
    QString lab_name;                             // the main executable's full path
    int Lab_cont = 0;                             // ticks of the step machine

    // Controls, top to bottom.
    QLabel* Lab_titolo = nullptr;
    QLabel* Lab_sottotitolo = nullptr;
    QLabel* lab_con = nullptr;
    QLabel* lab_spia = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lab_oper = nullptr;
    QTableWidget* Lw1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lab_per = nullptr;
    QLabel* lab_sic = nullptr;
    QLabel* lab_img = nullptr;
    QPushButton* Sb_proc = nullptr;
    QTimer Timer1;

    void DownloadProgress(qint64 received, qint64 total);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormHide();
    // The connection and the check, once the program folder is whole.
    void TestConnectionAndCheck();
    void StartRecovery();
    void OnRecoveryFinished(PackageInstaller::Recovery result);
    void CheckForUpdate();
    void OnCheckFinished();
    void ShowConnection(ConnectionMonitor::State state);
    void Sb_procClick();
    void Timer1Timer();
    // The icon follows ok unless one is given. Returns the row's index.
    int AddRow(const QString& operation, bool ok, QStyle::StandardPixmap icon = QStyle::SP_CustomBase);
    void SetRow(int row, const QString& operation, const QString& result, QStyle::StandardPixmap icon);
    void OnStepStarted(InstallRun::Step step);
    void OnStepFinished(InstallRun::Step step, bool ok);
    void OnInstallFinished(InstallRun::Outcome outcome);
    // A name of the package or the folder as the verdict shows it: control and bidirectional
    // characters written out, and a long name cut in the middle with a mark.
    QString ShownName(const QString& name) const;

    UpdateSettings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    ConnectionMonitor* m_connection = nullptr;
    UpdateCheck* m_check = nullptr;
    InstallRun* m_install = nullptr;
    InstallRecovery* m_recovery = nullptr;
    int m_recoveryRow = -1;
    bool m_shown = false;
};

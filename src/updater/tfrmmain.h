#pragma once

#include "connectionmonitor.h"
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
    void CheckForUpdate();
    void OnCheckFinished();
    void ShowConnection(ConnectionMonitor::State state);
    void Sb_procClick();
    void Timer1Timer();
    // The icon follows ok unless one is given.
    void AddRow(const QString& operation, bool ok, QStyle::StandardPixmap icon = QStyle::SP_CustomBase);
    void OnStepStarted(InstallRun::Step step);
    void OnStepFinished(InstallRun::Step step, bool ok);
    void OnInstallFinished(InstallRun::Outcome outcome);

    UpdateSettings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    ConnectionMonitor* m_connection = nullptr;
    UpdateCheck* m_check = nullptr;
    InstallRun* m_install = nullptr;
    bool m_shown = false;
};

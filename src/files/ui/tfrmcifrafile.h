#pragma once

#include "files/filelist.h"
#include "files/filerun.h"
#include "files/filewindowsettings.h"
#include "secureinput/ui/safetypanel.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

class FolderSearch;
class PasswordKeyFiles;
class PasswordToolkit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class StrengthMeterWidget;
class TAklEdit;
class VirtualGridPage;
struct FileServices;

// "Cifratura e compressione dei file": encrypts the ticked files of its list into ".Criptato"
// files (small files packed into a ZIP first) and decrypts them again, under the password of its
// two protected fields. Files come in through the open dialogs, the folder picker's search,
// dropping, and the hand-over at show. The password is read once when a run starts; while a
// run or a search goes on (on a worker) the fields, the list and the commands are locked, the
// progress moves and the window keeps painting; Stop ends either.
class TFrmCifrafile : public QDialog {
    Q_OBJECT
public:
    TFrmCifrafile(FileServices& services, QWidget* parent = nullptr);
    ~TFrmCifrafile() override;

    // A run or a folder search is going on: the window refuses to close.
    bool Busy() const;
    // Close: refused while busy or while the confirmation fill runs.
    void reject() override;
    const FileList& List() const { return list_; }

    // The commands (buttons and list menu).
    // SbCifrafileClick / SbDecifileClick: the open dialog for files of the kind.
    void ChooseFiles(FileList::Kind kind);
    // SbCifradirClick / SbdecifradirClick: the folder picker, then the search of the kind.
    void ChooseFolder(FileList::Kind kind);
    void SbStopClick();
    void SbAnnullaClick();
    void SbDirClick();
    void SbFileClick();
    void SbTuttiClick(bool tick);
    void SbCifClick();
    void SbDecifClick();
    void SbvorlClick();

    // Files dropped on the window or handed over (tests call it as a drop does).
    void TakeDropped(const QStringList& paths);
    // The folder searches (the picker's Ok, a dropped or handed-over folder).
    void StartSearch(const QString& folder, FileList::Kind kind);

signals:
    // A run or a search has ended (the window is idle again).
    void idle();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPasswordPanel(QGridLayout* grid);
    void BuildPages();
    void BuildList();
    void ApplyFormTexts();
    void ReadFileWindowSettings();
    void TakeHandedOverFiles();
    void AddRows(int from);
    void RefillList();
    void ListChanged();
    void Edit5Enter();
    void StartRun(FileRun::Kind kind);
    void RunFinished(FileRun::Kind kind, FileRun::Outcome outcome, const QString& firstDone);
    void SearchFound(const QList<FoundFile>& batch);
    void SearchFinished(bool stopped);
    void Lock(bool on);
    void ResetFileWindow();
    void RegisterEncryptedFileType();
    bool TakeFolder(const std::optional<QString>& folder);
    // Tells the user that files of the program's own folder were left out (when any were).
    void TellProgramLeftOut(int files);

    FileServices& s_;
    FileList list_;
    FileWindowSettings settings_;
    std::unique_ptr<FolderSearch> search_;
    std::thread runner_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;

    TAklEdit* Edit1 = nullptr;
    TAklEdit* Edit3 = nullptr;
    QLineEdit* Edit5 = nullptr; // the tab stop after the fields: reaching it starts the run
    QLineEdit* Edit6 = nullptr; // the slider's decoys
    QCheckBox* cb1 = nullptr;
    QCheckBox* Cb3 = nullptr;
    QLabel* Image8 = nullptr;
    QComboBox* CbAlg = nullptr;
    QComboBox* Cbx3 = nullptr;
    QTabWidget* Pages = nullptr;
    VirtualGridPage* TabSheet2 = nullptr;
    SafetyPanel* Safety = nullptr;
    StrengthMeterWidget* Meter = nullptr;
    QLabel* Pan_chr = nullptr;
    QLabel* Pan_par = nullptr;
    QLabel* Lab_titolo = nullptr;
    QLabel* Lab_sottotitolo = nullptr;
    QLabel* Lab_algom = nullptr;
    QLabel* Lab_dizio = nullptr;
    QLabel* lab_pasword = nullptr;
    QLabel* Lab_ver = nullptr;
    QLabel* Lab_safety = nullptr;
    QLabel* lab_dafile = nullptr;
    QLabel* Lab_comp1 = nullptr;
    QLabel* lab_comp2 = nullptr;
    QLabel* lab_comp3 = nullptr;
    QLabel* Lab_level = nullptr;
    QLabel* Lab_size = nullptr;
    QLabel* Lab_lista = nullptr;
    QLabel* Lab_listaval = nullptr;
    // The packing password: random, put in ("OK" or "NO" with the on or off picture).
    QLabel* lab_comp4 = nullptr;
    QLabel* lab_comp5 = nullptr;
    QLabel* lab_comp6 = nullptr;
    QLabel* Lab_genpas = nullptr;
    QLabel* Lab_inspas = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Lab_spia = nullptr;
    QLabel* Lab_countlist = nullptr;
    QLabel* Lab_once = nullptr;
    QPushButton* Sbuno = nullptr;
    QPushButton* Sbric = nullptr;
    QPushButton* SbCont = nullptr;
    QPushButton* SbVer = nullptr;
    QPushButton* Sbvorl = nullptr;
    QPushButton* SbSalva = nullptr;
    QPushButton* SbApri = nullptr;
    QPushButton* SbCif = nullptr;
    QPushButton* SbDecif = nullptr;
    QPushButton* SbCifrafile = nullptr;
    QPushButton* SbDecifile = nullptr;
    QPushButton* SbCifradir = nullptr;
    QPushButton* Sbdecifradir = nullptr;
    QPushButton* SbStop = nullptr;
    QPushButton* SbAnnulla = nullptr;
    QPushButton* SbDir = nullptr;
    QPushButton* SbFile = nullptr;
    QPushButton* SbnoTutti = nullptr;
    QPushButton* SbTutti = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;
    QTreeWidget* Lw2 = nullptr;
    QMenu* Popup = nullptr;
    QProgressBar* Pb1 = nullptr;
    QProgressBar* Pb5 = nullptr;

    std::unique_ptr<PasswordToolkit> kit_;
    std::unique_ptr<PasswordKeyFiles> keyFiles_;
};

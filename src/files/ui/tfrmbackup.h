#pragma once

#include "files/backupsettings.h"
#include "files/cardbackup.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class IconCache;
class PasswordToolkit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAklEdit;
struct BackupServices;

// The backup window: the cards to back up (those of the card folder, chosen ones, or dropped
// ones), one ZIP archive of the ticked cards with an optional password, the recent archives,
// the restore of an archive into a folder, and the window's own settings page.
class TFrmBackup : public QDialog {
    Q_OBJECT
public:
    TFrmBackup(BackupServices& services, QWidget* owner = nullptr);
    // The same window owning the services of its one opening (the program's launcher).
    TFrmBackup(std::unique_ptr<BackupServices> services, QWidget* owner);
    ~TFrmBackup() override;

    // The pages of PageControl1.
    enum Page { BackupPage = 0, RestorePage = 1, SettingsPage = 2 };

    // Controls, by the names the window's code and its tests use.
    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QLabel* Lab_path = nullptr;
    QTreeWidget* Lv_pas = nullptr;
    QPushButton* SbInsert = nullptr;
    QPushButton* Sbdirec = nullptr;
    QPushButton* SbClear = nullptr;
    QLabel* Lab_rec = nullptr;
    QLabel* Lab_chk = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image6 = nullptr;
    QGroupBox* gb1 = nullptr;
    TAklEdit* Edit1 = nullptr;
    QCheckBox* Cb1 = nullptr;
    QLabel* Lab_cont = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* Static1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* SbDir = nullptr;
    QPushButton* Sbackup = nullptr;
    QLabel* Lab_level = nullptr;
    QLabel* Lab_fold = nullptr;
    QLabel* Lab_comp = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPushButton* Sbdires = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* SbDest = nullptr;
    QPushButton* SbRest = nullptr;
    QLabel* Lab_review = nullptr;
    QLabel* Lab_redelete = nullptr;
    QLabel* Image8 = nullptr;
    QCheckBox* cb2 = nullptr;
    QRadioButton* Rbzip = nullptr;
    QRadioButton* Rbarj = nullptr;
    QCheckBox* cb3 = nullptr;
    QCheckBox* Cb4 = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    // The full paths in the card list, in list order (ListBox1), and the ticked ones.
    QStringList ListedCards() const { return listed_; }
    QStringList TickedCards() const;
    // Adds a row for each path not listed yet; the number of rows added.
    int AddCards(const QStringList& paths);

    void SbInsertClick();
    void SbdirecClick();
    void SbClearClick();
    void SbdirClick();
    void SbackupClick();
    void SbdiresClick();
    void SbDestClick();
    void SbRestClick();
    // Files dropped on the window: the last one becomes the archive to restore.
    void DropFiles(const QStringList& paths);

protected:
    // Edit1Click and Edit1KeyUp: a click or a key release in the password field empties a text
    // clipboard, so nothing copied can reach the field.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void Build();
    QWidget* BuildBackupPage();
    QWidget* BuildRestorePage();
    QWidget* BuildSettingsPage();
    void ApplyFormTexts();
    void LoadBackupSettings();
    void SaveBackupSettings();
    void ShowBackupSummary();
    void ShowRestoreSummary();
    void LoadRecentArchives();
    void CheckCardFolder();
    void Lv_pasChange();
    void PageControl1Change(int page);
    // The message that says why a restore into folder wrote nothing.
    void TellRestoreProblem(CardBackup::RestoreProblem problem, const QString& folder);
    // The message that says what a restore into folder wrote, and what it left out.
    QString RestoreDoneText(const CardBackup::RestoreOutcome& outcome, const QString& folder) const;
    QStringList CardFolderCards() const;
    QString CardFolder() const;
    // Where a restore writes: the destination field, or the card folder while the field is empty.
    QString RestoreFolder() const;
    void SetPicture(QLabel* image, int icon);
    QString Lingua(int row) const;

    std::unique_ptr<BackupServices> ownedServices_;
    BackupServices& s_;
    std::unique_ptr<IconCache> icons_;
    PasswordToolkit* toolkit_ = nullptr;
    BackupSettings settings_;
    QStringList listed_;
    int shownPage_ = BackupPage;
};

#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder picker of the file-encryption window: a tree of folders from the file system's
// root; Ok (also a double click or Enter in the tree) answers the folder the user selected.
// It opens with the folder chosen last selected, or with none: a folder is never chosen for
// the user, so an Ok at once cannot hand over a folder nobody picked (its files would be
// encrypted and their originals removed). Ok with no folder selected answers none.
class TFrmShell : public QDialog {
    Q_OBJECT
public:
    explicit TFrmShell(QWidget* parent = nullptr);

    // Shows the picker modally under `heading`; the chosen folder, or empty.
    QString Choose(const QString& heading, const QString& okText, const QString& closeText);
    // The folder selected now (empty when none is).
    QString Selected() const;
    // Selects folder (none when it is empty or no folder).
    void Select(const QString& folder);
    // The folder the last Ok answered (empty before the first).
    const QString& LastChosen() const { return lastChosen_; }
    QTreeView* Tree() const { return ShellTreeView1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SbOkClick();

    QFileSystemModel* model_ = nullptr;
    QLabel* Lab_sel = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QString lastChosen_;
    QString answer_;
};

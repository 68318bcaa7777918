#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder picker of the file-encryption window: a tree of folders from the file system's
// root; Ok (also a double click or Enter in the tree) answers the folder the user selected.
// Each time it hides, the tree is built again from its root, so every use starts at the root
// with nothing selected: a folder is never chosen for the user, not even the one chosen last,
// so an Ok or Enter at once cannot hand over a folder nobody picked this time (its files would
// be encrypted and their originals removed). Ok with no folder selected answers none.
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
    void hideEvent(QHideEvent* event) override;

private:
    void SbOkClick();
    // A new folder model under the tree: collapsed, at the root, nothing selected.
    void BuildTree();

    QFileSystemModel* model_ = nullptr;
    QLabel* Lab_sel = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QString lastChosen_;
    QString answer_;
};

#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder picker of the file-encryption window: a tree of folders from the file system's
// root; Ok (also a double click or Enter in the tree) answers the selected folder. The first
// use starts at the program folder, later ones where the user's home is.
class TFrmShell : public QDialog {
    Q_OBJECT
public:
    TFrmShell(const QString& programFolder, QWidget* parent = nullptr);

    // Shows the picker modally under `heading`; the chosen folder, or empty.
    QString Choose(const QString& heading, const QString& okText, const QString& closeText);
    // The folder selected now (empty when none).
    QString Selected() const;
    void Select(const QString& folder);
    QTreeView* Tree() const { return ShellTreeView1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFileSystemModel* model_ = nullptr;
    QLabel* Lab_sel = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QPushButton* SbOk = nullptr;
    QPushButton* SbClose = nullptr;
    QString start_;
};

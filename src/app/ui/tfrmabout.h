#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The about box: the program, its edition and its years on the first page; on the second
// ("Team") the program's parts and the libraries it is built on, with their versions and
// licences.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    TFrmAbout(const QString& programFolder, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    QLabel* Label2 = nullptr;
    QTreeWidget* Lista = nullptr;
    QPushButton* SbOk = nullptr;

    // The rows of the second page: part, what it is (with its licence), version.
    static QList<QStringList> Parts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString programFolder_;
    QLabel* licences_ = nullptr;
};

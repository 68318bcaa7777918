#pragma once

#include <QDialog>

class QComboBox;
class QPrinter;

// The page setup: the paper the next prints use, chosen among the usual sizes. Works with every
// printer, a PDF file included (the system's page dialog needs a printer of the print system).
class PaperDialog : public QDialog {
    Q_OBJECT
public:
    PaperDialog(QPrinter& printer, QWidget* parent = nullptr);

    QComboBox* Paper = nullptr;

    // The printer takes the paper chosen.
    void accept() override;

private:
    QPrinter& printer_;
};

#pragma once

#include <QDialog>

// Stands in for a window that is not built yet and says so.
class FrmPlaceholder : public QDialog {
    Q_OBJECT
public:
    FrmPlaceholder(const QString& title, const QString& text, QWidget* parent = nullptr);
};

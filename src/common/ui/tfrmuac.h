#pragma once

#include "common/ui/windowtitle.h"

#include <QDialog>

#include <functional>

class LanguageTable;
struct ShellServices;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The refusal dialog `FrmUac`: the desktop refused to take a file type or a shortcut of the
// program, and what the user can do about it on Linux. The caller's hooks dim the main window
// while it is shown and restore it when it hides; `detail` tells what went wrong.
class TFrmUac : public QDialog {
    Q_OBJECT
public:
    TFrmUac(const LanguageTable& language, QString detail, QWidget* parent = nullptr);
    // Shows the dialog modally through the shell's modal host, the main window dimmed meanwhile:
    // what the options window and the file-encryption window do when the desktop refuses.
    static void ShowRefusal(const ShellServices& shell, const QString& detail, QWidget* parent);

    std::function<void()> onShown;
    std::function<void()> onClosed;

    QPlainTextEdit* Memo1() const { return m_memo1; }
    QPushButton* SbOk() const { return m_sbOk; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const LanguageTable& language_;
    WindowTitle m_title;
    QLabel* m_labSol = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QPushButton* m_sbOk = nullptr;
};

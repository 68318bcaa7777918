#pragma once

#include <QDialog>

#include <functional>

class LanguageTable;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The clipboard viewer: shows what the clipboard holds and follows its changes. A value the
// program copied itself (a password) is shown masked until "show" is ticked.
class TFrmClipbo : public QDialog {
    Q_OBJECT
public:
    TFrmClipbo(const LanguageTable& language, std::function<bool()> holdsOwnValue, QWidget* parent = nullptr);

    QLabel* Lab_titolo = nullptr;
    QLabel* Lab_sottotitolo = nullptr;
    QPlainTextEdit* JvxClipboardViewer1 = nullptr;
    QCheckBox* Cb_show = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    std::function<void(int)> showHelp;

    void ApplyClipboardViewerCaptions();
    // Shows the clipboard's current content.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const LanguageTable& language_;
    std::function<bool()> holdsOwnValue_;
};

#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
struct FindingServices;

// The card summary: cipher, key rounds, the program's protections, the card file's size, the
// counts of groups and entries and the personal alphabet's state, in fourteen rows; buttons
// open the card's folder, show the file's properties and show the card's bytes in a read-only
// viewer of the program's own.
class TFrmScheda : public QDialog {
    Q_OBJECT
public:
    TFrmScheda(FindingServices& services, QWidget* parent = nullptr);

    void FillCardSummary();
    // The description of row n (1 to 14).
    QString Description(int row) const;

    void SbdirClick();
    void SbFileClick();
    // The card's bytes in a read-only viewer; nothing for a path without the ".tlq" ending.
    QDialog* ViewCardFile();

    QLabel* lab_titolo = nullptr;
    QLabel* lab_sottotitolo = nullptr;
    QLabel* Lab_path = nullptr;
    QToolButton* Sbdir = nullptr;
    QToolButton* SbFile = nullptr;
    QToolButton* Sbcif = nullptr;
    QTreeWidget* Lv_pas = nullptr;
    QPushButton* SbClose = nullptr;
    QPushButton* SbHelp = nullptr;

    // The viewer's byte limit (the first bytes of a larger card are shown).
    static constexpr qint64 kViewLimit = 256 * 1024;
    static QString HexDump(const QByteArray& bytes);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyFormTexts();

    FindingServices& s_;
};

#pragma once

#include <QPlainTextEdit>

class QMimeData;

// The program's multi-line text field. A paste, a middle click or a drop gives it the plain text
// of what was handed over, as QPlainTextEdit does, and nothing at all when that holds no text: the
// clipboard or the primary selection with no owner (cleared by this program, its owner ended,
// nothing ever copied) comes back from the X server as data with no format, which
// QPlainTextEdit's own insertion cannot take.
class PlainTextMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainTextMemo(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

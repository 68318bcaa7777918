#pragma once

#include <QValidator>

class QLineEdit;

// Keeps control characters (TAB included) out of a one-line field, whether typed, pasted or
// dropped: they are taken out of the text as it arrives, the caret stays where it was put.
// A card stores none of them, so what the field shows is what the card keeps.
class ControlCharFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // Installs a filter owned by the field.
    static void Install(QLineEdit* edit);
};

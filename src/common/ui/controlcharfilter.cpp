/*
 * validate removes control characters in place by moving the kept characters forward. The caret
 * moves back one for each character removed before it, and the result is always Acceptable.
 */
#include "common/ui/controlcharfilter.h"

#include "foundation/cp1252codec.h"

#include <QLineEdit>

QValidator::State ControlCharFilter::validate(QString& input, int& pos) const
{
    int caret = pos;
    qsizetype out = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (Cp1252Codec::IsControl(input.at(i))) {
            // Example: "ab\tc" with pos 4 becomes "abc" with pos 3; a tab after the caret leaves
            // pos alone.
            if (i < pos)
                --caret;
            continue;
        }
        input[out++] = input.at(i);
    }
    input.truncate(out);
    pos = caret;
    return Acceptable;
}

void ControlCharFilter::Install(QLineEdit* edit)
{
    edit->setValidator(new ControlCharFilter(edit));
}

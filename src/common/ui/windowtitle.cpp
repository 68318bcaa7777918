/*
 * Creates the two title labels as children of parent, makes the first bold from its own current
 * font, and adds both to column, title above subtitle.
 */
#include "common/ui/windowtitle.h"

#include <QLabel>
#include <QVBoxLayout>

WindowTitle WindowTitle::Add(QWidget* parent, QVBoxLayout* column)
{
    WindowTitle t;
    t.title = new QLabel(parent);
    t.title->setObjectName(QStringLiteral("lab_titolo"));
    t.subtitle = new QLabel(parent);
    t.subtitle->setObjectName(QStringLiteral("lab_sottotitolo"));
    QFont bold = t.title->font();
    bold.setBold(true);
    t.title->setFont(bold);
    column->addWidget(t.title);
    column->addWidget(t.subtitle);
    return t;
}

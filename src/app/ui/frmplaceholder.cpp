/*
 * A plain dialog with a title, a word-wrapped text label named Lab_text and an Ok button that
 * accepts it.
 */
#include "app/ui/frmplaceholder.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

FrmPlaceholder::FrmPlaceholder(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("Lab_text"));
    label->setWordWrap(true);
    layout->addWidget(label);
    // Ok is the only button. Escape or the title bar's close rejects the dialog instead.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

/*
 * Offers five paper sizes in a combo box, preselecting the printer's current one, and sets the
 * printer's page size from the choice only when OK is pressed; Cancel leaves the printer as it
 * was.
 */
#include "app/ui/paperdialog.h"

#include "foundation/fixedtexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageSize>
#include <QPrinter>

namespace {

const QPageSize::PageSizeId kSizes[] = {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal};

} // namespace

PaperDialog::PaperDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer)
{
    setObjectName(QStringLiteral("FilePageSetup1"));
    auto* form = new QFormLayout(this);
    Paper = new QComboBox(this);
    Paper->setObjectName(QStringLiteral("Paper"));
    const QPageSize::PageSizeId current = printer.pageLayout().pageSize().id();
    for (QPageSize::PageSizeId id : kSizes) {
        // Each item keeps its size id as an int so that accept can turn it back. If the printer's
        // size is not among the five, the first item, A4, stays selected.
        Paper->addItem(QPageSize::name(id), static_cast<int>(id));
        if (id == current)
            Paper->setCurrentIndex(Paper->count() - 1);
    }
    form->addRow(FixedTexts::Text(FixedTexts::Id::PaperSize), Paper);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PaperDialog::accept()
{
    printer_.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(Paper->currentData().toInt())));
    QDialog::accept();
}

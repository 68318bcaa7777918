/*
 * Builds the about dialog as two tabs: the first holds the edition texts and a makers line, the
 * second a table filled from Parts() and a licences line. The texts that depend on the current
 * year and on the program folder are set in showEvent each time the dialog is shown, not in the
 * constructor. The OK button closes the dialog.
 */
#include "app/ui/tfrmabout.h"

#include "files/ziplibrary.h"
#include "foundation/fixedtexts.h"

#include <botan/version.h>

#include <QDate>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef NORVELLA_X11_VERSION
// Empty when the build does not define it, so the Xlib row shows an empty version cell.
#define NORVELLA_X11_VERSION ""
#endif
#ifndef NORVELLA_XTST_VERSION
#define NORVELLA_XTST_VERSION ""
#endif

namespace {

QString Text(FixedTexts::Id id)
{
    return FixedTexts::Text(id);
}

// The version of the ZIP library (loaded now if no archive was used yet).
QString ZipVersion()
{
    const ZipLibrary* zip = ZipLibrary::Get();
    // ZipLibrary::Get can give null, as the test shows; the row then reads "non disponibile"
    // instead of a version.
    return zip ? QString::fromLatin1(zip->zip_libzip_version()) : QStringLiteral("non disponibile");
}

} // namespace

QList<QStringList> TFrmAbout::Parts()
{
    // One edition string is shared by the program's own four rows.
    const QString edition = QStringLiteral("4.0");
    // Each inner list is one row: component, role with licence, version. Qt and Botan give their
    // versions from the linked library at run time, while Xlib and XTest take theirs from the
    // build defines.
    return {
        {QStringLiteral("Norvella"), QStringLiteral("Programma principale"), edition},
        {QStringLiteral("Updater"), QStringLiteral("Programma di aggiornamento"), edition},
        {QStringLiteral("NorvellaSound.so"), QStringLiteral("Modulo dei suoni"), edition},
        {QStringLiteral("NorvellaNet.so"), QStringLiteral("Modulo di rete"), edition},
        {QStringLiteral("Qt"), QStringLiteral("Finestre, rete, stampa (LGPL 3)"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Botan"), QStringLiteral("Cifrari e digest (licenza BSD a 2 clausole)"),
         QString::fromStdString(Botan::short_version_string())},
        {QStringLiteral("libzip"), QStringLiteral("Archivi ZIP (licenza BSD a 3 clausole)"),
         ZipVersion()},
        {QStringLiteral("Xlib"), QStringLiteral("Sistema X Window (licenza MIT/X11)"),
         QStringLiteral(NORVELLA_X11_VERSION)},
        {QStringLiteral("XTest"), QStringLiteral("Invio dei tasti su X11 (licenza MIT/X11)"),
         QStringLiteral(NORVELLA_XTST_VERSION)},
    };
}

TFrmAbout::TFrmAbout(const QString& programFolder, QWidget* parent) : QDialog(parent), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("FrmAbout"));
    auto* column = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    column->addWidget(Pages, 1);

    auto* first = new QWidget(Pages);
    auto* firstColumn = new QVBoxLayout(first);
    auto* name = new QLabel(Text(FixedTexts::Id::AboutEdition), first);
    QFont big = name->font();
    // The inherited size is scaled by 1.6, so a 10 pt font becomes 16 pt, and then set bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    firstColumn->addWidget(name);
    firstColumn->addWidget(new QLabel(Text(FixedTexts::Id::AboutWhat), first));
    firstColumn->addWidget(new QLabel(Text(FixedTexts::Id::AboutPortable), first));
    // The stretch pushes Label2 to the bottom of the first page.
    firstColumn->addStretch(1);
    Label2 = new QLabel(first);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    firstColumn->addWidget(Label2);
    Pages->addTab(first, QStringLiteral("Norvella"));

    auto* second = new QWidget(Pages);
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->addWidget(new QLabel(Text(FixedTexts::Id::AboutParts), second));
    Lista = new QTreeWidget(second);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setRootIsDecorated(false);
    Lista->setHeaderLabels({QStringLiteral("COMPONENTE"), QStringLiteral("INCARICO"), QStringLiteral("VERSIONE")});
    // Each item made with Lista as its parent appends itself as a top-level row, and Lista owns
    // it.
    for (const QStringList& part : Parts())
        new QTreeWidgetItem(Lista, part);
    // Each column fits its widest cell.
    Lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    secondColumn->addWidget(Lista, 1);
    licences_ = new QLabel(second);
    licences_->setWordWrap(true);
    secondColumn->addWidget(licences_);
    Pages->addTab(second, Text(FixedTexts::Id::AboutTeam));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SbOk = new QPushButton(QStringLiteral("&Ok"), this);
    SbOk->setObjectName(QStringLiteral("SbOk"));
    buttons->addWidget(SbOk);
    column->addLayout(buttons);
    connect(SbOk, &QPushButton::clicked, this, &QDialog::close);
    resize(520, 380);
}

void TFrmAbout::showEvent(QShowEvent* event)
{
    // The base handler runs first, and the texts are set afterwards on every show, so the year is
    // the one current at that moment.
    QDialog::showEvent(event);
    setWindowTitle(QString());
    // The %1 of the makers text takes the current year.
    Label2->setText(Text(FixedTexts::Id::AboutMakers).arg(QDate::currentDate().year()));
    // programFolder_ is joined to "Licenze" with no separator, so it must end with one:
    // "/opt/app/" gives "/opt/app/Licenze".
    licences_->setText(Text(FixedTexts::Id::AboutLicences).arg(QDir::toNativeSeparators(programFolder_ + QStringLiteral("Licenze"))));
}

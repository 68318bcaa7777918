/*
 * Lets the user pick the program's language from the LanguageTable. On each show requested by the
 * program, it relabels its widgets from table rows, reads the saved language setting again and
 * refills the list, marking the row whose name equals Lab_lang. Clicking a row, or moving to it
 * with the keys, sets Lab_lang and loads that pack at once, reporting a pack error through the
 * shell's messages. OK saves the setting, then runs reloadSettings and the applyLanguage hook,
 * then closes. Showing and hiding the dialog notify the shell through onDialogShown and
 * onDialogClosed.
 */
#include "app/ui/tfrmlanguage.h"

#include "app/languagetable.h"
#include "app/messages.h"
#include "app/shellservices.h"
#include "app/tmodulo1.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Odd rows of the list are painted on a pale blue-grey.
const QColor kOddRow(0xE9, 0xF3, 0xF3);
// Every language's row carries the same picture.
constexpr int kLanguagePicture = 13;

// The picture for the state column: kIconOn for the chosen row, kIconOff for the others.
QIcon StateIcon(const TModulo1& modulo, bool active)
{
    return QIcon(modulo.ImageList1.IconFile(active ? TModulo1::kIconOn : TModulo1::kIconOff));
}

}  // namespace

// The shell, the table and the pictures are held by reference, so they must outlive the dialog.
TFrmLanguage::TFrmLanguage(ShellServices& shell, LanguageTable& table, const TModulo1& pictures, Hooks hooks,
                           QWidget* parent)
    : QDialog(parent), m_shell(shell), m_table(table), m_pictures(pictures), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FrmLanguage"));
    resize(420, 340);
    auto* column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lab_titololan"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_title->setFont(bold);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("lab_sottotitololan"));
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    m_lwlan = new QTreeWidget(this);
    m_lwlan->setObjectName(QStringLiteral("Lwlan"));
    m_lwlan->setColumnCount(3);
    // Column 0 carries only the language picture, column 1 the name and column 2 the state.
    // showEvent later retitles the headers of columns 1 and 2.
    m_lwlan->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("LINGUA"), QStringLiteral("SELEZIONE")});
    m_lwlan->setRootIsDecorated(false);
    m_lwlan->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first two columns get fixed widths; the state column takes the rest.
    m_lwlan->header()->resizeSection(0, 40);
    m_lwlan->header()->resizeSection(1, 180);
    // LwlanClick reads currentItem rather than the clicked item. When itemClicked fires on
    // release, the current item is already the clicked one.
    connect(m_lwlan, &QTreeWidget::itemClicked, this, [this] { LwlanClick(); });
    // A language reached with the keys is chosen as a clicked one is (a click runs above, on
    // its release).
    connect(m_lwlan, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // While a button is held, the change comes from a mouse press. itemClicked handles that
        // press on release, so skipping it here keeps the pack from loading twice.
        if (item && QGuiApplication::mouseButtons() == Qt::NoButton)
            LwlanClick();
    });
    column->addWidget(m_lwlan, 1);

    auto* buttons = new QHBoxLayout();
    m_sbHelp = new QToolButton(this);
    m_sbHelp->setObjectName(QStringLiteral("SbHelp"));
    m_sbOk = new QToolButton(this);
    m_sbOk->setObjectName(QStringLiteral("SbOk"));
    m_sbOk->setText(QStringLiteral("OK"));
    m_sbClose = new QToolButton(this);
    m_sbClose->setObjectName(QStringLiteral("SbClose"));
    for (QToolButton* b : {m_sbHelp, m_sbOk, m_sbClose})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons->addWidget(m_sbHelp);
    buttons->addStretch(1);
    buttons->addWidget(m_sbOk);
    buttons->addWidget(m_sbClose);
    column->addLayout(buttons);
    connect(m_sbOk, &QToolButton::clicked, this, &TFrmLanguage::SbOkClick);
    connect(m_sbClose, &QToolButton::clicked, this, &TFrmLanguage::SbCloseClick);
    connect(m_sbHelp, &QToolButton::clicked, this, &TFrmLanguage::SbHelpClick);
}

// Static, so the saved language can be read into the table and its pack loaded without making the
// dialog, with a pack error reported the same way.
void TFrmLanguage::LoadChosenLanguage(ShellServices& shell, LanguageTable& table)
{
    // The built-in rows are kept aside; the chosen language is loaded.
    table.ReadLanguageSetting(shell.config);
    LoadPackReporting(shell, table);
}

LanguageTable& TFrmLanguage::Table()
{
    return m_table;
}

QString TFrmLanguage::Lab_lang() const
{
    return m_table.Lab_lang;
}

void TFrmLanguage::LoadPackReporting(ShellServices& shell, LanguageTable& table)
{
    // Only PackError is reported; any other result passes silently.
    if (table.LoadLanguagePack() == LanguageTable::LoadResult::PackError)
        shell.messages.MsgPackErrors();
}

void TFrmLanguage::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Every show requested by the program sets these texts again from the table, so a language
    // applied since the last show appears in the dialog's own labels.
    const LanguageTable& t = Table();
    m_title->setText(t.Row(672));
    m_subtitle->setText(t.Row(673));
    // The headers are uppercased, as the constructor's defaults are.
    m_lwlan->headerItem()->setText(1, t.Row(674).toUpper());
    m_lwlan->headerItem()->setText(2, t.Row(427).toUpper());
    // The "&" prefix makes the first letter of the row text the button's keyboard mnemonic.
    m_sbClose->setText(QStringLiteral("&") + t.Row(275));
    m_sbClose->setToolTip(t.Row(275));
    m_sbHelp->setText(QStringLiteral("&") + t.Row(276));
    m_sbHelp->setToolTip(t.Row(276));
    setWindowTitle(QString());
    ShellServices::Call(m_hooks.saveLayout);
    const TModulo1& modulo = m_pictures;
    setWindowIcon(QIcon(modulo.ImageList3.IconFile(23)));
    m_sbClose->setIcon(QIcon(modulo.ImageList2.IconFile(2)));
    m_sbHelp->setIcon(QIcon(modulo.ImageList2.IconFile(47)));
    m_sbOk->setIcon(QIcon(modulo.ImageList2.IconFile(65)));
    ShellServices::Call(m_shell.onDialogShown);
    // The setting is read again just before filling, because FillLanguageList marks the row that
    // matches Lab_lang.
    Table().ReadLanguageSetting(m_shell.config);
    FillLanguageList();
    QDialog::showEvent(event);
}

void TFrmLanguage::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    // The base handler runs before the shell is told the dialog has closed.
    QDialog::hideEvent(event);
    ShellServices::Call(m_shell.onDialogClosed);
}

void TFrmLanguage::FillLanguageList()
{
    const LanguageTable& t = Table();
    // The entries are file names. Cutting four characters shows "Name.ext" as "Name", so column 1
    // holds the bare name that Lab_lang is compared with.
    m_listBox1 = t.FillLanguageList();
    // Signals stay blocked until the function returns. Clearing the list, filling it and the
    // setCurrentItem below therefore never reach currentItemChanged, so no pack is loaded by the
    // refill.
    const QSignalBlocker filling(m_lwlan);
    m_lwlan->clear();
    for (int i = 0; i < m_listBox1.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_lwlan);
        item->setText(0, QStringLiteral(" "));
        item->setIcon(0, QIcon(m_pictures.ImageList1.IconFile(kLanguagePicture)));
        item->setText(1, m_listBox1[i].left(m_listBox1[i].size() - 4));
        item->setText(2, t.Row(192));
        item->setIcon(2, StateIcon(m_pictures, false));
        // Odd indexes 1, 3, 5 are the second, fourth and sixth rows on screen, which get the pale
        // colour in all three columns.
        if (i % 2 == 1) {
            for (int c = 0; c < 3; ++c)
                item->setBackground(c, kOddRow);
        }
    }
    for (int i = 0; i < m_lwlan->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lwlan->topLevelItem(i);
        // Only the first row whose shown name equals Lab_lang becomes current and gets the row 191
        // text and the active picture. If no row matches, none is current and every row shows the
        // inactive picture.
        if (item->text(1) == t.Lab_lang) {
            m_lwlan->setCurrentItem(item);
            item->setText(2, t.Row(191));
            item->setIcon(2, StateIcon(m_pictures, true));
            break;
        }
    }
}

void TFrmLanguage::LwlanClick()
{
    // Every state picture is reset first, so only the row being chosen shows as active.
    for (int i = 0; i < m_lwlan->topLevelItemCount(); ++i)
        m_lwlan->topLevelItem(i)->setIcon(2, StateIcon(m_pictures, false));
    QTreeWidgetItem* item = m_lwlan->currentItem();
    if (!item)
        return;
    // Lab_lang takes the name without its extension, the same form that FillLanguageList compares.
    Table().Lab_lang = item->text(1);
    item->setIcon(2, StateIcon(m_pictures, true));
    // The chosen pack is loaded immediately, before OK, with errors reported through the shell's
    // messages.
    LoadPackReporting(m_shell, m_table);
}

void TFrmLanguage::SbOkClick()
{
    // The order is: save the choice to config, reload the settings, apply the language through the
    // hook, then close.
    Table().SaveLanguageSetting(m_shell.config);
    ShellServices::Call(m_shell.reloadSettings);
    ShellServices::Call(m_hooks.applyLanguage);
    close();
}

void TFrmLanguage::SbCloseClick()
{
    close();
}

void TFrmLanguage::SbHelpClick()
{
    // Passes the shell this dialog's fixed help context.
    m_shell.ShowHelp(48);
}

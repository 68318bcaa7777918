#include "app/ui/options/tfrmopzioni.h"

#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/shellservices.h"
#include "foundation/inireader.h"
#include "app/ui/options/associationspage.h"
#include "app/ui/options/dictionarypage.h"
#include "app/ui/options/interfacepage.h"
#include "app/ui/options/optionsservices.h"
#include "app/ui/options/settingspages.h"
#include "app/ui/options/typingtestpage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 48;
// The caption rows of pages 1 to 10 (page 4 keeps its own caption).
constexpr int kPageRows[10] = {215, 216, 474, 0, 487, 219, 220, 517, 531, 223};

} // namespace

TFrmOpzioni::TFrmOpzioni(OptionsServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("FrmOpzioni"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    m_title = WindowTitle::Add(this, column);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(m_pages, 1);
    page1 = new SecurityPage(s_, m_pages);
    page2 = new EncryptionPage(s_, m_pages);
    page3 = new KeyRoundsPage(s_, m_pages);
    page4 = new TypingTestPage(s_, m_pages);
    page5 = new ReencryptionPage(s_, m_pages);
    page6 = new MemoryPage(s_, m_pages);
    page7 = new CompressionPage(s_, m_pages);
    page8 = new AssociationsPage(s_, m_pages);
    page9 = new InterfacePage(s_, m_pages);
    page10 = new DictionaryPage(s_, m_pages);
    m_all = {page1, page2, page3, page4, page5, page6, page7, page8, page9, page10};
    for (OptionsPage* page : m_all)
        m_pages->addTab(page, QString());
    m_pages->setTabText(3, QStringLiteral("Umbrix + AKL..."));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_sbOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_sbOk->setObjectName(QStringLiteral("SbOk"));
    m_sbClose = new QPushButton(this);
    m_sbClose->setObjectName(QStringLiteral("SbClose"));
    m_sbHelp = new QPushButton(this);
    m_sbHelp->setObjectName(QStringLiteral("SbHelp"));
    for (QPushButton* b : {m_sbOk, m_sbClose, m_sbHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_all.size()))
            m_all[static_cast<std::size_t>(index)]->PageShown();
    });
    // Leaving the page control puts the clipboard seconds in their range.
    connect(m_pages, &QTabWidget::currentChanged, page6, &MemoryPage::ClampSeconds);
    connect(m_sbOk, &QPushButton::clicked, this, &TFrmOpzioni::SbOkClick);
    connect(m_sbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sbHelp, &QPushButton::clicked, this, [this] { s_.shell.ShowHelp(kHelpContext); });
    resize(860, 600);
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages whatever control of the window has the focus:
    // the key is taken before the control sees it (a combo box would take it as a letter to
    // search for and keep it from the page control).
    qApp->installEventFilter(this);
}

bool TFrmOpzioni::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            TurnPage((key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)) ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmOpzioni::TurnPage(int step)
{
    const int count = m_pages->count();
    int page = m_pages->currentIndex();
    for (int pass = 0; pass < count; ++pass) {
        page = (page + step + count) % count;
        if (m_pages->isTabEnabled(page)) {
            m_pages->setCurrentIndex(page);
            return;
        }
    }
}

TFrmOpzioni::~TFrmOpzioni() = default;

void TFrmOpzioni::ApplyOptionsCaptions()
{
    const LanguageTable& t = s_.shell.language;
    m_title.title->setText(t.Row(455).trimmed() + QStringLiteral(" Norvella")); // the row ends in a blank
    m_title.subtitle->setText(t.Row(456));
    for (int i = 0; i < 10; ++i) {
        if (kPageRows[i])
            m_pages->setTabText(i, t.Row(kPageRows[i]) + QStringLiteral("..."));
        m_all[static_cast<std::size_t>(i)]->ApplyCaptions(t);
    }
    m_sbClose->setText(QStringLiteral("&") + t.Row(275));
    m_sbHelp->setText(QStringLiteral("&") + t.Row(276));
    m_sbClose->setToolTip(t.Row(275));
    m_sbHelp->setToolTip(t.Row(276));
}

void TFrmOpzioni::ReadOptions()
{
    s_.shell.config.EnsureIniFile();
    s_.shell.config.LoadListConf();
    m_read = OptionsSettings::Read(IniReader(s_.shell.config.ListConf));
    for (OptionsPage* page : m_all)
        page->Load(m_read);
}

void TFrmOpzioni::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    ApplyOptionsCaptions();
    setWindowTitle(QString());
    ReadOptions();
    const int page = s_.startPage >= 1 && s_.startPage <= 10 ? s_.startPage - 1 : 0;
    m_pages->setCurrentIndex(page);
    m_all[static_cast<std::size_t>(page)]->PageShown();
    ShellServices::Call(s_.shell.onDialogShown);
    QDialog::showEvent(event);
}

void TFrmOpzioni::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    ShellServices::Call(s_.resetStartPage);
    ShellServices::Call(s_.shell.onDialogClosed);
    QDialog::hideEvent(event);
}

void TFrmOpzioni::SbOkClick()
{
    page8->CreateChosenShortcut();
    OptionsSettings settings = m_read;
    for (OptionsPage* page : m_all)
        page->Store(settings);
    // A failed save is told by the configuration's own report; the configuration stays as it
    // was and the window stays open.
    if (!settings.Write(s_.shell.config))
        return;
    ShellServices::Call(s_.shell.reloadSettings);
    accept();
}

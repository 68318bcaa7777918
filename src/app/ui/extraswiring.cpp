#include "app/ui/extraswiring.h"

#include "analysis/ui/analysisservices.h"
#include "analysis/ui/tfrmanalizza.h"
#include "analysis/ui/tfrmglobal.h"
#include "app/bulletin.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "app/shellservices.h"
#include "app/tipsfile.h"
#include "app/tmodulo1.h"
#include "app/updatenotice.h"
#include "app/weblinks.h"
#include "app/ui/mainlayout.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/ui/mainactions.h"
#include "app/ui/paperdialog.h"
#include "app/ui/tfrmabout.h"
#include "app/ui/tfrmhelp.h"
#include "card/cardsession.h"
#include "foundation/clock.h"
#include "foundation/fixedtexts.h"
#include "foundation/visibletext.h"
#include "services/siteopener.h"
#include "services/webfetcher.h"
#include "common/ui/elidedlabel.h"
#include "workspace/recordsummary.h"
#include "workspace/ui/cardprinter.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"
#include "workspace/ui/workspaceservices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {

// The check starts this long after the main window was shown: the network module is loaded
// once the window is up and idle, never while the program starts.
constexpr int kCheckDelayMs = 1000;
// How much of an unreadable version line the message quotes.
constexpr int kShownLineChars = 80;

void ShowTag(QLabel* label, Bulletin::Tag tag, const LanguageTable& language)
{
    QFont font = label->font();
    switch (tag) {
    case Bulletin::Tag::Ready:
        label->setText(FixedTexts::Text(FixedTexts::Id::BulletinReady));
        label->setStyleSheet(QString());
        return;
    case Bulletin::Tag::Read:
        label->setText(language.Row(225));
        label->setStyleSheet(QStringLiteral("QLabel { background: palette(button); color: navy; font-weight: normal; }"));
        return;
    case Bulletin::Tag::New:
        label->setText(language.Row(226));
        label->setStyleSheet(QStringLiteral("QLabel { background: red; color: white; font-weight: bold; }"));
        return;
    }
}

} // namespace

ExtrasWiring::ExtrasWiring(ShellServices& shell, Host host)
    : shell_(shell), host_(std::move(host)), tips_(std::make_unique<TipOfTheDay>(shell.programFolder))
{
    analysis_ = std::make_unique<AnalysisServices>(shell_, *host_.session);
    analysis_->selectedRecord = [ws = host_.workspace] { return ws->SelectedRecord(); };
    analysis_->cardName = [layout = host_.layout] {
        return layout->Status1.value(1) ? layout->Status1.value(1)->text() : QString();
    };
}

QPrinter& ExtrasWiring::Printer()
{
    // Made at the first setup: loading the printing system's plug-in would slow every start.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        CardPrinter::UsePrinterSetup(printer_.get());
    }
    return *printer_;
}

void ExtrasWiring::ScheduleUpdateCheck()
{
    QTimer::singleShot(kCheckDelayMs, this, [this] { CheckUpdatesAndBulletin(); });
}

void ExtrasWiring::ShowFirstTip()
{
    host_.layout->stip->setPlainText(tips_->First());
}

ExtrasWiring::~ExtrasWiring()
{
    CardPrinter::UsePrinterSetup(nullptr);
    if (help_)
        delete help_.data();
}

void ExtrasWiring::Wire()
{
    MainLayout& layout = *host_.layout;
    const ActionId links[] = {ActionId::Homenorv, ActionId::Notizieinrilievo, ActionId::Chisiamo,
                              ActionId::Ilforum,  ActionId::Newscomunicati,   ActionId::Paginaggiorna,
                              ActionId::Paginadown, ActionId::Istituto1,      ActionId::Istituto2};
    for (ActionId id : links)
        connect(host_.actions->Get(id), &QAction::triggered, this, [this, id] { OpenWebLink(id); });
    connect(host_.actions->Get(ActionId::Norvupdator), &QAction::triggered, this, [this] { NorvupdatorExecute(); });
    connect(host_.actions->Get(ActionId::FilePrintSetup1), &QAction::triggered, this, [this] { FilePrintSetup1Execute(); });
    connect(host_.actions->Get(ActionId::FilePageSetup1), &QAction::triggered, this, [this] { FilePageSetup1Execute(); });
    connect(layout.Sbtipup, &QToolButton::clicked, this, [this] { SbtipupClick(); });
    connect(layout.Sbtipdown, &QToolButton::clicked, this, [this] { SbtipdownClick(); });
    ShowTag(layout.Lab_new, Bulletin::Tag::Ready, shell_.language);
    layout.Imglock->setMouseTracking(true);
    RecordGridView* grid = host_.workspace->Lv_pas();
    grid->viewport()->setMouseTracking(true);
    // The hints of the lock image and the password column, F1 in any window (that window's help
    // page), and help following the window it was asked from.
    qApp->installEventFilter(this);
}

void ExtrasWiring::ShowHelp(int context)
{
    // Help is a window of the window it is asked from: it opens in front of it, and beside a
    // modal dialog it can be used (a modal window blocks every window but its own). Being a
    // window of the main window, it never keeps the program running once the main window
    // has closed.
    QWidget* caller = QApplication::activeModalWidget();
    if (!caller || caller == help_)
        caller = host_.window;
    if (!help_)
        help_ = new TFrmHelp(shell_.programFolder, caller);
    else if (help_->parentWidget() != caller)
        AdoptHelp(caller);
    help_->ShowTopic(context);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void ExtrasWiring::AdoptHelp(QWidget* owner)
{
    const bool shown = help_->isVisible();
    const QPoint at = help_->pos();
    const QSize size = help_->size();
    help_->setParent(owner, help_->windowFlags());
    help_->resize(size);
    if (shown) {
        help_->move(at);
        help_->show();
    } else {
        // Shown next over its new owner.
        help_->setAttribute(Qt::WA_Moved, false);
    }
}

void ExtrasWiring::CloseHelp()
{
    if (help_)
        help_->close();
}

bool ExtrasWiring::F1Pressed(QWidget* window)
{
    // The main window's own command takes F1 there; the help window has no help.
    if (!window || window == host_.window || window == help_)
        return false;
    // The window's own help button, so F1 and "Aiuto" open the same page.
    const QString caption = shell_.Lingua(276);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->window() != window || !button->isEnabled() || !button->isVisibleTo(window))
            continue;
        if (button->objectName() == QLatin1String("SbHelp") || button->text().remove(QLatin1Char('&')) == caption) {
            button->click();
            return true;
        }
    }
    return false;
}

void ExtrasWiring::OpenWebLink(ActionId action)
{
    const std::optional<QUrl> address = WebLinks::AddressOf(action, Bulletin::Server(shell_.programFolder));
    if (address)
        (void)shell_.sites.Open(*address); // the links report no failure
}

bool ExtrasWiring::NorvupdatorExecute()
{
    const QString path = shell_.programFolder + QLatin1String(kUpdaterName);
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return false;
    // Started on its own, with nothing handed over; the program does not wait for it.
    return QProcess::startDetached(path, {});
}

void ExtrasWiring::CheckUpdatesAndBulletin()
{
    if (notice_ || !host_.makeWebFetcher)
        return;
    fetcher_ = host_.makeWebFetcher();
    if (!fetcher_)
        return;
    MainLayout& layout = *host_.layout;
    UpdateNotice::Hooks hooks;
    // Remote text, shown strictly as plain text.
    hooks.showBulletin = [&layout](const QString& text) { layout.Memo4->setPlainText(text); };
    hooks.showTag = [this, &layout](Bulletin::Tag tag) { ShowTag(layout.Lab_new, tag, shell_.language); };
    hooks.askUpdate = [this] {
        return shell_.box.ShowCaptioned(MessageBoxHost::Type::Question,
                                        FixedTexts::Text(FixedTexts::Id::UpdateQuestionCaption),
                                        shell_.Lingua(687) + QStringLiteral("?"), MessageBoxHost::Buttons::OkCancel)
               == MessageBoxHost::Answer::Ok;
    };
    hooks.startUpdater = [this] { NorvupdatorExecute(); };
    hooks.versionUnreadable = [this](const QString& line) {
        // The server's line, written out visibly and cut; the box shows it as plain text.
        const QString text = FixedTexts::Text(FixedTexts::Id::VersionLineUnreadable).arg(VisibleText::Cut(line, kShownLineChars));
        shell_.box.ShowCaptioned(MessageBoxHost::Type::Warning, FixedTexts::Text(FixedTexts::Id::UpdateQuestionCaption),
                                 Qt::convertFromPlainText(text), MessageBoxHost::Buttons::Ok);
    };
    hooks.today = [this] { return shell_.Now().date(); };
    const QDate programDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    notice_ = std::make_unique<UpdateNotice>(*fetcher_, Bulletin::Server(shell_.programFolder),
                                             host_.programDate.isValid() ? host_.programDate : programDate, std::move(hooks));
    notice_->Start();
}

void ExtrasWiring::FilePrintSetup1Execute()
{
    QPrintDialog dialog(&Printer(), host_.window);
    dialog.setObjectName(QStringLiteral("FilePrintSetup1"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    const ShellServices::DialogHooks hooks(shell_);
    dialog.exec();
}

void ExtrasWiring::FilePageSetup1Execute()
{
    PaperDialog dialog(Printer(), host_.window);
    dialog.setWindowTitle(host_.actions->Get(ActionId::FilePageSetup1)->text().remove(QLatin1Char('&')));
    const ShellServices::DialogHooks hooks(shell_);
    dialog.exec();
}

void ExtrasWiring::SbtipupClick()
{
    host_.layout->stip->setPlainText(tips_->Next());
}

void ExtrasWiring::SbtipdownClick()
{
    QString tip;
    if (tips_->Previous(tip))
        host_.layout->stip->setPlainText(tip);
}

bool ExtrasWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier
            && F1Pressed(static_cast<QWidget*>(watched)->window()))
            return true;
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Hide && help_ && watched == help_->parentWidget() && watched != host_.window) {
        // The window help was asked from goes (a window made on demand is freed then): help
        // stays open as a window of the main window, or of the modal dialog still open.
        AdoptHelp(host_.window);
        QTimer::singleShot(0, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (help_ && help_->isVisible() && modal && modal != help_ && modal != help_->parentWidget())
                AdoptHelp(modal);
        });
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove) {
        if (watched == host_.layout->Imglock)
            ShowLockHint();
        else if (watched == host_.workspace->Lv_pas()->viewport())
            ShowPasswordColumnHint(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

void ExtrasWiring::ShowLockHint()
{
    const QString path = host_.session->State().Lab_path;
    QString hint;
    if (!path.isEmpty() && host_.state->Pan1)
        hint = FixedTexts::Text(FixedTexts::Id::LockedToTheHours)
                   .arg(QFileInfo(path).fileName(), shell_.Now().toString(QStringLiteral("hh.mm")));
    host_.layout->Imglock->setToolTip(hint);
}

void ExtrasWiring::ShowPasswordColumnHint(const QPoint& at)
{
    RecordGridView* grid = host_.workspace->Lv_pas();
    QString hint;
    const QModelIndex index = grid->indexAt(at);
    if (host_.settings->Lab_fum && index.isValid() && index.column() == RecordGridModel::ColPassword) {
        // The entry under the mouse, whose password the column shows.
        const int record = grid->GridModel()->RecordAt(index.row());
        const QList<EntryRecord>& records = host_.session->Card().records;
        if (record >= 0 && record < records.size())
            hint = RecordSummary::PasswordColumnHint(records.at(record), shell_.Lingua(535), shell_.Lingua(120));
    }
    grid->setToolTip(hint);
}

TFrmHelp* ExtrasWiring::HelpWindow() const
{
    return help_;
}

/*
 * Builds a non-modal help window. The left side lists the contents from HelpTopics::Pages and the
 * search results, and the right side is a QTextBrowser showing files from folder_. Each list item
 * carries its file name in Qt::UserRole. A click or activation of an item, a relative link, or a
 * call to ShowTopic all end in ShowPage. ShowPage checks that the file exists, loads it, and
 * updates the contents selection and the window title to match. Search asks HelpTopics::Search for
 * the matching files and lists them in the order of Pages.
 */
#include "app/ui/tfrmhelp.h"

#include "app/helptopics.h"
#include "foundation/fixedtexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

TFrmHelp::TFrmHelp(const QString& programFolder, QWidget* parent)
    : QDialog(parent), folder_(programFolder + QLatin1String(HelpTopics::kFolder) + QLatin1Char('/'))
{
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(FixedTexts::Text(FixedTexts::Id::HelpTitle));
    // Non-modal, so the program's other windows stay usable while help is open.
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    auto* side = new QWidget(splitter);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(FixedTexts::Text(FixedTexts::Id::HelpContents), side));
    Contents = new QListWidget(side);
    Contents->setObjectName(QStringLiteral("Contents"));
    for (const HelpTopics::Page& page : HelpTopics::Pages()) {
        auto* item = new QListWidgetItem(page.title, Contents);
        // This stored file name is what the open lambda hands to ShowPage.
        item->setData(Qt::UserRole, page.file);
    }
    column->addWidget(Contents, 2);
    column->addWidget(new QLabel(FixedTexts::Text(FixedTexts::Id::HelpSearch), side));
    EdCerca = new QLineEdit(side);
    EdCerca->setObjectName(QStringLiteral("EdCerca"));
    EdCerca->setClearButtonEnabled(true);
    column->addWidget(EdCerca);
    Results = new QListWidget(side);
    Results->setObjectName(QStringLiteral("Results"));
    column->addWidget(Results, 1);
    Browser = new QTextBrowser(splitter);
    Browser->setObjectName(QStringLiteral("Browser"));
    // The browser does not follow links itself; the anchorClicked handler below decides what each
    // link does.
    Browser->setOpenLinks(false);
    // Relative resources inside a page, such as images, are looked up in the help folder.
    Browser->setSearchPaths({folder_});
    splitter->addWidget(side);
    splitter->addWidget(Browser);
    // Index 1 is Browser, which takes three parts of the width for each part the side column
    // takes.
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    resize(860, 600);

    auto open = [this](QListWidgetItem* item) {
        if (item)
            ShowPage(item->data(Qt::UserRole).toString());
    };
    connect(Contents, &QListWidget::itemActivated, this, open);
    connect(Contents, &QListWidget::itemClicked, this, open);
    connect(Results, &QListWidget::itemActivated, this, open);
    connect(Results, &QListWidget::itemClicked, this, open);
    connect(EdCerca, &QLineEdit::returnPressed, this, [this] { Search(EdCerca->text()); });
    // Pages of the guide open here; addresses on the web in the user's browser (never a file
    // or a program).
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // The scheme is lowercased, so "HTTPS" counts as https.
        const QString scheme = url.scheme().toLower();
        // Links with any other absolute scheme are ignored. A relative link keeps only its file
        // name, so "sub/page.html#x" opens "page.html" from folder_, without the directory or the
        // fragment.
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            QDesktopServices::openUrl(url);
        else if (url.isRelative())
            ShowPage(QFileInfo(url.path()).fileName());
    });
}

void TFrmHelp::ShowTopic(int context)
{
    // kSearch has no page of its own: it shows the contents page and puts the focus in the search
    // field.
    if (context == HelpTopics::kSearch) {
        ShowPage(HelpTopics::FileFor(HelpTopics::kContents));
        EdCerca->setFocus();
        return;
    }
    ShowPage(HelpTopics::FileFor(context));
}

void TFrmHelp::ShowPage(const QString& file)
{
    const QString path = folder_ + file;
    // A missing file, including a missing help folder, shows a plain-text message naming the
    // folder. The "page" property is cleared, so CurrentPage then returns an empty string.
    if (!QFileInfo(path).isFile()) {
        Browser->setProperty("page", QString());
        Browser->setPlainText(FixedTexts::Text(FixedTexts::Id::HelpPagesMissing).arg(QDir::toNativeSeparators(folder_)));
        return;
    }
    // The file name is kept as a dynamic property on Browser, which CurrentPage reads back.
    Browser->setProperty("page", file);
    Browser->setSource(QUrl::fromLocalFile(path));
    // The loop does not stop at the first match, so if several entries name the same file, the
    // last one sets the selection and the title. A page that is not in the contents leaves both as
    // they were.
    for (int i = 0; i < Contents->count(); ++i) {
        if (Contents->item(i)->data(Qt::UserRole).toString() == file) {
            Contents->setCurrentRow(i);
            setWindowTitle(FixedTexts::Text(FixedTexts::Id::HelpTitle) + QStringLiteral(" - ") + Contents->item(i)->text());
        }
    }
}

QString TFrmHelp::CurrentPage() const
{
    // Empty when no page has been shown or when the last requested page was missing.
    return Browser->property("page").toString();
}

void TFrmHelp::Search(const QString& query)
{
    // Each search replaces the previous list.
    Results->clear();
    const QStringList files = HelpTopics::Search(folder_, query);
    // Walking Pages rather than files orders the results as in the contents, and it drops any file
    // that has no contents entry.
    for (const HelpTopics::Page& page : HelpTopics::Pages()) {
        if (files.contains(page.file)) {
            auto* item = new QListWidgetItem(page.title, Results);
            item->setData(Qt::UserRole, page.file);
        }
    }
    // This line carries no file data and appears only when Search returned no file at all.
    if (files.isEmpty())
        Results->addItem(FixedTexts::Text(FixedTexts::Id::HelpNoResults));
}

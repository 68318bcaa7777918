/*
 * Shows a summary of the open card in a fourteen-row, three-column list. Each row pairs a fixed
 * reference text and icon from kRows with the text Description builds from the session, the card
 * and the service hooks. The list and the path label are refilled at every programmatic show, so
 * the counts follow the card. The three tool buttons beside the path open the card's folder
 * through the shell, show the file's size, date and writability in a message box, and open a hex
 * dump of the card file's first bytes in a viewer dialog.
 */
#include "workspace/ui/tfrmscheda.h"

#include "app/imagelist.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "common/ui/plaintextmemo.h"
#include "common/ui/windowtitle.h"
#include "crypto/randomsource.h"
#include "foundation/fixedtexts.h"
#include "workspace/personalalphabet.h"
#include "workspace/ui/findingservices.h"
#include "workspace/ui/workspaceservices.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One summary row's fixed part: the reference text put in column 1 and the image index passed to
// the icon list.
struct SummaryRowDef {
    const char* reference;
    int image;
};

// Indexed by row - 1, so Description's case n and kRows[n - 1] describe the same row.
constexpr SummaryRowDef kRows[14] = {
    {"Protection algorithm", 17}, {"AES Transformation Round", 51}, {"Edit key Defence", 67},
    {"Edit key Defence", 67},     {"Master Key Defence", 70},       {"Master Key", 70},
    {"Personalized alphabet", 39}, {"Talvane Ship file size", 50},  {"Ancestor Node", 96},
    {"Total Node", 97},           {"Sub Node", 89},                 {"Total password", 105},
    {"Password Decrypted", 79},   {"Talvane Ship Protocol", 62},
};

} // namespace

// Builds the widgets once and keeps a reference to services, which therefore has to outlive the
// dialog; the summary itself is filled only on show.
TFrmScheda::TFrmScheda(FindingServices& services, QWidget* parent) : QDialog(parent), s_(services)
{
    setObjectName(QStringLiteral("TFrmScheda"));
    resize(722, 420);
    auto* layout = new QVBoxLayout(this);
    const WindowTitle title = WindowTitle::Add(this, layout);
    lab_titolo = title.title;
    lab_sottotitolo = title.subtitle;
    auto* pathRow = new QHBoxLayout;
    Lab_path = new QLabel(this);
    // A long path is cut at the window's edge rather than widening it; the tooltip holds it whole.
    Lab_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Sbdir = new QToolButton(this);
    SbFile = new QToolButton(this);
    Sbcif = new QToolButton(this);
    pathRow->addWidget(Lab_path, 1);
    for (QToolButton* b : {Sbdir, SbFile, Sbcif})
        pathRow->addWidget(b);
    layout->addLayout(pathRow);
    // The three columns are a blank ID cell, the reference with its icon, and the description. The
    // list takes no keyboard focus but lets several rows be selected.
    Lv_pas = new QTreeWidget(this);
    Lv_pas->setColumnCount(3);
    Lv_pas->setRootIsDecorated(false);
    Lv_pas->setAlternatingRowColors(true);
    Lv_pas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lv_pas->setFocusPolicy(Qt::NoFocus);
    // Column 0 is held at 45 pixels and column 1 sized to its longest reference, leaving the
    // descriptions the remaining width.
    Lv_pas->header()->resizeSection(0, 45);
    Lv_pas->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    QPalette p = Lv_pas->palette();
    p.setColor(QPalette::AlternateBase, QColor(236, 236, 255)); // 0xFFECEC as Windows stores it
    Lv_pas->setPalette(p);
    layout->addWidget(Lv_pas, 1);
    auto* buttons = new QHBoxLayout;
    SbClose = new QPushButton(this);
    SbHelp = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(SbClose);
    buttons->addWidget(SbHelp);
    layout->addLayout(buttons);

    connect(SbClose, &QPushButton::clicked, this, &QDialog::reject);
    // Help opens only when the shell gives the hook, with context 17 as it stands.
    connect(SbHelp, &QPushButton::clicked, this, [this] {
        if (s_.workspace.shell.showHelp)
            s_.workspace.shell.showHelp(17);
    });
    connect(Sbdir, &QToolButton::clicked, this, &TFrmScheda::SbdirClick);
    connect(SbFile, &QToolButton::clicked, this, &TFrmScheda::SbFileClick);
    // ViewCardFile returns null when there is nothing to view, and then no window opens. Otherwise
    // the viewer runs through the workspace's showModal hook or exec().
    connect(Sbcif, &QToolButton::clicked, this, [this] {
        if (QDialog* viewer = ViewCardFile())
            s_.workspace.ShowModal(viewer);
    });
    ApplyFormTexts();
}

// Captions come from the language table. The column headers 1 and 2 are upper-cased, and the
// ampersand makes a button's next letter its mnemonic.
void TFrmScheda::ApplyFormTexts()
{
    const LanguageTable& l = s_.workspace.shell.language;
    lab_titolo->setText(l.Row(622));
    lab_sottotitolo->setText(QStringLiteral("Norvella Talvane Ship ") + l.Row(621));
    Lv_pas->setHeaderLabels({QStringLiteral("ID"), l.Row(623).toUpper(), l.Row(624).toUpper()});
    Sbdir->setToolTip(l.Row(290));
    SbFile->setToolTip(l.Row(291));
    Sbcif->setToolTip(l.Row(122));
    Sbdir->setIcon(QIcon(ImageList::Path(24, "folder")));
    SbFile->setIcon(QIcon(ImageList::Path(24, "document-properties")));
    Sbcif->setIcon(QIcon(ImageList::Path(24, "emblem-readonly")));
    SbClose->setText(QLatin1Char('&') + l.Row(275));
    SbHelp->setText(QLatin1Char('&') + l.Row(276));
    setWindowTitle(QString());
}

// Only a show the program asks for refills the summary, so a window restored by the window manager
// keeps its rows, including row 6's random digits.
void TFrmScheda::showEvent(QShowEvent* event)
{
    // An iconified window given back by the window manager is still open as it was left.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    QDialog::showEvent(event);
    FillCardSummary();
    WorkspaceServices::Call(s_.workspace.shell.onDialogShown);
}

void TFrmScheda::hideEvent(QHideEvent* event)
{
    // Iconified by the window manager, the window stays open as it is.
    if (event->spontaneous()) {
        QDialog::hideEvent(event);
        return;
    }
    WorkspaceServices::Call(s_.workspace.shell.onDialogClosed);
    QDialog::hideEvent(event);
}

// Builds one row's text from the current state, reading it afresh on every call; a row outside 1
// to 14 gives an empty string. topLevel counts the nodes at depth 0 and feeds rows 9 and 11.
QString TFrmScheda::Description(int row) const
{
    const WorkspaceServices& w = s_.workspace;
    const GroupModel& groups = w.card.groups;
    int topLevel = 0;
    for (const GroupNode& n : groups.nodes)
        topLevel += n.depth == 0;
    switch (row) {
    case 1: {
        static const char* ciphers[] = {"Rijndael 128 Bit Block Cipher using 256 Bit Key",
                                        "Twofish 128 Bit Block Cipher using 256 Bit Key",
                                        "Blowfish 64 Bit Block Cipher using 448 Bit Key"};
        // CardCipherNumber turns the session's algorithm label into an index into the three cipher
        // names.
        QString text = QString::fromLatin1(ciphers[CardCipherNumber(w.session.State().Lab_Alg)]);
        // The card counts as unsaved when the saveEnabled hook says so, or, when that hook is
        // unset, when the session is modified. An unsaved card's cipher text ends in " (?)".
        const bool unsaved = s_.saveEnabled ? s_.saveEnabled() : w.session.IsModified();
        return unsaved ? text + QStringLiteral(" (?)") : text;
    }
    case 2: {
        // When the keyRounds hook is unset, a value-initialised KeyRounds is shown.
        const FindingServices::KeyRounds k = s_.keyRounds ? s_.keyRounds() : FindingServices::KeyRounds{};
        return QStringLiteral("File: %1    Archive: %2     Password: %3").arg(k.file).arg(k.archive).arg(k.password);
    }
    case 3:
        return QStringLiteral("Norvella AKL Algorithm: Anti Key Logger Attack ");
    case 4:
        return QStringLiteral("Norvella UMBRIX Algorithm: Anti Asterisk and Memory Dump Attack");
    case 5:
        return QStringLiteral("Norvella ABFA: Anti Brute Force Attack in Key Transformation Round");
    case 6: {
        // Nothing of the key: as many random digits as it has characters.
        QString decoy(QLatin1Char(' '));
        for (qsizetype i = 0; i < w.keys.WrappedSessionKey.size(); ++i)
            decoy += QChar(u'0' + static_cast<char16_t>(RandomSource::System().Below(10)));
        return decoy;
    }
    case 7: {
        // AlphabetExpiry::Of checks the personal alphabet against today's date from the workspace
        // clock. An empty result shows INACTIVE; otherwise the creation date and the days left are
        // shown.
        const auto e = AlphabetExpiry::Of(w.card.Listalfa, w.Now().date());
        if (!e)
            return QStringLiteral("INACTIVE  Username and Password Print Transformer");
        return QStringLiteral("ACTIVE  %1   Days %2    Username and Password Print Transformer")
            .arg(e->created.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(e->daysLeft);
    }
    case 8: {
        const QFileInfo file(w.session.State().Lab_path);
        // No size is shown for an unset path, while Lab_Opcl is set, or when the path is not a
        // regular file; the row then carries EntryRecord::Empty().
        if (w.session.State().Lab_path.isEmpty() || w.session.State().Lab_Opcl || !file.isFile())
            return EntryRecord::Empty();
        // The size is given in bytes and in kilobytes of 1024 with two decimals in the user's
        // locale: 3584 bytes read "Byte 3584   Kb 3.50" where the decimal mark is a point.
        return QStringLiteral("Byte %1   Kb %2").arg(file.size()).arg(QLocale().toString(file.size() / 1024.0, 'f', 2));
    }
    case 9:
        // With Count() giving 5 and two nodes at depth 0, rows 9, 10 and 11 read 2, 5 and 3.
        return QString::number(topLevel) + QStringLiteral("    Norvella Ancestor Type");
    case 10:
        return QString::number(groups.Count()) + QStringLiteral("    Talvane Ship Type");
    case 11:
        return QString::number(groups.Count() - topLevel) + QStringLiteral("    Talvane Ship Type");
    case 12:
        return QString::number(w.card.records.size()) + QStringLiteral("    Encrypted Password Archive");
    case 13:
        return QStringLiteral("Norvella Multiselect Performance");
    case 14:
        return QStringLiteral("TXT Encrypted File [Rijndael - Twofish 256 Bit Key] - [Blowfish 448 Bit Key]");
    default:
        return {};
    }
}

// Refills the path label and the list from scratch; clearing first keeps a second show from adding
// fourteen more rows.
void TFrmScheda::FillCardSummary()
{
    Lab_path->setText(s_.workspace.session.State().Lab_path);
    // The tooltip repeats the path, since the label may cut it at the window's edge.
    Lab_path->setToolTip(Lab_path->text());
    Lv_pas->clear();
    for (int row = 1; row <= 14; ++row) {
        // The ID cell holds only a space. The item belongs to Lv_pas through its constructor and
        // is deleted by clear() at the next fill.
        auto* item = new QTreeWidgetItem(Lv_pas, {QStringLiteral(" "), QString::fromLatin1(kRows[row - 1].reference),
                                                  Description(row)});
        item->setIcon(1, QIcon(s_.workspace.icons.IconFile(kRows[row - 1].image)));
    }
}

// Opens the folder holding the card file; an unset path does nothing. absolutePath gives the
// file's parent folder, which the warning names in native separators if the shell cannot open it.
void TFrmScheda::SbdirClick()
{
    const QString path = s_.workspace.session.State().Lab_path;
    if (path.isEmpty())
        return;
    // The window does not wait for the desktop's opener: a failure is told when it is found.
    const QString folder = QFileInfo(path).absolutePath();
    s_.workspace.shell.ShowFolder(folder, MessageBoxHost::Type::Warning,
                                  FixedTexts::Text(FixedTexts::Id::NoFileManager).arg(QDir::toNativeSeparators(folder)));
}

// Shows five lines in an information box: a fixed heading, the absolute path, the size in bytes,
// the last change in the locale's long format, and rw or r- by writability. Nothing happens unless
// the path is a regular file.
void TFrmScheda::SbFileClick()
{
    const QFileInfo file(s_.workspace.session.State().Lab_path);
    if (!file.isFile())
        return;
    // The two-argument arg fills %1 and %2 at once, so the later calls take %3 to %5 in order.
    const QString text = QStringLiteral("%1\n%2\nByte %3\n%4\n%5")
                             .arg(FixedTexts::Text(FixedTexts::Id::FileProperties), file.absoluteFilePath())
                             .arg(file.size())
                             .arg(QLocale().toString(file.lastModified(), QLocale::LongFormat))
                             .arg(file.isWritable() ? QStringLiteral("rw") : QStringLiteral("r-"));
    s_.workspace.shell.box.Show(MessageBoxHost::Type::Information, text, MessageBoxHost::Buttons::Ok);
}

// Lays out bytes sixteen to a line: an eight-digit hex offset, each byte as two hex digits and a
// space, then the printable ASCII run with a dot for any other byte. Empty input gives an empty
// string.
QString TFrmScheda::HexDump(const QByteArray& bytes)
{
    QString out;
    // The reservation is only an estimate; the string grows past it when needed.
    out.reserve(bytes.size() * 4 + bytes.size() / 16 * 12);
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        out += QStringLiteral("%1  ").arg(at, 8, 16, QLatin1Char('0'));
        QString text;
        for (qsizetype i = at; i < at + 16; ++i) {
            if (i < bytes.size()) {
                const auto b = static_cast<unsigned char>(bytes.at(i));
                out += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0'));
                text += b >= 32 && b < 127 ? QChar(b) : QLatin1Char('.');
            } else {
                // A short last line is padded with three spaces per missing byte so its text
                // column lines up. For example, 20 bytes give a full line at offset 00000000 and a
                // second line at 00000010 with four bytes and twelve blanks.
                out += QStringLiteral("   ");
            }
        }
        out += QLatin1Char(' ') + text + QLatin1Char('\n');
    }
    return out;
}

// Builds the viewer but leaves showing it to the caller; the dialog is a child of this window and
// deletes itself when closed. A path not ending in .tlq, compared case-sensitively, or a file that
// cannot be opened yields null.
QDialog* TFrmScheda::ViewCardFile()
{
    const QString path = s_.workspace.session.State().Lab_path;
    if (!path.endsWith(QStringLiteral(".tlq")))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // At most kViewLimit bytes, 262144, are read, so a large card is not loaded whole.
    const QByteArray bytes = file.read(kViewLimit);
    auto* viewer = new QDialog(this);
    viewer->setObjectName(QStringLiteral("CardFileViewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(FixedTexts::Text(FixedTexts::Id::CardFileViewer));
    viewer->resize(760, 520);
    auto* layout = new QVBoxLayout(viewer);
    auto* text = new PlainTextMemo(viewer);
    text->setReadOnly(true);
    text->setFont(QFont(QStringLiteral("Monospace")));
    text->setPlainText(HexDump(bytes));
    layout->addWidget(text);
    // The notice compares the file's full size with the limit and names both numbers.
    if (file.size() > kViewLimit)
        layout->addWidget(new QLabel(FixedTexts::Text(FixedTexts::Id::CardFileViewerCut).arg(kViewLimit).arg(file.size()), viewer));
    return viewer;
}

/*
 * Paints two printed reports with QPainter on a QPrinter: the card report, a paginated five-column
 * table in landscape, and the personal alphabet, three blocks of boxes in portrait. A printer
 * picked in the printer setup is kept in a file-level pointer, and every later print takes that
 * printer's name and paper size from it. Each report still sets its own orientation and 10 mm
 * margins. The preview functions build a high-resolution printer and let QPrintPreviewDialog ask
 * for the painting. CardToPdf paints straight onto a PDF printer. Every paint goes through
 * PaintPrivately, which leaves a PDF it writes readable by its owner only.
 */
#include "workspace/ui/cardprinter.h"

#include "app/languagetable.h"
#include "foundation/fixedtexts.h"
#include "workspace/personalalphabet.h"
#include "workspace/reportlayout.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kCream(255, 251, 240);
// The same flags serve for measuring and for drawing, so the line count measured for a cell
// matches what is painted; wrapping anywhere lets an unbroken string, such as a password or an
// address, break inside itself within its column.
constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;

// Not owned here: the setup printer must outlive every print that follows, or be replaced with
// UsePrinterSetup(nullptr).
const QPrinter* g_setup = nullptr;

// The paper of the printer setup (A4 without one).
QPageSize Paper()
{
    return g_setup ? g_setup->pageLayout().pageSize() : QPageSize(QPageSize::A4);
}

void SetPage(QPrinter& printer, QPageLayout::Orientation orientation)
{
    // Only the page size comes from the setup; the orientation is the caller's, and the margins
    // are 10 mm on every side whatever the setup's own margins were.
    printer.setPageLayout(QPageLayout(Paper(), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

// A printer for one print, on the printer of the setup.
void TakeSetup(QPrinter& printer)
{
    // Only a named printer of the system is carried over. A setup that writes PDF, or has no
    // printer name, leaves the new printer at its default, and the setup's output file name is
    // never copied.
    if (g_setup && g_setup->outputFormat() == QPrinter::NativeFormat && !g_setup->printerName().isEmpty())
        printer.setPrinterName(g_setup->printerName());
}

// The reports' fonts draw each character as its own glyph: shaping would join letter pairs
// such as "ff", "fi" and "fl" into one ligature glyph, and a password copied out of a PDF
// would then hold that ligature in place of its letters.
QFont Font(const char* family, double points, bool bold = false)
{
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(QString::fromLatin1(family) == QLatin1String("Serif") ? QFont::Serif : QFont::SansSerif,
                   QFont::PreferNoShaping);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A title band: cream rectangle, navy frame, the title centred.
double PaintTitle(QPainter& p, const QRectF& page, double mm, const QStringList& lines)
{
    // The band is 10.3 mm tall for each title line: 10.3 mm for the card report's one line, 20.6
    // mm for the alphabet's two. The returned y lies 2 mm under the band, where the caller's
    // content may begin.
    const QRectF band(page.left(), page.top(), page.width(), 10.3 * mm * lines.size());
    p.setPen(QPen(kNavy, 0.3 * mm));
    p.setBrush(kCream);
    p.drawRect(band);
    p.setFont(Font("Sans", 12, true));
    p.setPen(kNavy);
    p.drawText(band, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    p.setBrush(Qt::NoBrush);
    return band.bottom() + 2 * mm;
}

// Paints into the printer; a PDF it writes is readable by its owner only, whatever the umask
// and whether or not the file was there before.
template <typename Paint>
void PaintPrivately(QPrinter& printer, Paint paint)
{
    // The umask only covers a file created during the paint, so group and other permission bits
    // are never set on it. The umask is put back right after. The setPermissions below also covers
    // a PDF that already existed, whose permissions the umask cannot change.
    const mode_t before = ::umask(077);
    paint(printer);
    ::umask(before);
    const QString path = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !path.isEmpty() && QFile::exists(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Without a printer of the system the print dialog can only write a PDF: it offers one in
// the program folder (not the home folder) under the report's name.
void OfferPdfIn(QPrinter& printer, const QString& folder, const QString& name)
{
    // A printer name taken from the setup means a real printer, so the dialog keeps its default.
    // Without a folder there is nowhere to offer the PDF.
    if (!printer.printerName().isEmpty() || folder.isEmpty())
        return;
    printer.setOutputFileName(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

} // namespace

void CardPrinter::UsePrinterSetup(const QPrinter* setup)
{
    g_setup = setup;
}

void CardPrinter::PaintCard(QPrinter& printer, const ReportRows& rows, const QStringList& headers)
{
    // The page layout is set before painting begins, so the first page already has the landscape
    // layout.
    SetPage(printer, QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer))
        return;
    // Pixels per millimetre at the printer's resolution; at 1200 dpi, for example, 1 mm is about
    // 47.2 pixels. Every mm size below is multiplied by it.
    const double mm = printer.resolution() / 25.4;
    // The painter's origin is the top-left of the paintable area inside the margins, so the page
    // rectangle starts at 0,0 and takes the size of that area.
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QFont body = Font("Serif", 8);
    const QFontMetricsF metrics(body, &printer);
    const double lineHeight = metrics.lineSpacing();

    // Column positions come from ReportLayout in millimetres. 1.5 mm is taken off each width so
    // the text stays clear of the separator line, which is drawn 1.2 mm left of the next column.
    auto columnRect = [&](int c, double top, double height) {
        return QRectF(page.left() + ReportLayout::kColumnLeftMm[c] * mm, top,
                      ReportLayout::kColumnWidthMm[c] * mm - 1.5 * mm, height);
    };
    // The lines each row takes: its tallest cell, wrapped to its column.
    QList<int> rowLines;
    rowLines.reserve(rows.Rows().size());
    for (const ReportRows::Row& row : rows.Rows()) {
        int lines = 1;
        for (int c = 0; c < ReportRows::kColumns; ++c) {
            // Each cell is measured in a rectangle 1e6 high, so its height is never cut short. The
            // 0.01 absorbs rounding: a height of 2.004 line spacings gives ceil(1.994) = 2 lines,
            // not 3.
            const QRectF r = metrics.boundingRect(columnRect(c, 0, 1e6), kFlags, row[c]);
            lines = std::max(lines, static_cast<int>(std::ceil(r.height() / lineHeight - 0.01)));
        }
        rowLines.append(lines);
    }
    // These offsets mirror the one-line title band of PaintTitle (10.3 mm plus 2 mm). The header
    // strip is 6.6 mm, the body starts 1 mm under it, and 7.1 mm at the bottom is kept for the
    // page number.
    const double headerTop = page.top() + 10.3 * mm + 2 * mm;
    const double bodyTop = headerTop + 6.6 * mm + 1 * mm;
    const double bodyBottom = page.bottom() - 7.1 * mm;
    // At least one line, so Paginate always gets a positive page height, even on a page too small
    // for one line.
    const int linesPerPage = std::max(1, static_cast<int>((bodyBottom - bodyTop) / lineHeight));
    const QList<ReportLayout::Page> pages = ReportLayout::Paginate(rowLines, linesPerPage);

    for (int n = 0; n < pages.size(); ++n) {
        // A new page goes in only between pages, so no blank page is added at the end.
        if (n > 0)
            printer.newPage();
        PaintTitle(p, page, mm, {QString::fromLatin1(kReportTitle)});
        const QRectF strip(page.left(), headerTop, page.width(), 6.6 * mm);
        p.setPen(QPen(kNavy, 0.3 * mm));
        p.fillRect(strip, QColor(227, 227, 227));
        p.drawRect(strip);
        p.setFont(Font("Sans", 8, true));
        for (int c = 0; c < ReportRows::kColumns; ++c)
            p.drawText(columnRect(c, headerTop, 6.6 * mm), Qt::AlignLeft | Qt::AlignVCenter, headers.value(c));
        p.setFont(body);
        p.setPen(Qt::black);
        double y = bodyTop;
        const ReportLayout::Page& pg = pages.at(n);
        for (int i = pg.first; i < pg.first + pg.count; ++i) {
            // A row's height is capped at one page of lines: a row measured at 40 lines on a
            // 30-line page moves y down by 30 lines only.
            const double height = std::min<double>(rowLines.at(i), linesPerPage) * lineHeight;
            for (int c = 0; c < ReportRows::kColumns; ++c)
                p.drawText(columnRect(c, y, height), kFlags, rows.Rows().at(i)[c]);
            y += height;
        }
        p.setPen(QPen(Qt::gray, 0.1 * mm));
        // Separators run from column 1 on, over the full body height, whether or not rows fill it.
        for (int c = 1; c < ReportRows::kColumns; ++c) {
            const double x = page.left() + ReportLayout::kColumnLeftMm[c] * mm - 1.2 * mm;
            p.drawLine(QPointF(x, bodyTop), QPointF(x, bodyBottom));
        }
        p.setPen(Qt::black);
        // The page number, as "current / total", sits right-aligned in the strip under the body.
        p.drawText(QRectF(page.left(), bodyBottom, page.width(), 7.1 * mm), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1 / %2").arg(n + 1).arg(pages.size()));
    }
    p.end();
}

void CardPrinter::PaintAlphabet(QPrinter& printer, const PersonalAlphabet& alphabet, const LanguageTable& language)
{
    // The alphabet sheet is portrait, unlike the landscape card report.
    SetPage(printer, QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&printer))
        return;
    const double mm = printer.resolution() / 25.4;
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    double y = PaintTitle(p, page, mm, {QString::fromLatin1(kReportTitle), QStringLiteral("Professional")});
    p.setPen(Qt::black);
    p.setFont(Font("Sans", 11, true));
    // An alphabet without a creation date prints zeros in the date's place.
    const QString date = alphabet.Created() ? alphabet.Created()->toString(QStringLiteral("dd/MM/yyyy"))
                                            : QStringLiteral("00/00/0000");
    p.drawText(QRectF(page.left(), y, page.width(), 8 * mm), Qt::AlignLeft | Qt::AlignVCenter, language.Row(682));
    p.drawText(QRectF(page.left(), y, page.width(), 8 * mm), Qt::AlignRight | Qt::AlignVCenter, date);
    y += 12 * mm;
    // Three blocks: upper-case letters, lower-case letters, digits; 13 characters a line.
    const int headings[] = {683, 684, 685};
    // Blocks start at alphabet positions 0, 26 and 52 and hold 26, 26 and 10 characters, which is
    // 62 positions in all.
    const int firsts[] = {0, 26, 52};
    const int counts[] = {26, 26, 10};
    const double cell = page.width() / 13;
    for (int b = 0; b < 3; ++b) {
        p.setFont(Font("Sans", 10, true));
        p.drawText(QRectF(page.left(), y, page.width(), 7 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                   language.Row(headings[b]));
        y += 8 * mm;
        for (int i = 0; i < counts[b]; ++i) {
            const int pos = firsts[b] + i;
            // Box i sits at column i % 13 and row i / 13. Each row is 18 mm: a 16 mm box and a 2
            // mm gap. For example, i = 14 goes in column 1 of the second row.
            const QRectF box(page.left() + (i % 13) * cell, y + (i / 13) * 18 * mm, cell - 1 * mm, 16 * mm);
            p.setPen(QPen(kNavy, 0.2 * mm));
            p.drawRect(box);
            p.setFont(Font("Sans", 6));
            // The small number in the corner counts from 1 within the block, not over the whole
            // alphabet.
            p.drawText(box.adjusted(1 * mm, 0.5 * mm, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
            p.setPen(Qt::black);
            p.setFont(Font("Sans", 11));
            // The upper half of each box shows the character, the lower half the symbol the
            // alphabet gives it.
            p.drawText(QRectF(box.left(), box.top(), box.width(), box.height() / 2), Qt::AlignCenter,
                       QString(PersonalAlphabet::CharacterAt(pos)));
            p.setFont(Font("Serif", 13, true));
            p.drawText(QRectF(box.left(), box.center().y(), box.width(), box.height() / 2), Qt::AlignCenter,
                       alphabet.Symbol(pos));
        }
        // y moves past the block's rows: the letters take (26 + 12) / 13 = 2 rows (36 mm), the
        // digits (10 + 12) / 13 = 1 row (18 mm), and 6 mm more separates the blocks.
        y += ((counts[b] + 12) / 13) * 18 * mm + 6 * mm;
    }
    p.end();
}

bool CardPrinter::CardToPdf(const QString& path, const ReportRows& rows, const QStringList& headers)
{
    // No setup printer is taken: this print only goes to the file at path.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PaintPrivately(printer, [&](QPrinter& target) { PaintCard(target, rows, headers); });
    // Success is judged by a file being at path once painting is over.
    return QFile::exists(path);
}

bool CardPrinter::PreviewCard(QWidget* parent, const ReportRows& rows, const QStringList& headers, const QString& title,
                              const QString& pdfFolder)
{
    QPrinter printer(QPrinter::HighResolution);
    TakeSetup(printer);
    OfferPdfIn(printer, pdfFolder, QStringLiteral("Norvella"));
    QPrintPreviewDialog preview(&printer, parent);
    // The dialog's title warns when the rows hold passwords in clear.
    preview.setWindowTitle(rows.HoldsClearPasswords()
                               ? title + QStringLiteral(" - ") + FixedTexts::Text(FixedTexts::Id::PrintHoldsClearPasswords)
                               : title);
    // Rows and headers are captured by reference; this holds because exec() below is modal and
    // returns before this function does. The dialog asks for painting whenever it redraws the
    // preview and when the user prints, and each of those paints goes through PaintPrivately.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&rows, &headers](QPrinter* target) {
        PaintPrivately(*target, [&](QPrinter& p) { PaintCard(p, rows, headers); });
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // Accepted means the user printed from the preview, not just closed it.
    return preview.exec() == QDialog::Accepted;
}

bool CardPrinter::PreviewAlphabet(QWidget* parent, const PersonalAlphabet& alphabet, const LanguageTable& language,
                                  const QString& pdfFolder)
{
    QPrinter printer(QPrinter::HighResolution);
    TakeSetup(printer);
    OfferPdfIn(printer, pdfFolder, QStringLiteral("Alfabeto"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(language.Row(681));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&alphabet, &language](QPrinter* target) {
        PaintPrivately(*target, [&](QPrinter& p) { PaintAlphabet(p, alphabet, language); });
    });
    return preview.exec() == QDialog::Accepted;
}

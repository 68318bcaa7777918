#pragma once

#include <QString>
#include <QStringList>

class LanguageTable;
class PersonalAlphabet;
class QPagedPaintDevice;
class QPrinter;
class QWidget;
class ReportRows;

// The printed reports: the card report (A4 landscape, five columns, as many pages as the rows
// need) and the personal alphabet (A4 portrait). Both are painted on a printer, which the
// preview, a real printer or a PDF file provides.
class CardPrinter {
public:
    static constexpr const char* kReportTitle = "Norvella Freeware Ver 4.0";

    // The printer chosen in the printer and page setup (null: none): the prints that follow go
    // to its printer, on its paper. The reports keep their own orientation and margins.
    static void UsePrinterSetup(const QPrinter* setup);

    // Sets the page of the card report on the printer and paints every page.
    static void PaintCard(QPrinter& printer, const ReportRows& rows, const QStringList& headers);
    static void PaintAlphabet(QPrinter& printer, const PersonalAlphabet& alphabet, const LanguageTable& language);

    // Writes the card report into a PDF file (mode 0600); false when the file cannot be written.
    static bool CardToPdf(const QString& path, const ReportRows& rows, const QStringList& headers);

    // The print preview, modal; true when the user printed from it. A PDF is offered in
    // pdfFolder when the system has no printer, and written readable by its owner only; the
    // title says when the report holds passwords in clear.
    static bool PreviewCard(QWidget* parent, const ReportRows& rows, const QStringList& headers, const QString& title,
                            const QString& pdfFolder = {});
    static bool PreviewAlphabet(QWidget* parent, const PersonalAlphabet& alphabet, const LanguageTable& language,
                                const QString& pdfFolder = {});
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class LanguageTable;
class SessionKeys;
struct CardModel;

// The card report: one line per entry with its identifier, user name, password, entry stamp
// and expiry stamp, in clear or with user name and password through the personal alphabet.
// The rows hold clear passwords: they are overwritten when the report is wiped or destroyed.
class ReportRows {
public:
    static constexpr int kColumns = 5;
    using Row = std::array<QString, kColumns>;
    enum class Mode { Clear, Protected };
    enum class Outcome { Done, NoAlphabet, KeyFailed };

    ReportRows() = default;
    ~ReportRows() { Wipe(); }
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    // The rows of these records (indexes, in this order). A protected print needs a complete
    // alphabet: without one nothing is built. The session key is unwrapped once and every
    // password decrypted straight after; a password that does not decrypt prints as "----".
    Outcome Build(const CardModel& card, SessionKeys& keys, const QList<int>& records, Mode mode);
    const QList<Row>& Rows() const { return rows_; }
    int Unreadable() const { return unreadable_; }
    // Whether the rows show passwords as they are (a print without the personal alphabet).
    bool HoldsClearPasswords() const { return mode_ == Mode::Clear && !rows_.isEmpty(); }
    void Wipe();

    // The column headers (language rows 166, 168, 169, 170, 171) and the preview's title (636).
    static QStringList Headers(const LanguageTable& language);
    static QString Title(const LanguageTable& language);

private:
    QList<Row> rows_;
    int unreadable_ = 0;
    Mode mode_ = Mode::Clear;
};

// Where the columns stand on an A4 landscape page (millimetres from the left margin), and how
// the rows are spread over pages: a page takes whole rows while their lines fit, every column of
// a row starts on the same line, and no row is left out. A row taller than a whole page gets a
// page of its own, cut at the page's foot.
class ReportLayout {
public:
    static constexpr double kColumnLeftMm[ReportRows::kColumns] = {1.1, 94.5, 149.2, 203.7, 240.8};
    static constexpr double kColumnWidthMm[ReportRows::kColumns] = {91.8, 52.9, 52.9, 35.7, 35.7};

    struct Page {
        int first = 0; // first row
        int count = 0; // rows on this page
    };
    // rowLines: the lines each row takes (its tallest cell); linesPerPage at least 1.
    static QList<Page> Paginate(const QList<int>& rowLines, int linesPerPage);
};

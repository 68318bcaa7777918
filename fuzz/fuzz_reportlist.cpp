// libFuzzer target for the recipe window's report lists (".lst"): any file loads or is refused
// without a crash, a file past the reader's bound is refused, a refused file leaves the list as
// it was, and the reports of a file that loads are written and load back the same.
#include "fuzzsupport.h"

#include "autotype/reportlistfile.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("a.lst"), Fuzz::Bytes(data, size));
    QList<ListViewItem> reports = {ListViewItem{QStringLiteral(" "), {QStringLiteral("kept")}, 67}};
    const QList<ListViewItem> before = reports;
    // Under a bound below its size the file is refused before it is read, the list as it was.
    if (size > 0 && (ReportListFile::Load(path, &reports, nullptr, qint64(size) - 1) || reports.size() != 1
                     || reports[0].SubItems != before[0].SubItems))
        std::abort();
    if (!ReportListFile::Load(path, &reports)) {
        if (reports.size() != 1 || reports[0].SubItems != before[0].SubItems)
            std::abort();
        return 0;
    }
    const QString copy = Fuzz::Folder() + QStringLiteral("b.lst");
    QFile::remove(copy);
    if (!ReportListFile::Save(copy, reports))
        std::abort();
    QList<ListViewItem> again;
    if (!reports.isEmpty() && !ReportListFile::Load(copy, &again))
        std::abort();
    if (again.size() != reports.size())
        std::abort();
    for (qsizetype i = 0; i < again.size(); ++i)
        if (again[i].Caption != reports[i].Caption || again[i].SubItems != reports[i].SubItems
            || again[i].ImageIndex != reports[i].ImageIndex)
            std::abort();
    return 0;
}

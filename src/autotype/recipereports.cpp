/*
 * Keeps the recipe window's report list, its selection and its modify mode apart from any widgets.
 * Insert compares the editor with the selected report, then appends a report, overwrites the
 * selected one or refuses. Delete, Clear and Open reset the selection and the mode. Open and Save
 * go through ReportListFile and remember the file they used.
 */
#include "autotype/recipereports.h"

#include "autotype/recipebuilder.h"
#include "autotype/reportlistfile.h"

#include <algorithm>

ListViewItem RecipeReports::MakeReport(const Editor& editor)
{
    return ListViewItem{QStringLiteral(" "), {editor.site, RecipeBuilder::JoinTexts(editor.texts), editor.recipe},
                        ReportListFile::kReportImage};
}

bool RecipeReports::Differs(const Editor& editor) const
{
    if (selected_ < 0)
        return false;
    const QStringList& sub = reports_.at(selected_).SubItems;
    // Sub-items that a loaded report lacks compare as empty strings instead of indexing past the
    // list.
    const auto at = [&sub](int i) { return i < sub.size() ? sub.at(i) : QString(); };
    return RecipeBuilder::JoinTexts(editor.texts) != at(1) || editor.site != at(0) || editor.recipe != at(2);
}

RecipeReports::Editor RecipeReports::Shown() const
{
    if (selected_ < 0)
        return {};
    const QStringList& sub = reports_.at(selected_).SubItems;
    const auto at = [&sub](int i) { return i < sub.size() ? sub.at(i) : QString(); };
    return Editor{RecipeBuilder::SplitTexts(at(1)), at(0), at(2)};
}

RecipeReports::InsertResult RecipeReports::Insert(const Editor& editor, int* dashLine)
{
    const bool filled = !editor.site.isEmpty() && !editor.recipe.isEmpty();
    const bool differs = Differs(editor);
    InsertResult result = InsertResult::Nothing;
    // With no selection Differs is false, so on a non-empty list nothing is added until a report
    // is selected and edited; in the else branch the list is non-empty, so Differs held and
    // selected_ is a valid row.
    if (filled && (reports_.isEmpty() || differs)) {
        const int dash = RecipeBuilder::LineWithDash(editor.texts);
        if (dash >= 0) {
            if (dashLine)
                *dashLine = dash;
            // Refused before anything changes, and the modify mode is kept.
            return InsertResult::DashInText;
        }
        if (reports_.isEmpty() || !modifying_) {
            reports_.append(MakeReport(editor));
            selected_ = -1;
            result = InsertResult::Appended;
        } else {
            reports_[selected_] = MakeReport(editor);
            result = InsertResult::Overwritten;
        }
    }
    // Modify mode ends after every attempt on a non-empty list, even one that changed nothing.
    if (!reports_.isEmpty())
        modifying_ = false;
    return result;
}

void RecipeReports::StartModify()
{
    if (!reports_.isEmpty())
        modifying_ = true;
}

void RecipeReports::Delete(QList<int> rows)
{
    // Rows go highest first and without duplicates, so each removal leaves the indices still to
    // remove unchanged; rows out of range are skipped.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        if (row >= 0 && row < Count())
            reports_.removeAt(row);
    selected_ = -1;
    modifying_ = false;
    if (reports_.isEmpty())
        openFile_.clear();
}

void RecipeReports::Clear()
{
    reports_.clear();
    selected_ = -1;
    modifying_ = false;
    openFile_.clear();
}

RecipeReports::OpenResult RecipeReports::Open(const QString& path, QString* error)
{
    if (ReportListFile::SameFile(path, openFile_))
        return OpenResult::AlreadyOpen;
    // Loaded into a local list, so a failed read leaves the current reports untouched.
    QList<ListViewItem> loaded;
    if (!ReportListFile::Load(path, &loaded, error))
        return OpenResult::Failed;
    reports_ = std::move(loaded);
    selected_ = -1;
    modifying_ = false;
    openFile_ = path;
    return OpenResult::Loaded;
}

bool RecipeReports::Save(const QString& path, QString* error)
{
    // With nothing to write, the open file and the modify mode stay as they were.
    if (reports_.isEmpty())
        return true;
    if (!ReportListFile::Save(path, reports_, error))
        return false;
    openFile_ = path;
    modifying_ = false;
    return true;
}

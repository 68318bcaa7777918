#pragma once

#include "app/listviewitem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The recipe window's report list without the window: the reports (caption " ", sub-items
// site, texts each followed by "-", auto-typing string), the selected one, the modify mode
// (`Lab_mod`) and the open list file (`List_report`).
class RecipeReports {
public:
    // What the editor holds of a report.
    struct Editor {
        QStringList texts;
        QString site;
        QString recipe;
    };
    enum class InsertResult {
        Appended,    // a new report at the end (it has the focus, none is selected)
        Overwritten, // the selected report took the editor's texts
        Nothing,     // nothing to add (site or recipe empty, no change, or none selected)
        DashInText,  // a text line holds "-": refused, dashLine says which
    };
    enum class OpenResult { Loaded, AlreadyOpen, Failed };

    const QList<ListViewItem>& Reports() const { return reports_; }
    int Count() const { return static_cast<int>(reports_.size()); }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = (row >= 0 && row < Count()) ? row : -1; }
    bool Modifying() const { return modifying_; }
    const QString& OpenFile() const { return openFile_; }

    // CompareWithSelectedReport (`Lab_comp`): a report is selected and the editor differs from it.
    bool Differs(const Editor& editor) const;
    // ShowSelectedReport: the selected report as the editor shows it (empty when none).
    Editor Shown() const;
    // SbstringiuClick.
    InsertResult Insert(const Editor& editor, int* dashLine = nullptr);
    // Sbmod: the selected report is being modified (only while the list holds reports).
    void StartModify();
    // SbDelete: removes these rows; the file name is forgotten when the list becomes empty.
    void Delete(QList<int> rows);
    // SbClear, SbNuovo and the window's hide: no reports, no file, no mode.
    void Clear();

    // SbApriClick: the file's reports replace the list only when it reads whole; the open file
    // again (the same file on disk) keeps the list as it is.
    OpenResult Open(const QString& path, QString* error = nullptr);
    // SbSalvaClick's write: the list into path (an empty list writes nothing); on success the
    // file becomes the open one and the modify mode ends.
    bool Save(const QString& path, QString* error = nullptr);

    static ListViewItem MakeReport(const Editor& editor);

private:
    QList<ListViewItem> reports_;
    int selected_ = -1;
    bool modifying_ = false;
    QString openFile_;
};

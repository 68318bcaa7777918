#pragma once

#include "crypto/securebytes.h"
#include "workspace/temppasswordlists.h"

#include <QWidget>

#include <functional>

class QToolButton;
class QTreeWidget;
struct WorkspaceServices;

// The entry editor's "Lista temporanea" page: the passwords of the files encrypted and of the
// sites saved during the run, one list at a time. A chosen row's password (and a site's user
// name) goes into the editor's fields; once a new entry is stored with that password, its row
// leaves the list. The page shows passwords masked: a clear password exists only while it is
// handed to the editor.
class TempListPage : public QWidget {
    Q_OBJECT
public:
    explicit TempListPage(WorkspaceServices& services, QWidget* parent = nullptr);

    // Where a taken password and user name go (the editor's fields).
    std::function<void(const SecureBytes& password)> takePassword;
    std::function<void(const QString& userName)> takeUserName;

    void SbTemporeClick();   // the file list
    void SbTempoautoClick(); // the site list
    void SbInserClick();     // the selected row's password into the editor
    void SbInsuserClick();   // the selected site's user name into the editor
    // After the editor stored a new entry (never after a modify): the row whose password was
    // taken goes when the entry holds that password and the list's option says so.
    void EntryStored(ByteView storedPassword);

    TempPasswordList::Kind Shown() const { return shown_; } // Lab_tempore

    QToolButton* SbTempore = nullptr;
    QToolButton* SbTempoauto = nullptr;
    QTreeWidget* Lv_list = nullptr;
    QToolButton* SbInsuser = nullptr;
    QToolButton* SbInser = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TempPasswordList* List(TempPasswordList::Kind kind) const;
    int SelectedRow() const;
    void ApplyFormTexts();
    void Fill();

    WorkspaceServices& s_;
    TempPasswordList::Kind shown_ = TempPasswordList::Kind::Files;
    int takenRow_ = -1; // the row the editor's password came from
    TempPasswordList::Kind takenFrom_ = TempPasswordList::Kind::Files;
};

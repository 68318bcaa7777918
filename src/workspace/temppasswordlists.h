#pragma once

#include "app/listviewitem.h"
#include "crypto/securebytes.h"

#include <QList>
#include <QString>

class TLbRijndael;

// One of the two temporary password lists of the run, kept in the main window's rows (never
// written to a file): the files encrypted by the file-encryption window (Lv_list: caption the
// path, sub-item 0 the password) and the sites saved by the auto-typing window (Lv_report:
// caption the site, sub-item 0 the user name, sub-item 1 the password). Passwords are held in
// the string form of the list's own cipher (RndTempo, RndAuto), keyed once per run.
class TempPasswordList {
public:
    enum class Kind { Files, Sites };

    TempPasswordList(Kind kind, QList<ListViewItem>& rows, const TLbRijndael& cipher);

    Kind ListKind() const { return kind_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    // Appends a row; the password is encrypted at once (userName is ignored by the file list).
    void Add(const QString& caption, const QString& userName, ByteView password);
    QString Caption(int row) const;
    QString UserName(int row) const; // empty for the file list
    // The clear password of a row (empty when the row does not exist or does not decrypt).
    SecureBytes Password(int row) const;

    // After a new entry is stored with a password taken from `row`: that row goes, but only
    // when it still holds the stored password (rows removed since the take leave it alone).
    bool RemoveTaken(int row, ByteView storedPassword);

private:
    int PasswordColumn() const { return kind_ == Kind::Files ? 0 : 1; }

    Kind kind_;
    QList<ListViewItem>& rows_;
    const TLbRijndael& cipher_;
};

// The run's two lists over the main window's rows and the data module's ciphers; each cipher
// gets a random key of its own here, once per run.
struct TempPasswordLists {
    TempPasswordLists(QList<ListViewItem>& Lv_list, QList<ListViewItem>& Lv_report, TLbRijndael& RndTempo,
                      TLbRijndael& RndAuto);

    TempPasswordList files;
    TempPasswordList sites;
};

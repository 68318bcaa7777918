/*
 * Holds run-only password lists in rows owned by the main window. Each row keeps a caption, a user
 * name for sites, and the password encrypted by the list's cipher. Reading decrypts one row at a
 * time, and RemoveTaken drops a row only if its password still matches.
 */
#include "workspace/temppasswordlists.h"

#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"

#include <botan/mem_ops.h>


TempPasswordList::TempPasswordList(Kind kind, QList<ListViewItem>& rows, const TLbRijndael& cipher)
    : kind_(kind), rows_(rows), cipher_(cipher)
{
}

void TempPasswordList::Add(const QString& caption, const QString& userName, ByteView password)
{
    ListViewItem row;
    row.Caption = caption;
    // The user name goes first for sites, so PasswordColumn is 1 there and 0 for files.
    if (kind_ == Kind::Sites)
        row.SubItems.append(userName);
    row.SubItems.append(cipher_.EncryptText(password));
    rows_.append(row);
}

QString TempPasswordList::Caption(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row).Caption : QString();
}

QString TempPasswordList::UserName(int row) const
{
    if (kind_ != Kind::Sites || row < 0 || row >= rows_.size())
        return {};
    return rows_.at(row).SubItems.value(0);
}

SecureBytes TempPasswordList::Password(int row) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    try {
        return cipher_.DecryptText(rows_.at(row).SubItems.value(PasswordColumn()));
    } catch (const CryptoError&) {
        return {};
    }
}

bool TempPasswordList::RemoveTaken(int row, ByteView storedPassword)
{
    if (row < 0 || row >= rows_.size() || storedPassword.empty())
        return false;
    const SecureBytes held = Password(row);
    // A size mismatch returns before the compare, and equal sizes are compared in constant time.
    // An empty held password, as from a failed decryption, therefore never matches the non-empty
    // stored one.
    if (held.size() != storedPassword.size()
        || !Botan::constant_time_compare(held.data(), storedPassword.data(), held.size()))
        return false;
    rows_.removeAt(row);
    return true;
}

TempPasswordLists::TempPasswordLists(QList<ListViewItem>& Lv_list, QList<ListViewItem>& Lv_report, TLbRijndael& RndTempo,
                                     TLbRijndael& RndAuto)
    : files(TempPasswordList::Kind::Files, Lv_list, RndTempo), sites(TempPasswordList::Kind::Sites, Lv_report, RndAuto)
{
    // The keys are set after both lists are built; each list keeps only a reference to its cipher.
    RndTempo.RandomKey();
    RndAuto.RandomKey();
}

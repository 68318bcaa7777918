#pragma once

#include <QString>
#include <QStringList>

// The mark of a folder whose files are all encrypted: a "desktop.ini" naming the program's
// folder picture "Cifra.ico" (section ".ShellClassInfo"; other keys of an existing file stay).
// A decryption takes the mark off again, but only a mark of ours: a "desktop.ini" that names
// another picture is left alone.
class FolderMark {
public:
    static QString FileName() { return QStringLiteral("desktop.ini"); }

    // Every file of the folder and its subfolders, but "Thumbs.db" and "desktop.ini" (in any
    // case), ends in "Criptato".
    static bool AllEncrypted(const QString& folder);
    // Whether the folder holds a "desktop.ini" in any case (a folder dropped with one is
    // searched for encrypted files).
    static bool HasMarkFile(const QString& folder);

    // Errors are ignored: the mark is a courtesy.
    static void Mark(const QString& folder, const QString& programFolder);
    static void Unmark(const QString& folder);

    // At the end of an encryption run: the one searched folder is marked as it is; folders of
    // files chosen one by one are marked when everything in them is encrypted.
    static void MarkAfterEncryption(const QStringList& folders, bool fromSearch, const QString& searchFolder,
                                    const QString& programFolder);
};

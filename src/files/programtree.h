#pragma once

#include <QString>

// The program's own folder, as the file runs keep clear of it: the folder and everything under
// it (the executables, the configuration, the modules, the dictionaries, the cards) never enter
// the file list and are never encrypted, decrypted or deleted, however a path names them (a
// symbolic link, "..", a trailing separator).
class ProgramTree {
public:
    ProgramTree() = default;
    explicit ProgramTree(const QString& programFolder);

    bool IsSet() const { return !root_.isEmpty(); }
    // The folder, resolved.
    const QString& Root() const { return root_; }

    // path (a file or a folder, there or not) is the program folder or lies under it.
    bool Holds(const QString& path) const;
    // The same for a path already resolved: a comparison of text only, for the many files of a
    // folder search.
    bool HoldsResolved(const QString& resolved) const;
    // folder holds the program folder: a search of it would reach the program's files.
    bool Inside(const QString& folder) const;

    // The absolute path with every link and "." or ".." resolved and no trailing separator; for a
    // path that is not there, its nearest existing folder is resolved and the rest added.
    static QString Resolve(const QString& path);

private:
    QString root_;
};

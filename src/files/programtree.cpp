#include "files/programtree.h"

#include <QDir>
#include <QFileInfo>

ProgramTree::ProgramTree(const QString& programFolder)
    : root_(programFolder.isEmpty() ? QString() : Resolve(programFolder))
{
}

QString ProgramTree::Resolve(const QString& path)
{
    QString rest;
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        const QString resolved = QFileInfo(at).canonicalFilePath();
        if (!resolved.isEmpty())
            return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + QLatin1Char('/') + rest);
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(QLatin1Char('/') + at.mid(slash + 1) + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest));
        rest = rest.isEmpty() ? at.mid(slash + 1) : at.mid(slash + 1) + QLatin1Char('/') + rest;
        at.truncate(slash);
    }
}

bool ProgramTree::HoldsResolved(const QString& resolved) const
{
    if (root_.isEmpty())
        return false;
    if (root_ == QLatin1String("/"))
        return true;
    return resolved == root_ || (resolved.startsWith(root_) && resolved.at(root_.size()) == QLatin1Char('/'));
}

bool ProgramTree::Holds(const QString& path) const
{
    return !root_.isEmpty() && HoldsResolved(Resolve(path));
}

bool ProgramTree::Inside(const QString& folder) const
{
    if (root_.isEmpty())
        return false;
    const QString resolved = Resolve(folder);
    return resolved == QLatin1String("/") || root_ == resolved
           || (root_.startsWith(resolved) && root_.at(resolved.size()) == QLatin1Char('/'));
}

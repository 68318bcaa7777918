/*
 * Keeps the paths of the program's own print leftovers and, on Clear, deletes each existing one,
 * keeps listed only those it could not delete, and empties a clipboard holding text.
 */
#include "workspace/printspool.h"

#include "services/clipboardaccess.h"

#include <QFile>

void PrintSpool::Track(const QString& path)
{
    if (!path.isEmpty() && !files_.contains(path))
        files_.append(path);
}

bool PrintSpool::Clear(ClipboardAccess& clipboard)
{
    QStringList left;
    for (const QString& file : files_) {
        if (QFile::exists(file) && !QFile::remove(file))
            left.append(file);
    }
    files_ = left;
    if (clipboard.HoldsText())
        clipboard.Clear();
    return left.isEmpty();
}

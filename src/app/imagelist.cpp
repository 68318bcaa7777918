/*
 * Resolves image-list indexes to Qt resource paths, and registers the built-in resources whenever
 * a list is made.
 */
#include "app/imagelist.h"

#include "app/dataresources.h"

ImageList::ImageList(int size, QMap<int, QString> icons, QString fallback)
    : size_(size), icons_(std::move(icons)), fallback_(std::move(fallback))
{
    DataResources::Init();
}

QString ImageList::IconFile(int index) const
{
    if (index < 0)
        return {};
    return icons_.value(index, fallback_);
}

QString ImageList::Path(int size, const char* name)
{
    return QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QString::fromLatin1(name));
}

#pragma once

#include <QHash>
#include <QIcon>

class ImageList;

// The icons of an image list by index, each made once.
class IconCache {
public:
    explicit IconCache(const ImageList& list) : list_(list) {}
    QIcon Icon(int index);

private:
    const ImageList& list_;
    QHash<int, QIcon> icons_;
};

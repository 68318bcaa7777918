#pragma once

#include <QList>
#include <QMap>
#include <QString>

// An image list of the data module as an index -> icon-file mapping. The indexes that other
// code relies on (group icons, indicators, tray icons) are fixed; an index without a picture
// of its own gives the list's fallback icon. Files are Qt resource paths (":/icons/<size>/...").
class ImageList {
public:
    ImageList(int size, QMap<int, QString> icons, QString fallback);

    int Size() const { return size_; }
    // The icon file for index; the fallback for an index without one, empty for a negative index.
    QString IconFile(int index) const;
    bool HasOwnIcon(int index) const { return icons_.contains(index); }
    QList<int> Indexes() const { return icons_.keys(); }

    // ":/icons/<size>/<name>.png"
    static QString Path(int size, const char* name);

private:
    int size_;
    QMap<int, QString> icons_;
    QString fallback_;
};

#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// An icon of the program's own set (":/icons/<size>/<name>.png", square pictures of that size)
// that reads its file when it is first painted. A plain QIcon decodes its file at once; the main
// window sets some eighty pictures at start, most of them on menus nobody has opened yet.
QIcon LazyIcon(const QString& path);

// A PNG picture of the program's own set, read as PNG without asking the image-format plug-ins.
QImage ReadPng(const QString& path);

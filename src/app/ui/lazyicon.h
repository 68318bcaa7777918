#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QString>

// An icon engine that makes its icon at the first look at its pictures (Make) and answers
// from it after.
class DeferredIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;

protected:
    virtual QIcon Make() = 0;
    bool IsMade() const { return made_; }

private:
    const QIcon& Made();

    QIcon icon_;
    bool made_ = false;
};

// An icon of the program's own set (":/icons/<size>/<name>.png", square pictures of that size)
// that reads its file when it is first painted. A plain QIcon decodes its file at once; the main
// window sets some eighty pictures at start, most of them on menus nobody has opened yet.
QIcon LazyIcon(const QString& path);

// A PNG picture of the program's own set, read as PNG without asking the image-format plug-ins.
QImage ReadPng(const QString& path);

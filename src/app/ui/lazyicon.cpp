#include "app/ui/lazyicon.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

namespace {

// The side of the pictures of one folder of the icon set, from the folder's name; 0 when the
// path is not of that form.
int SideFromPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int side = parts.at(parts.size() - 2).toInt(&ok);
    return ok && side > 0 ? side : 0;
}

class LazyIconEngine : public DeferredIconEngine {
public:
    LazyIconEngine(QString path, int side) : path_(std::move(path)), side_(side) {}

    // Asked for layout before anything is painted: answered from the picture's known side.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize own(side_, side_);
        return own.width() <= size.width() && own.height() <= size.height()
            ? own
            : own.scaled(size, Qt::KeepAspectRatio);
    }
    bool isNull() override
    {
        if (IsMade())
            return DeferredIconEngine::isNull();
        if (exists_ < 0)
            exists_ = QFile::exists(path_) ? 1 : 0;
        return exists_ == 0;
    }
    QString key() const override { return QStringLiteral("NorvellaLazyIcon"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

protected:
    QIcon Make() override
    {
        QIcon icon;
        const QImage image = ReadPng(path_);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    }

private:
    QString path_;
    int side_;
    int exists_ = -1; // the file's presence, once looked up
};

} // namespace

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    Made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Made().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Made().pixmap(size, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return Made().pixmap(size, scale, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return Made().availableSizes(mode, state);
}

bool DeferredIconEngine::isNull()
{
    return Made().isNull();
}

const QIcon& DeferredIconEngine::Made()
{
    if (!made_) {
        icon_ = Make();
        made_ = true;
    }
    return icon_;
}

QImage ReadPng(const QString& path)
{
    // As PNG outright: guessing the format costs as much again as the picture, and a reader left
    // to detect formats asks every image-format plug-in first (loading each, the SVG one with
    // its library), even when told the format.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon LazyIcon(const QString& path)
{
    const int side = SideFromPath(path);
    if (side == 0)
        return QIcon(path);
    return QIcon(new LazyIconEngine(path, side));
}

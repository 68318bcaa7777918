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

class LazyIconEngine : public QIconEngine {
public:
    LazyIconEngine(QString path, int side) : path_(std::move(path)), side_(side) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Asked for layout before anything is painted: answered from the picture's known side.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize own(side_, side_);
        return own.width() <= size.width() && own.height() <= size.height()
            ? own
            : own.scaled(size, Qt::KeepAspectRatio);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Loaded().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Loaded().availableSizes(mode, state);
    }
    bool isNull() override
    {
        if (loaded_)
            return icon_.isNull();
        if (exists_ < 0)
            exists_ = QFile::exists(path_) ? 1 : 0;
        return exists_ == 0;
    }
    QString key() const override { return QStringLiteral("NorvellaLazyIcon"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    const QIcon& Loaded()
    {
        if (!loaded_) {
            const QImage image = ReadPng(path_);
            if (!image.isNull())
                icon_.addPixmap(QPixmap::fromImage(image));
            loaded_ = true;
        }
        return icon_;
    }

    QString path_;
    int side_;
    QIcon icon_;
    bool loaded_ = false;
    int exists_ = -1; // the file's presence, once looked up
};

} // namespace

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

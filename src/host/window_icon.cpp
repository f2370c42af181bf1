#include "host/window_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <memory>

namespace nuvela::host {
namespace {

constexpr int kBytesPerPixel = 4;

// The picture of a file of ready pixels (readyPixelsOf); null when the file
// is missing or holds no picture of that side.
QPixmap readyPicture(const QString &path, int side)
{
    QFile file(path);
    if (side <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray rows = qUncompress(file.readAll());
    const qsizetype row = qsizetype(side) * kBytesPerPixel;
    if (rows.size() != row * side)
        return {};
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    for (int y = 0; y < side; ++y)
        std::memcpy(picture.scanLine(y), rows.constData() + row * y, size_t(row));
    return QPixmap::fromImage(std::move(picture));
}

// A picture in the format its name says. An automatic detection would load
// every image plug-in of the machine and ask each of them (PNG, which Qt
// reads itself, included), when the desktop first asks for the icon.
QPixmap readPicture(const QString &path, int side)
{
    if (path.endsWith(QLatin1StringView(kReadyPixelsSuffix)))
        return readyPicture(path, side);
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

class SquareFilesIconEngine final : public QIconEngine {
public:
    explicit SquareFilesIconEngine(QMap<int, QString> files)
        : m_files(std::move(files)),
          m_read(std::make_shared<QHash<int, QPixmap>>())
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        if (shown.isNull())
            return;
        const QSize size = shown.size().scaled(rect.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, shown);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        if (side <= 0)
            return {};
        auto it = m_read->find(side);
        if (it == m_read->end())
            it = m_read->insert(side, readPicture(m_files.value(side), side));
        if (it->isNull() || (it->width() <= size.width() && it->height() <= size.height()))
            return *it;
        return it->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        if (side <= 0)
            return {};
        if (side <= size.width() && side <= size.height())
            return QSize(side, side);
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            sizes.append(QSize(it.key(), it.key()));
        return sizes;
    }

    bool isNull() override { return m_files.isEmpty(); }
    QString key() const override { return QStringLiteral("nuvela_square_files"); }
    QIconEngine *clone() const override { return new SquareFilesIconEngine(*this); }

private:
    // The smallest file at least as large as asked, else the largest.
    int sideFor(const QSize &size) const
    {
        if (m_files.isEmpty())
            return 0;
        const int wanted = qMax(size.width(), size.height());
        const auto it = m_files.lowerBound(wanted);
        return it == m_files.cend() ? m_files.lastKey() : it.key();
    }

    QMap<int, QString> m_files;
    // Shared by the copies the icon makes of its engine.
    std::shared_ptr<QHash<int, QPixmap>> m_read;
};

} // namespace

QByteArray readyPixelsOf(const QImage &picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype row = qsizetype(pixels.width()) * kBytesPerPixel;
    QByteArray rows;
    rows.reserve(row * pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        rows.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), row);
    return qCompress(rows, 9);
}

QIcon iconFromSquareFiles(const QMap<int, QString> &files)
{
    return QIcon(new SquareFilesIconEngine(files));
}

} // namespace nuvela::host

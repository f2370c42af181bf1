#include "core/files/file_kinds.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

// The kind the first bytes name, with the reader's name of its format.
struct Signature {
    QString kind;
    QByteArray format;
};

Signature signatureOf(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return {u"jpg"_s, "jpeg"};
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return {u"png"_s, "png"};
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return {u"gif"_s, "gif"};
    if (data.size() > 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return {u"webp"_s, "webp"};
    return {};
}

} // namespace

QString imageKind(const QByteArray &data)
{
    const Signature signature = signatureOf(data);
    if (signature.kind.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Read as the kind the bytes name, never as one the reader guesses.
    QImageReader reader(&buffer, signature.format);
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    return image.isNull() ? QString() : signature.kind;
}

bool isPdfDocument(const QByteArray &data)
{
    if (!data.startsWith("%PDF-"))
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The whole file is in the buffer, so the reader is done once load returns.
    QPdfDocument document;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}

QString imageOrPdfKind(const QByteArray &data)
{
    const QString image = imageKind(data);
    if (!image.isEmpty())
        return image;
    return isPdfDocument(data) ? u"pdf"_s : QString();
}

} // namespace nuvela::backend

#pragma once

// What the rich-text engine may do for a resource that agreement HTML (from
// the backend or an imported file) names: a picture's own bytes (a data
// address) are decoded from the address, a picture at a secure address is
// fetched in the background, and everything else (another scheme, a
// relative or local address, a style sheet or any other kind of resource)
// is refused without a request. Kept apart from the widgets so that the
// rule can be checked on its own.

#include "services/api/secure_reply_address.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace nuvela::safe_html {

enum class ResourceUse {
    refuse, // answered with refusedPicture() or an empty text; nothing is read or requested
    embedded, // a data address: the picture is decoded from the bytes it holds (embeddedPicture)
    fetch, // a picture at a secure address, fetched in the background
};

inline ResourceUse resourceUse(int type, const QUrl &url)
{
    if (type != QTextDocument::ImageResource)
        return ResourceUse::refuse;
    if (url.scheme().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
        return ResourceUse::embedded;
    return isSecureReplyAddress(url.toString()) ? ResourceUse::fetch : ResourceUse::refuse;
}

// The pictures handed to the engine are pixmaps, the form it sizes and
// draws: an image it makes into a pixmap again at each use (each sizing
// of the picture in its line, each paint of it).

// What a refused picture shows, and a fetched one until it is here: the
// rich-text engine's own mark of a picture it could not load, or a
// transparent point where there is none.
// Never an empty picture, which the engine takes for none and then reads
// the picture's address as a file of this machine.
inline QPixmap refusedPicture()
{
    static const QPixmap picture = [] {
        QImage mark(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (mark.isNull()) {
            mark = QImage(1, 1, QImage::Format_ARGB32);
            mark.fill(Qt::transparent);
        }
        return QPixmap::fromImage(mark);
    }();
    return picture;
}

// Whether the bytes a picture reader reads hold the picture themselves:
// an SVG names files of its own (an image element's address), which Qt's
// reader opens from this machine, so such bytes from outside are no
// picture.
inline bool holdsItsOwnPicture(QImageReader &reader)
{
    const QByteArray format = reader.format().toLower();
    return !format.isEmpty() && format != "svg" && format != "svgz";
}

// The picture a data address holds, read from it as the engine reads one
// (the bytes after the first comma, percent-decoded, and base64-decoded
// where what stands before the comma ends in ";base64"); where they hold no
// picture, or one that names files (holdsItsOwnPicture), the refused one.
// Decoded here rather than left to the document: for bytes that hold no
// picture the engine then reads the address as the name of a file of this
// machine, and tries it with each picture suffix.
inline QPixmap embeddedPicture(const QUrl &url)
{
    if (!url.host().isEmpty())
        return refusedPicture();
    QByteArray data = QByteArray::fromPercentEncoding(url.url(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1());
    const qsizetype comma = data.indexOf(',');
    if (comma < 0)
        return refusedPicture();
    QByteArray bytes = data.mid(comma + 1);
    data.truncate(comma);
    if (data.trimmed().toLower().endsWith(";base64"))
        bytes = QByteArray::fromBase64(bytes);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refusedPicture();
    QImageReader reader(&buffer);
    if (!holdsItsOwnPicture(reader))
        return refusedPicture();
    const QImage picture = reader.read();
    return picture.isNull() ? refusedPicture() : QPixmap::fromImage(picture);
}

// The HTML inside the <body> element of Qt's whole-document HTML: from the
// end of the first "<body" tag to the last "</body>" after it, trimmed; the
// text itself when it has no body element.
inline QString bodyOf(const QString &documentHtml)
{
    const qsizetype tag = documentHtml.indexOf(QLatin1StringView("<body"));
    if (tag < 0)
        return documentHtml;
    const qsizetype start = documentHtml.indexOf(u'>', tag + 5);
    if (start < 0)
        return documentHtml;
    const qsizetype end = documentHtml.lastIndexOf(QLatin1StringView("</body>"));
    if (end <= start)
        return documentHtml;
    return documentHtml.sliced(start + 1, end - start - 1).trimmed();
}

} // namespace nuvela::safe_html

/*
 * Builds the parts of a request: an encoded path, query entries, headers, and a JSON or multipart
 * body. The fluent setters change one temporary ApiRequest in place and hand it on. File parts
 * hold only a path when added; their bytes arrive when readFiles runs, which must happen before
 * the form's file data is used.
 */
#include "services/api/api_request.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ApiPath &ApiPath::operator/(qint64 id)
{
    m_path += u'/' + QString::number(id);
    return *this;
}

ApiPath &ApiPath::operator/(QStringView segment)
{
    // One segment whatever it holds: '/', '?', '#', '%' and the rest are
    // encoded. A segment of dots alone would climb out of the path (the
    // network layer folds "%2E%2E" back to ".." and removes it), so its dots
    // go out as the literal text "%2E" and name no record at all.
    QByteArray encoded = QUrl::toPercentEncoding(segment.toString());
    // An empty segment is left alone and adds just the slash, while ".." becomes "%252E%252E" and
    // "a.b" stays as it is.
    if (!encoded.isEmpty() && encoded.count('.') == encoded.size())
        encoded.replace(".", "%252E");
    m_path += u'/' + QString::fromLatin1(encoded);
    return *this;
}

void MultipartForm::addText(const QString &name, const QString &value)
{
    Part part;
    part.name = name;
    part.text = value;
    m_parts.append(part);
}

void MultipartForm::addFlag(const QString &name, bool value)
{
    if (value)
        addText(name, u"1"_s);
}

void MultipartForm::addNumber(const QString &name, qint64 value)
{
    addText(name, QString::number(value));
}

void MultipartForm::addJson(const QString &name, const QJsonValue &value)
{
    // QJsonDocument takes only an object or an array at its top level, so the other kinds of value
    // need their own way to text. A string goes out bare, without JSON quotes.
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (value.isString())
        text = value.toString().toUtf8();
    else {
        // A number, flag or null is wrapped in an array and the two brackets are cut off again:
        // true becomes "[true]" and then "true".
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = wrapped.mid(1, wrapped.size() - 2);
    }
    addText(name, QString::fromUtf8(text));
}

void MultipartForm::addFile(const QString &name, const QString &path, const QString &fileName)
{
    Part part;
    part.name = name;
    part.filePath = path;
    part.fileName = fileName;
    part.isFile = true;
    m_parts.append(part);
}

void MultipartForm::readFiles()
{
    for (Part &part : m_parts) {
        // Parts already loaded are skipped, so calling this again, for a resend or after a
        // failure, does not read them twice.
        if (!part.isFile || part.loaded)
            continue;
        QFile file(part.filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw FileReadError(part.filePath);
        part.fileData = file.readAll();
        // readAll returns whatever bytes it got without reporting an error, so a read that broke
        // off midway shows only here.
        if (file.error() != QFileDevice::NoError)
            throw FileReadError(part.filePath);
        part.loaded = true;
    }
}

int MultipartForm::textCount() const
{
    int n = 0;
    for (const Part &part : m_parts)
        n += part.isFile ? 0 : 1;
    return n;
}

int MultipartForm::fileCount() const
{
    return int(m_parts.size()) - textCount();
}

QString MultipartForm::lastSegmentName(const QString &path)
{
    // With no separator both searches give -1, so the cut is at 0 and the whole text is the name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString MultipartForm::baseName(const QString &path)
{
    QString trimmed = path;
    // The last character is kept, so "/" does not shrink to nothing here; "/a/b/" becomes "/a/b"
    // and yields "b".
    while (trimmed.size() > 1 && (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\')))
        trimmed.chop(1);
    return lastSegmentName(trimmed);
}

QString MultipartForm::stampedName(const QString &prefix, const QString &path, qint64 nowMs)
{
    const QString last = lastSegmentName(path);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A dot in first place marks a hidden file, not an extension: ".jpg" gives none, while
    // "photo.tar.gz" gives ".gz".
    const QString extension = dot > 0 ? last.mid(dot) : QString();
    return prefix + QString::number(nowMs) + extension;
}

FileReadError::FileReadError(QString filePath)
    : path(std::move(filePath)),
      m_what((u"Cannot read file: "_s + path).toUtf8())
{
}

// The result refers to the same object the setter was called on, so a chain on a temporary must be
// moved into a value or passed on within the same expression. Entries are appended, so a repeated
// key is kept twice.
ApiRequest &&ApiRequest::withQuery(const QString &key, const QString &value) &&
{
    query.append(qMakePair(key, value));
    return std::move(*this);
}

ApiRequest &&ApiRequest::withQuery(const QString &key, qint64 value) &&
{
    query.append(qMakePair(key, QString::number(value)));
    return std::move(*this);
}

ApiRequest &&ApiRequest::withQuery(const QString &key, double value) &&
{
    query.append(qMakePair(key, QString::number(value, 'g', QLocale::FloatingPointShortest)));
    return std::move(*this);
}

ApiRequest &&ApiRequest::withBody(QJsonValue body) &&
{
    json = std::move(body);
    // Text left from an earlier ordered body would no longer match the new value.
    jsonText.clear();
    return std::move(*this);
}

ApiRequest &&ApiRequest::withBody(const OrderedJson &body) &&
{
    json = body.toObject();
    jsonText = body.toBytes();
    return std::move(*this);
}

ApiRequest &&ApiRequest::withForm(MultipartForm body) &&
{
    form = std::move(body);
    return std::move(*this);
}

ApiRequest &&ApiRequest::withTimeout(std::chrono::milliseconds sendReceive) &&
{
    sendReceiveTimeout = sendReceive;
    return std::move(*this);
}

ApiRequest &&ApiRequest::withHeader(QByteArray name, QByteArray value) &&
{
    headers.append(qMakePair(std::move(name), std::move(value)));
    return std::move(*this);
}

ApiRequest &&ApiRequest::typed() &&
{
    typedObject = true;
    return std::move(*this);
}

ApiRequest &&ApiRequest::asBytes() &&
{
    rawBytes = true;
    return std::move(*this);
}

} // namespace nuvela

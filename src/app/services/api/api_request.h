#pragma once

// One request as an endpoint method describes it.

#include "utils/ordered_json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <optional>

namespace nuvela {

// A relative path built from fixed parts, integer ids (written in decimal)
// and texts, each text percent-encoded as one segment:
//   ApiPath(u"/owner/employees") / employeeId / u"documents"
class ApiPath {
public:
    explicit ApiPath(QStringView prefix) : m_path(prefix.toString()) { }
    ApiPath &operator/(qint64 id);
    ApiPath &operator/(int id) { return *this / static_cast<qint64>(id); }
    ApiPath &operator/(QStringView segment);
    ApiPath &operator/(const QString &segment) { return *this / QStringView(segment); }
    ApiPath &operator/(const char16_t *segment) { return *this / QStringView(segment); }
    operator QString() const { return m_path; }
    QString toString() const { return m_path; }

private:
    QString m_path;
};

// A multipart form: text fields and files read from disk.
class MultipartForm {
public:
    struct Part {
        QString name;
        QString text; // for text fields
        QString filePath; // for files
        QString fileName; // the name sent for a file
        QByteArray fileData; // the file's bytes, once read
        bool isFile = false;
        bool loaded = false; // fileData holds the file's bytes
    };

    void addText(const QString &name, const QString &value);
    // A flag is sent as "1", and only when it is set.
    void addFlag(const QString &name, bool value);
    void addNumber(const QString &name, qint64 value);
    // Lists and objects travel as their compact JSON text.
    void addJson(const QString &name, const QJsonValue &value);
    // A file part. The file is read inside the call, before the request is
    // sent (ApiCore reads it first thing), so a missing or unreadable file
    // fails the call under its catch style with FileReadError and no
    // request goes out.
    void addFile(const QString &name, const QString &path, const QString &fileName);

    // Reads every file part not read yet; throws FileReadError.
    void readFiles();

    const QList<Part> &parts() const { return m_parts; }
    int textCount() const;
    int fileCount() const;

    // File-name rules of file parts.
    static QString lastSegmentName(const QString &path); // after the last '/' or '\'
    static QString baseName(const QString &path); // same, trailing separator ignored
    // prefix + nowMs in decimal + the last segment's extension with its dot.
    static QString stampedName(const QString &prefix, const QString &path, qint64 nowMs);

private:
    QList<Part> m_parts;
};

// Thrown by MultipartForm::readFiles when a file cannot be read.
class FileReadError : public std::exception {
public:
    explicit FileReadError(QString path);
    const char *what() const noexcept override { return m_what.constData(); }
    QString path;

private:
    QByteArray m_what;
};

struct ApiRequest {
    QByteArray verb = "GET";
    QString path; // below the base address, or a full address
    QList<QPair<QString, QString>> query;
    std::optional<QJsonValue> json; // JSON body
    QByteArray jsonText; // the body as sent when its key order is fixed
    std::optional<MultipartForm> form; // multipart body
    std::optional<std::chrono::milliseconds> sendReceiveTimeout;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool typedObject = false; // the client itself checks the reply is an object
    bool rawBytes = false; // read the reply as bytes, not JSON
    bool followRedirects = false;
    bool withoutAuthorization = false; // never send the bearer header
    bool absoluteUrl = false; // `path` is a full address outside the namespace
    // Extras the stages keep across retries and resends.
    QVariantMap extras;

    static ApiRequest get(const QString &path) { return make("GET", path); }
    static ApiRequest post(const QString &path) { return make("POST", path); }
    static ApiRequest put(const QString &path) { return make("PUT", path); }
    static ApiRequest patch(const QString &path) { return make("PATCH", path); }
    static ApiRequest del(const QString &path) { return make("DELETE", path); }

    // Fluent setters. Optional query keys are left out when absent.
    ApiRequest &&withQuery(const QString &key, const QString &value) &&;
    ApiRequest &&withQuery(const QString &key, qint64 value) &&;
    ApiRequest &&withQuery(const QString &key, int value) && { return std::move(*this).withQuery(key, qint64(value)); }
    // Shortest decimal form ("32.5", "3").
    ApiRequest &&withQuery(const QString &key, double value) &&;
    template <typename V>
    ApiRequest &&withOptionalQuery(const QString &key, const std::optional<V> &value) &&
    {
        if (value)
            return std::move(*this).withQuery(key, *value);
        return std::move(*this);
    }
    ApiRequest &&withBody(QJsonValue body) &&;
    // A body whose keys go out in the order they were inserted.
    ApiRequest &&withBody(const OrderedJson &body) &&;
    ApiRequest &&withForm(MultipartForm form) &&;
    ApiRequest &&withTimeout(std::chrono::milliseconds sendReceive) &&;
    ApiRequest &&withHeader(QByteArray name, QByteArray value) &&;
    ApiRequest &&typed() &&;
    ApiRequest &&asBytes() &&;

private:
    static ApiRequest make(const QByteArray &verb, const QString &path)
    {
        ApiRequest r;
        r.verb = verb;
        r.path = path;
        return r;
    }
};

} // namespace nuvela

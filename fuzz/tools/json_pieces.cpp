// json_pieces <max bytes> <out dir> [--in-list] <file>...: the seeds of a
// target that reads one small JSON value out of the backend's big seed
// files. Writes, for each file, the largest objects and lists within it
// that are at most <max bytes> in compact form: the whole document when it
// is small enough, otherwise each member or item in turn, and so on down.
// With --in-list an object is written as a list of that one object (for a
// reader of a list). Each piece is named by the SHA-1 of its bytes, so a
// piece found twice is written once.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Pieces {
    qsizetype maxBytes = 0;
    QDir out;
    bool inList = false;

    void write(const QByteArray &bytes)
    {
        QFile file(
            out.filePath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())));
        if (file.exists())
            return;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "json_pieces: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }

    void add(const QJsonValue &value)
    {
        if (!value.isObject() && !value.isArray())
            return;
        const QJsonDocument doc = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        QByteArray bytes = doc.toJson(QJsonDocument::Compact);
        if (inList && value.isObject())
            bytes = '[' + bytes + ']';
        if (bytes.size() <= maxBytes) {
            write(bytes);
            return;
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                add(it.value());
        } else {
            for (const QJsonValue &item : value.toArray())
                add(item);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: json_pieces <max bytes> <out dir> [--in-list] <file>...\n");
        return 2;
    }
    Pieces pieces;
    bool ok = false;
    pieces.maxBytes = args.takeFirst().toLongLong(&ok);
    pieces.out = QDir(args.takeFirst());
    if (!ok || pieces.maxBytes <= 0 || !pieces.out.mkpath(u"."_s)) {
        std::fprintf(stderr, "json_pieces: a size above 0 and a folder, please\n");
        return 2;
    }
    if (!args.isEmpty() && args.first() == u"--in-list"_s) {
        pieces.inList = true;
        args.removeFirst();
    }
    for (const QString &name : args) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "json_pieces: cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        pieces.add(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    }
    return 0;
}

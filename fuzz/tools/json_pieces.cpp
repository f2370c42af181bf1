// json_pieces <max bytes> <out dir> [--in-list] [--lists <n>] <file>...:
// the seeds of a target that reads one small JSON value out of the
// backend's big seed files. Writes, for each file, the largest objects and
// lists within it that are at most <max bytes> in compact form: the whole
// document when it is small enough, otherwise each member or item in turn,
// and so on down. With --in-list an object is written as a list of that one
// object (for a reader of a list); with --lists every list of a document
// keeps only its first <n> items (a smaller document of the same shape).
// Each piece is named piece-<the first 16 digits of the SHA-1 of its
// bytes>, so a piece found twice is written once (and none is taken for an
// input a fuzz run found, which the merge names by its whole SHA-1).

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
    qsizetype listItems = -1;

    QJsonValue trimmed(const QJsonValue &value) const
    {
        if (listItems < 0)
            return value;
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue &item : value.toArray()) {
                if (out.size() == listItems)
                    break;
                out.append(trimmed(item));
            }
            return out;
        }
        if (value.isObject()) {
            QJsonObject out = value.toObject();
            for (auto it = out.begin(); it != out.end(); ++it)
                *it = trimmed(*it);
            return out;
        }
        return value;
    }

    void write(const QByteArray &bytes)
    {
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
        QFile file(out.filePath(u"piece-"_s + QString::fromLatin1(digest)));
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
        std::fprintf(stderr, "usage: json_pieces <max bytes> <out dir> [--in-list] [--lists <n>] <file>...\n");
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
    while (!args.isEmpty() && args.first().startsWith(u"--"_s)) {
        const QString option = args.takeFirst();
        if (option == u"--in-list"_s) {
            pieces.inList = true;
        } else if (option == u"--lists"_s && !args.isEmpty()) {
            pieces.listItems = args.takeFirst().toLongLong(&ok);
            if (!ok || pieces.listItems < 0) {
                std::fprintf(stderr, "json_pieces: --lists takes a number\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "json_pieces: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    for (const QString &name : args) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "json_pieces: cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        pieces.add(pieces.trimmed(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array())));
    }
    return 0;
}

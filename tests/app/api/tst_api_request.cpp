// Building requests: paths, query values and the file names of form parts.

#include "services/api/api_request.h"
#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

// Checks how requests are put together, with no server involved: paths are joined segment by
// segment, query values are turned into text, and multipart forms derive file names and collect
// parts. The path and file name tests are table driven, so each `_data` method fills rows that the
// method of the same name fetches by column name. The form test works on real files in a temporary
// directory, because file contents are loaded in a separate step after the parts are added.
class TestApiRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pathSegments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // 9000000000 does not fit in 32 bits, so this row breaks if ids are narrowed to int on
        // their way into the path.
        QTest::newRow("ids in decimal") << QString(ApiPath(u"/owner/employees") / 42 / u"documents"
                                                   / qint64(9000000000))
                                        << u"/owner/employees/42/documents/9000000000"_s;
        QTest::newRow("negative id") << QString(ApiPath(u"/a") / -3) << u"/a/-3"_s;
        // A text segment must stay one segment: "/" becomes %2F and "?" becomes %3F, so neither
        // can start a new path level or a query.
        QTest::newRow("slash and query characters")
            << QString(ApiPath(u"/files") / u"a/b?c=d#e") << u"/files/a%2Fb%3Fc%3Dd%23e"_s;
        // The percent sign is itself escaped, giving "50%25%20off"; left alone, "% o" would read
        // as a broken escape.
        QTest::newRow("percent and space") << QString(ApiPath(u"/f") / u"50% off") << u"/f/50%25%20off"_s;
        // Segments made of dots are escaped twice: "." becomes "%2E", whose percent sign then
        // becomes "%25". Decoding once gives the literal text "%2E%2E" rather than "..", so the
        // path keeps its depth.
        QTest::newRow("dots cannot climb") << QString(ApiPath(u"/f") / u".." / u".") << u"/f/%252E%252E/%252E"_s;
        QTest::newRow("dots inside stay") << QString(ApiPath(u"/f") / u"report.v2.pdf") << u"/f/report.v2.pdf"_s;
        // Letters outside ASCII are escaped byte by byte in UTF-8: four letters of two bytes each
        // give eight escapes.
        QTest::newRow("hebrew") << QString(ApiPath(u"/t") / u"שלום") << u"/t/%D7%A9%D7%9C%D7%95%D7%9D"_s;
    }
    void pathSegments()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(path, expected);
    }

    void queryValues()
    {
        // The cast to qint64 comes before the shift, since shifting a 32-bit int by 40 is
        // undefined. An optional without a value adds no pair, while an optional holding an empty
        // text still adds its name with an empty value.
        const ApiRequest r = ApiRequest::get(u"/x"_s)
                                 .withQuery(u"i"_s, 5)
                                 .withQuery(u"big"_s, qint64(1) << 40)
                                 .withQuery(u"d"_s, 32.5)
                                 .withQuery(u"flag"_s, true)
                                 .withOptionalQuery(u"absent"_s, std::optional<int>())
                                 .withOptionalQuery(u"text"_s, std::optional<QString>(u""_s));
        const QList<QPair<QString, QString>> expected = {{u"i"_s, u"5"_s},
                                                         {u"big"_s, u"1099511627776"_s},
                                                         {u"d"_s, u"32.5"_s},
                                                         {u"flag"_s, u"1"_s},
                                                         {u"text"_s, u""_s}};
        // Comparing lists also fixes the order, which is the order of the `withQuery` calls.
        QCOMPARE(r.query, expected);
    }

    void fileNameRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("stamped");
        QTest::newRow("slashes") << u"/home/u/pic.jpg"_s << u"pic.jpg"_s << u"pic.jpg"_s << u"receipt_1700.jpg"_s;
        QTest::newRow("backslashes") << u"C:\\Users\\u\\scan.PDF"_s << u"scan.PDF"_s << u"scan.PDF"_s
                                     << u"receipt_1700.PDF"_s;
        QTest::newRow("mixed") << u"C:\\a/b\\c.docx"_s << u"c.docx"_s << u"c.docx"_s << u"receipt_1700.docx"_s;
        // Here the two name rules part: the text after the last separator is empty, while the base
        // name skips the trailing separator and gives "dir".
        QTest::newRow("trailing separator") << u"/tmp/dir/"_s << u""_s << u"dir"_s << u"receipt_1700"_s;
        QTest::newRow("no extension") << u"/tmp/README"_s << u"README"_s << u"README"_s << u"receipt_1700"_s;
        // A leading dot does not start an extension, so ".env" is stamped as "receipt_1700" with
        // nothing after it.
        QTest::newRow("hidden file") << u"/tmp/.env"_s << u".env"_s << u".env"_s << u"receipt_1700"_s;
        QTest::newRow("bare name") << u"photo.png"_s << u"photo.png"_s << u"photo.png"_s << u"receipt_1700.png"_s;
    }
    void fileNameRules()
    {
        QFETCH(QString, path);
        QFETCH(QString, last);
        QFETCH(QString, base);
        QFETCH(QString, stamped);
        QCOMPARE(MultipartForm::lastSegmentName(path), last);
        QCOMPARE(MultipartForm::baseName(path), base);
        // The stamped name is the prefix, the number and the path's extension in its original
        // case: "scan.PDF" gives "receipt_1700.PDF".
        QCOMPARE(MultipartForm::stampedName(u"receipt_"_s, path, 1700), stamped);
    }

    void formFieldsAndFiles()
    {
        // The directory is deleted when this object goes out of scope, so it must outlive both
        // `readFiles` calls.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.txt"_s);
        QVERIFY(test::writeTestFile(path, "abc"));

        MultipartForm form;
        form.addText(u"name"_s, u"x"_s);
        form.addNumber(u"n"_s, 12);
        form.addJson(u"ids"_s, QJsonArray{1, 2});
        form.addFlag(u"on"_s, true);
        form.addFlag(u"off"_s, false);
        form.addFile(u"file"_s, path, u"a.txt"_s);
        // Five values went in but four count, because a false flag adds no part. The positions
        // below depend on this: "ids" is at 2, "on" at 3 and the file at 4.
        QCOMPARE(form.textCount(), 4);
        QCOMPARE(form.fileCount(), 1);
        QCOMPARE(form.parts().at(2).text, u"[1,2]"_s);
        QCOMPARE(form.parts().at(3).text, u"1"_s);
        // File data is checked after this call, which is the step that loads it from disk.
        form.readFiles();
        QCOMPARE(form.parts().at(4).fileData, QByteArray("abc"));

        MultipartForm missing;
        missing.addFile(u"file"_s, dir.filePath(u"gone.txt"_s), u"gone.txt"_s);
        // Adding a path that does not exist is accepted; the error comes when the files are read.
        QVERIFY_THROWS_EXCEPTION(FileReadError, missing.readFiles());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestApiRequest)
#include "tst_api_request.moc"

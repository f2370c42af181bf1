// A picture written into agreement HTML as a data address shows as the
// rich-text engine's own decoding of the address showed it, and no file of
// this machine is opened for one: where the bytes hold no picture, the
// engine read the address as a file name (with each picture suffix) and
// showed that file when one was there; an SVG picture names files of its
// own (an image element's address), which Qt's reader opened, so such
// bytes, in an address or fetched, are no picture.

#include "support/test_main.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/safe_rich_text.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

using Answer = std::function<QVariant(QTextDocument *, int, const QUrl &)>;

// A document answering its resources as given; a null answer leaves the
// resource to the engine, as the widgets' documents do.
class AnsweredDocument : public QTextDocument {
public:
    explicit AnsweredDocument(Answer answer) : m_answer(std::move(answer)) { }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QVariant answer = m_answer(this, type, name);
        return answer.isNull() ? QTextDocument::loadResource(type, name) : answer;
    }

private:
    Answer m_answer;
};

// The widgets' loader as it answers now.
QVariant byTheLoader(QTextDocument *document, int type, const QUrl &name)
{
    SafeImageLoader loader(document, document);
    return loader.load(type, name);
}

// As it answered before: a data address was left to the engine.
QVariant byTheEngine(QTextDocument *document, int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme().compare(u"data"_s, Qt::CaseInsensitive) == 0)
        return {};
    return byTheLoader(document, type, name);
}

QImage drawn(const QString &html, const Answer &answer)
{
    AnsweredDocument document(answer);
    document.setHtml(html);
    document.setTextWidth(240);
    QImage page(document.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.drawContents(&painter);
    return page;
}

QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

QImage picture(QSize size, QColor colour)
{
    QImage made(size, QImage::Format_ARGB32);
    made.fill(colour);
    made.setPixelColor(0, 0, Qt::blue);
    return made;
}

bool holdsColour(const QImage &page, QColor colour)
{
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class TstSafeRichTextPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_before); }

    void showsWhatTheEngineDecoded_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("green"); // the picture's own colour shows
        const QByteArray png = encoded(picture(QSize(5, 3), Qt::green), "PNG");
        const QByteArray gif = encoded(picture(QSize(4, 6), Qt::darkCyan), "GIF");
        const QString base64 = QString::fromLatin1(png.toBase64());
        QTest::newRow("png in base64") << u"data:image/png;base64,"_s + base64 << true;
        QTest::newRow("base64 in capitals, no type") << u"data:;BASE64,"_s + base64 << true;
        QTest::newRow("space before the comma") << u"data:image/png;base64 ,"_s + base64 << true;
        QTest::newRow("charset and base64") << u"data:image/png;charset=utf-8;base64,"_s + base64 << true;
        QTest::newRow("gif in base64") << u"data:image/gif;base64,"_s + QString::fromLatin1(gif.toBase64()) << false;
        QTest::newRow("percent-encoded bytes")
            << u"data:image/png,"_s + QString::fromLatin1(png.toPercentEncoding()) << true;
        QTest::newRow("base64 percent-encoded")
            << u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64().toPercentEncoding()) << true;
        QTest::newRow("base64 broken by a space")
            << u"data:image/png;base64,"_s + base64.left(12) + u' ' + base64.mid(12) << true;
        QTest::newRow("base64 cut short") << u"data:image/png;base64,"_s + base64.left(base64.size() / 2) << false;
        QTest::newRow("a query and a fragment") << u"data:image/png;base64,"_s + base64 + u"?a=1#b"_s << true;
        QTest::newRow("base64 not marked") << u"data:image/png,"_s + base64 << false;
        QTest::newRow("no comma") << u"data:image/png;base64"_s << false;
        QTest::newRow("nothing after the comma") << u"data:image/png;base64,"_s << false;
        QTest::newRow("text, no picture") << u"data:,hello"_s << false;
        QTest::newRow("a host") << u"data://example.com/x.png"_s << false;
        QTest::newRow("capital scheme") << u"DATA:image/png;base64,"_s + base64 << true;
    }

    void showsWhatTheEngineDecoded()
    {
        QFETCH(QString, address);
        QFETCH(bool, green);
        for (const QString &html :
             {u"<p>א <img src=\"%1\"> ב</p>"_s.arg(address),
              u"<table border=1><tr><td><img src=\"%1\" width=30></td></tr></table>"_s.arg(address)}) {
            const QImage before = drawn(html, byTheEngine);
            const QImage now = drawn(html, byTheLoader);
            QCOMPARE(now.size(), before.size());
            QVERIFY2(now == before, qPrintable(html));
            QCOMPARE(holdsColour(now, Qt::green), green);
        }
    }

    void opensNoFileNamedByTheAddress()
    {
        // Red pictures in the working folder under the names the engine
        // tries for bytes that hold no picture.
        const QImage red = picture(QSize(20, 20), Qt::red);
        for (const QString &name : {u"data:,hello.png"_s, u"data:image"_s})
            QVERIFY(red.save(name, "PNG"));
        const QString html = u"<p><img src=\"data:,hello\"><img src=\"data:image\"></p>"_s;
        // The engine left to itself shows them: what the fixture catches.
        QVERIFY(holdsColour(drawn(html, byTheEngine), Qt::red));
        const QImage now = drawn(html, byTheLoader);
        QVERIFY(!holdsColour(now, Qt::red));
        // The refused mark stands where each picture would.
        QCOMPARE(
            now,
            drawn(u"<p><img src=\"file:///nowhere/a.png\"><img src=\"file:///nowhere/b.png\"></p>"_s, byTheLoader));
    }

    void opensNoFileAPictureNames()
    {
        QVERIFY(picture(QSize(20, 20), Qt::red).save(u"p.png"_s, "PNG"));
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">"
                               "<image xlink:href=\"p.png\" width=\"20\" height=\"20\"/></svg>";
        const QList<QString> addresses{u"data:image/svg+xml;base64,"_s + QString::fromLatin1(svg.toBase64()),
                                       u"data:image/svg+xml,"_s + QString::fromLatin1(svg.toPercentEncoding())};
        for (const QString &address : addresses) {
            const QString html = u"<p><img src=\"%1\"></p>"_s.arg(address);
            // Read as Qt reads such bytes, the picture shows the file.
            QVERIFY2(holdsColour(drawn(html, byTheEngine), Qt::red), qPrintable(address.left(30)));
            const QImage now = drawn(html, byTheLoader);
            QVERIFY2(!holdsColour(now, Qt::red), qPrintable(address.left(30)));
            QCOMPARE(now, drawn(u"<p><img src=\"file:///nowhere/a.png\"></p>"_s, byTheLoader));
        }
        QVERIFY(holdsColour(QImage::fromData(svg), Qt::red));
        QVERIFY(NetworkImageCache::decode(svg).isNull());
        // A picture in a format of its own still reads.
        QVERIFY(!NetworkImageCache::decode(encoded(picture(QSize(3, 3), Qt::green), "PNG")).isNull());
    }

private:
    QTemporaryDir m_folder;
    QString m_before;
};

NUVELA_TEST_MAIN(TstSafeRichTextPictures)
#include "tst_safe_rich_text_pictures.moc"

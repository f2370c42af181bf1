/*
 * Checks how GalleryPhoto picks its image address from two possible fields and how it reads child
 * ids and face tag names, each of which may come as comma-separated text or as a JSON list. Each
 * table row is parsed into a fresh photo, so the rows do not depend on each other.
 */
#include "models/gallery_photo.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestGalleryPhoto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void address_data();
    void address();
    void childIds_data();
    void childIds();
    void tagNames_data();
    void tagNames();
};

void TestGalleryPhoto::address_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hasImage");
    QTest::newRow("cloud wins") << QByteArray(R"({"cloud_url":"c","image_url":"i"})") << u"c"_s << true;
    QTest::newRow("image only") << QByteArray(R"({"image_url":"i"})") << u"i"_s << true;
    // The marker stands for an imageUrl without a value, which keeps it apart from one that holds
    // empty text.
    QTest::newRow("neither") << QByteArray("{}") << u"<absent>"_s << false;
    // An empty cloud address counts as none, so the site's copy is shown.
    QTest::newRow("empty cloud falls back") << QByteArray(R"({"cloud_url":"","image_url":"i"})") << u"i"_s << true;
    QTest::newRow("empty cloud, no image") << QByteArray(R"({"cloud_url":""})") << u"<absent>"_s << false;
    // Here imageUrl does hold a value, the empty text, so the marker is not expected, yet hasImage
    // is still false.
    QTest::newRow("both empty") << QByteArray(R"({"cloud_url":"","image_url":""})") << QString() << false;
}

void TestGalleryPhoto::address()
{
    QFETCH(QByteArray, json);
    const GalleryPhoto p = GalleryPhoto::fromJson(parse(json));
    QTEST(p.imageUrl.value_or(u"<absent>"_s), "address");
    QTEST(p.hasImage, "hasImage");
}

void TestGalleryPhoto::childIds_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<qint64>>("ids");
    // Pieces are trimmed, and those that are empty, zero or not a number are dropped: of the five
    // pieces only 3 and 5 remain.
    QTest::newRow("text") << QByteArray(R"("3, 5,,0,abc")") << QList<qint64>{3, 5};
    // List items may be numbers or text. The null and the negative number are dropped.
    QTest::newRow("list") << QByteArray(R"([3,"5",null,-1])") << QList<qint64>{3, 5};
    QTest::newRow("empty text") << QByteArray(R"("")") << QList<qint64>{};
    // A single number is not taken as a list of one id.
    QTest::newRow("number") << QByteArray("7") << QList<qint64>{};
}

void TestGalleryPhoto::childIds()
{
    QFETCH(QByteArray, value);
    QTEST(GalleryPhoto::fromJson(parse("{\"child_ids\":" + value + "}")).childIds, "ids");
}

void TestGalleryPhoto::tagNames_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("text trimmed") << QByteArray(R"(" נועה , יואב ,  ")") << QStringList{u"נועה"_s, u"יואב"_s};
    // Names from a list keep their spaces, while those from text are trimmed. Empty names are
    // dropped in both forms.
    QTest::newRow("list untrimmed") << QByteArray(R"([" נועה",""])") << QStringList{u" נועה"_s};
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QStringList{};
}

void TestGalleryPhoto::tagNames()
{
    QFETCH(QByteArray, value);
    QTEST(GalleryPhoto::fromJson(parse("{\"face_tag_names\":" + value + "}")).faceTagNames, "names");
}

NUVELA_TEST_GUILESS_MAIN(TestGalleryPhoto)
#include "tst_gallery_photo.moc"

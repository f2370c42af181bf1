/*
 * Exercises the branded header of the drawer, its avatar and the version line, as built widgets
 * rather than through the drawer itself. A header takes its whole content from an Options value,
 * and the tests read it back through accessors. Images come from a local RecordingServer with one
 * default reply, so the tests first look at the loading state and then wait in QTRY macros while
 * the event loop delivers the reply. The long press is timed by a FakeClock that the test advances
 * by hand, so no real waiting is needed.
 */
#include "support/fake_clock.h"
#include "support/fake_device_info.h"
#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Encodes a red 8 by 8 square in memory, so the loading test needs no image file. The format has
// to be named in save, because a buffer has no file name with a suffix to take it from.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save writes to an open device; the buffer appends to bytes, which is declared first
    // and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TstDrawerBrandedHeader : public QObject {
    Q_OBJECT

    // Installed before the version is first read.
    FakeDeviceInfo m_device;

private Q_SLOTS:
    // Runs once before the other test functions, so the headers here are laid out right to left,
    // as their Hebrew texts need.
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    // The address with two slashes names a host but no scheme, so it counts as relative too. The
    // http row only goes through the predicate: the test returns before a header is built, so
    // nothing connects to that port.
    void logoAddress_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("relative to the site") << u"/wp-content/logo.png"_s << false;
        QTest::newRow("two slashes") << u"//cdn.example/logo.png"_s << false;
        QTest::newRow("http") << u"http://127.0.0.1:1/logo.png"_s << true;
    }
    // Only a full web address is loaded; anything else shows the placeholder.
    void logoAddress()
    {
        QFETCH(QString, logo);
        QFETCH(bool, loadable);
        QCOMPARE(DrawerBrandedHeader::isLoadableLogo(logo), loadable);
        if (loadable)
            return; // loading is covered below
        DrawerBrandedHeader::Options options;
        options.logoUrl = logo;
        DrawerBrandedHeader header(options);
        QVERIFY(header.showsLogoPlaceholder());
        // The header is neither shown nor resized here, so 196 has to be its height straight from
        // the constructor.
        QCOMPARE(header.height(), 196);
    }

    // A photo address with blanks around it still loads; one of blanks only
    // shows the person icon. The logo loads from its address.
    void photoAndLogoLoad()
    {
        RecordingServer server;
        // The default reply answers both /me.png and /logo.png with the same picture.
        server.setDefaultReply(CannedReply::text(200, pngBytes(), "image/png"));
        DrawerBrandedHeader::Options options;
        options.photoUrl = u"  "_s + server.siteUrl() + u"/me.png  "_s;
        options.logoUrl = server.siteUrl() + u"/logo.png"_s;
        options.title = u"דנה כהן"_s;
        DrawerBrandedHeader header(options);
        // The blanks are gone from both ends by the time the constructor returns, before any reply
        // has come.
        QCOMPARE(header.avatar()->resolvedUrl(), server.siteUrl() + u"/me.png"_s);
        // The event loop has not run since the request began, so the avatar must still be loading.
        // The person icon stays away meanwhile; it is for a missing or failed photo.
        QVERIFY(header.avatar()->isLoading());
        QVERIFY(!header.avatar()->showsPersonIcon());
        QTRY_VERIFY(header.avatar()->hasPhoto());
        QTRY_VERIFY(header.hasLogo());
        QVERIFY(!header.showsLogoPlaceholder());

        DrawerUserAvatar blank(u"   "_s, {});
        QVERIFY(blank.resolvedUrl().isEmpty());
        QVERIFY(blank.showsPersonIcon());
    }

    void photoThatFailsShowsPersonIcon()
    {
        RecordingServer server;
        server.setDefaultReply(CannedReply::text(404, "missing", "text/plain"));
        DrawerUserAvatar avatar(server.siteUrl() + u"/gone.png"_s, {});
        // Checked first because the wait below would otherwise pass at once, even if no request
        // had been made.
        QVERIFY(avatar.isLoading());
        QTRY_VERIFY(!avatar.isLoading());
        QVERIFY(!avatar.hasPhoto());
        QVERIFY(avatar.showsPersonIcon());
    }

    // The callbacks decide whether the buttons exist at all: without them the accessors return
    // null, not a hidden button.
    void buttonsOnlyWithCallbacks()
    {
        DrawerBrandedHeader bare(DrawerBrandedHeader::Options{});
        QVERIFY(!bare.changeLogoButton());
        QVERIFY(!bare.avatar()->editButton());
        QVERIFY(!bare.subtitleText()); // an empty subtitle: the title alone

        // Two counters, so a click that reached the wrong callback would show as 0 and 2 instead
        // of 1 and 1. They are declared before the header and captured by reference, so they
        // outlive the callbacks that use them.
        int logo = 0;
        int photo = 0;
        DrawerBrandedHeader::Options options;
        options.title = u"שם"_s;
        options.onChangeLogo = [&] { ++logo; };
        options.onChangePhoto = [&] { ++photo; };
        DrawerBrandedHeader header(options);
        QVERIFY(header.changeLogoButton());
        QCOMPARE(header.changeLogoButton()->toolTip(), u"החלף תמונת מעון"_s);
        header.changeLogoButton()->click();
        QVERIFY(header.avatar()->editButton());
        header.avatar()->editButton()->click();
        QCOMPARE(logo, 1);
        QCOMPARE(photo, 1);
    }

    // A long title stays on one line; the subtitle takes at most two.
    void textLines()
    {
        DrawerBrandedHeader::Options options;
        options.title = QString(u"מנהלת מעון השלום הגדול "_s).repeated(6);
        options.subtitle = QString(u"מעון השלום, רחוב הרצל 12, תל אביב "_s).repeated(6);
        DrawerBrandedHeader header(options);
        // Line breaking depends on the real label widths, so the header gets a fixed size and is
        // shown before a width is read.
        header.resize(320, 196);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        const int width = header.titleText()->width();
        QVERIFY(width > 0);
        const QStringList title = header.titleText()->linesFor(width);
        QCOMPARE(title.size(), 1);
        // The ellipsis proves that the text was cut to fit and did not merely happen to end there.
        QVERIFY(title.first().endsWith(u'…'));
        const QStringList subtitle = header.subtitleText()->linesFor(header.subtitleText()->width());
        QCOMPARE(subtitle.size(), 2);
        QVERIFY(subtitle.last().endsWith(u'…'));
        saveShot(&header, u"drawer_header_long"_s);

        // The same Options are used again with short texts and both callbacks, so this header has
        // its two buttons and the title must still fit uncut on one line.
        options.title = u"דנה כהן"_s;
        options.subtitle = u"מעון השלום"_s;
        options.onChangeLogo = [] {};
        options.onChangePhoto = [] {};
        DrawerBrandedHeader shortHeader(options);
        shortHeader.resize(320, 196);
        shortHeader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shortHeader));
        QCOMPARE(shortHeader.titleText()->linesFor(shortHeader.titleText()->width()), QStringList{u"דנה כהן"_s});
        saveShot(&shortHeader, u"drawer_header"_s);
    }

    // "Nuvela " and the label unchanged; a long press opens the diagnostic page.
    void versionLine()
    {
        FakeClock clock;
        Navigator navigator;
        auto *page = new QWidget;
        // The line is a child of the page and the page is handed to the navigator, so the test
        // deletes neither.
        auto *line = new DrawerAppVersionLine(page);
        navigator.push(page);
        navigator.resize(300, 400);
        navigator.show();
        QCOMPARE(line->text(), u"Nuvela v1.0.1+6"_s);
        QVERIFY(line->sizeHint().height() > 0);

        QTest::mousePress(line, Qt::LeftButton);
        // Half the threshold passes before the release and a whole one after it, 1.5 thresholds in
        // all. If the release did not cancel the press, the second advance would open the page.
        clock.advance(DrawerAppVersionLine::longPressMs() / 2);
        QTest::mouseRelease(line, Qt::LeftButton);
        clock.advance(DrawerAppVersionLine::longPressMs());
        QCOMPARE(navigator.depth(), 1); // a short press opens nothing

        QTest::mousePress(line, Qt::LeftButton);
        // The button is still down when the page opens: reaching the threshold is enough, no
        // release is sent.
        clock.advance(DrawerAppVersionLine::longPressMs());
        QCOMPARE(navigator.depth(), 2);
        auto *opened = qobject_cast<PlaceholderPage *>(navigator.currentPage());
        QVERIFY(opened);
        QCOMPARE(opened->title(), u"Debug State"_s);
    }
};

NUVELA_TEST_MAIN(TstDrawerBrandedHeader)
#include "tst_drawer_branded_header.moc"

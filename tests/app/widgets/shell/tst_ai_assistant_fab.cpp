// The assistant's floating button: its first place, the stored place it
// restores, a drag that writes the preference and syncs the backend, the
// close badge until the next mounting, the circle's look, and the tap that
// asks for the assistant.

#include "widgets/shell/ai_assistant_fab.h"

#include "support/fake_preferences.h"
#include "support/recording_server.h"
#include "support/test_main.h"

#include "services/api/api_core.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QPainter>
#include <QThreadPool>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Mounts the floating button in a 1280 by 720 window and drives it by drags, clicks and
// remounting, with preferences and the backend replaced by local fakes. A position is a pair of
// fractions of the window or area, while centre() is the resulting point in pixels, and the tests
// check both. init() points ApiCore at the recording server before a button exists, and cleanup()
// takes the window, with its buttons, down before the server and the preferences they use.
class TstAiAssistantFab : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<QWidget> window;

    // Goes through the steps a host would: token source, window size, mounting, then visibility
    // from wantsToShow(). The window owns the button, and a stored position must be in the
    // preferences before this call for restoredPlace() to see it.
    AiAssistantFab *mountedFab()
    {
        auto *fab = new AiAssistantFab(window.get());
        fab->setTokenSource([] { return std::optional<QString>(u"tok"_s); });
        fab->setWindow(QSizeF(window->size()));
        fab->setMounted(true);
        fab->setVisible(fab->wantsToShow());
        return fab;
    }

private Q_SLOTS:
    void init()
    {
        prefs = std::make_unique<FakePreferences>();
        server = std::make_unique<RecordingServer>();
        ApiCore::setSiteUrl(server->siteUrl());
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        window->show();
    }
    void cleanup()
    {
        window.reset();
        server.reset();
        prefs.reset();
    }

    void firstPlace()
    {
        AiAssistantFab *fab = mountedFab();
        // Across, 0.92 * 1280 is 1177.6. Down, 0.95 * 720 would be 684, but the centre is held 64
        // above the bottom edge, at 656.
        QCOMPARE(fab->centre(), QPointF(1177.6, 656));
        // QRect::center() of a 56 pixel side is 27, not 28, so the mapped point comes out one
        // short of the true centre: 656 - 28 + 27 is 655.
        QCOMPARE(fab->button()->mapTo(window.get(), fab->button()->rect().center()), QPoint(1177, 655));
        QCOMPARE(fab->button()->size(), QSize(56, 56));
        // Placed in an area, the fractions are of the area, from its corner.
        fab->setArea(QRect(40, 52, 1000, 600));
        // Across, 40 + 0.92 * 1000 is 960. Down, the same 64 pixel limit applies within the area's
        // 600: 536, plus the area's top of 52.
        QCOMPARE(fab->centre(), QPointF(960, 52 + 536));
        QCOMPARE(fab->button()->mapTo(window.get(), fab->button()->rect().center()), QPoint(959, 587));
        QCOMPARE(fab->button()->accessibleName(), u"תמריל — העוזרת החכמה. גרור להזזה, לחיצה לפתיחה."_s);
    }

    void restoredPlace()
    {
        prefs->setValue(u"ai_fab_position"_s, u"{\"x\":1.4,\"y\":-2}"_s);
        // Numbers out of range are pulled to the nearest limit, 0.05 or 0.95.
        QCOMPARE(mountedFab()->position(), QPointF(0.95, 0.05));
        prefs->setValue(u"ai_fab_position"_s, u"{\"x\":\"0.5\",\"y\":0.2}"_s);
        // An x stored as a string spoils the whole entry: the valid y of 0.2 is dropped as well
        // and the first place is used.
        QCOMPARE(mountedFab()->position(), QPointF(0.92, 0.95));
        prefs->setValue(u"ai_fab_position"_s, u"not json"_s);
        QCOMPARE(mountedFab()->position(), QPointF(0.92, 0.95));
    }

    void dragWritesAndSyncs()
    {
        AiAssistantFab *fab = mountedFab();
        QSignalSpy received(server.get(), &RecordingServer::requestReceived);
        // The drag counts from the centre as shown, 656, not from the fraction's 684: 656 - 224 is
        // 432, or 0.6 of 720, and 640 is half of 1280.
        fab->dragBy(QPointF(-537.6, -224)); // to (640, 432)
        fab->dragBy(QPointF(0, 0));
        QCOMPARE(fab->position(), QPointF(0.5, 0.6));
        fab->endDrag();
        const QJsonObject stored =
            QJsonDocument::fromJson(prefs->value(u"ai_fab_position"_s).toString().toUtf8()).object();
        QCOMPARE(stored.value(u"x"_s).toDouble(), 0.5);
        QCOMPARE(stored.value(u"y"_s).toDouble(), 0.6);
        // Runs the event loop until the request reaches the server; the spy was set up before
        // endDrag() so that it cannot miss it.
        QVERIFY(received.wait(10000));
        QCOMPARE(server->last().verb, QByteArray("PUT"));
        QCOMPARE(server->last().apiPath(), u"/ai/user-settings"_s);
        const QJsonObject sent = server->last().json.toObject();
        // The body carries the position alone, so no other user setting is sent along.
        QCOMPARE(sent.keys(), QStringList{u"fab_position"_s});
        QCOMPARE(sent[u"fab_position"_s][u"x"_s].toDouble(), 0.5);
        QCOMPARE(sent[u"fab_position"_s][u"y"_s].toDouble(), 0.6);
        // Past the edges the fractions stop at 0.05 and 0.95.
        fab->dragBy(QPointF(5000, 5000));
        QCOMPARE(fab->position(), QPointF(0.95, 0.95));
        // The fraction goes to 0.95, yet the centre stops at 656 again, the same limit as in the
        // first place.
        QCOMPARE(fab->centre().y(), 656.0);
    }

    void badgeHidesUntilMountedAgain()
    {
        AiAssistantFab *fab = mountedFab();
        fab->closeBadge()->click();
        QVERIFY(fab->isDismissed());
        QVERIFY(!fab->wantsToShow());
        // The button hides itself on the click; the test does not call setVisible() again.
        QVERIFY(!fab->isVisible());
        fab->setMounted(false);
        fab->setMounted(true);
        QVERIFY(fab->wantsToShow());
    }

    // The circle keeps its "✨" as a picture, the first one drawn on a pool
    // thread; on the gradient it is the same, pixel for pixel, as the emoji
    // drawn there, plain and pressed, and follows a change of the text size.
    void circleLooksAsDrawnDirectly()
    {
        AiAssistantFab *fab = mountedFab();
        // Lets the picture being drawn on the pool finish before the first comparison.
        QThreadPool::globalInstance()->waitForDone();
        QAbstractButton *circle = fab->button();
        const auto drawn = [circle](bool down) {
            QImage image(circle->size(), QImage::Format_ARGB32_Premultiplied);
            // Both images start from the same opaque colour, so the circle's smoothed edges blend
            // with equal pixels and can be compared exactly.
            image.fill(QColor(0x33, 0x66, 0x99));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient gradient(QPointF(0, 0), QPointF(circle->width(), circle->height()));
            gradient.setColorAt(0, QColor(0xF5, 0x7C, 0x00));
            gradient.setColorAt(1, QColor(0xD4, 0xA5, 0x74));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(QRectF(circle->rect()));
            if (down) {
                painter.setBrush(QColor(0, 0, 0, 40));
                painter.drawEllipse(QRectF(circle->rect()));
            }
            painter.setPen(Qt::white);
            painter.setFont(AppTheme::font(24, QFont::Normal));
            painter.drawText(circle->rect(), Qt::AlignCenter, u"✨"_s);
            return image;
        };
        const auto painted = [circle] {
            QImage image(circle->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x33, 0x66, 0x99));
            // Passing DrawChildren alone leaves out the window background, which would cover the
            // fill colour.
            circle->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const double scale = AppTheme::currentTextScale();
        QCOMPARE(painted(), drawn(false));
        circle->setDown(true);
        QCOMPARE(painted(), drawn(true));
        circle->setDown(false);
        // The reference takes its font from AppTheme too, so it grows with the new scale, and a
        // picture kept at the old size would not match.
        AppTheme::apply(qApp, 1.3);
        const QImage larger = painted();
        QCOMPARE(larger, drawn(false));
        // The scale belongs to the whole application, so it is put back for the tests that follow.
        AppTheme::apply(qApp, scale);
        QVERIFY(painted() != larger);
        QCOMPARE(painted(), drawn(false));
    }

    void tapAsksForTheAssistant()
    {
        AiAssistantFab *fab = mountedFab();
        QSignalSpy open(fab, &AiAssistantFab::openRequested);
        const QPoint centre = fab->button()->geometry().center();
        // The click is sent to the widget around the circle, not to the circle, so that widget's
        // own mouse handling has to recognise the tap.
        QTest::mouseClick(fab, Qt::LeftButton, {}, centre);
        QCOMPARE(open.count(), 1);
        // A click on the box's corner, outside the circle, asks nothing.
        QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(1, AiAssistantFab::kBoxSide - 2));
        QCOMPARE(open.count(), 1);
    }
};

NUVELA_TEST_MAIN(TstAiAssistantFab)
#include "tst_ai_assistant_fab.moc"

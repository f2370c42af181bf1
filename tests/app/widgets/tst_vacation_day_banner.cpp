// The vacation-day banner over what the shared cache holds: red for a day
// with a closure, violet for a marked day, the first item's texts and the
// optional hint, nothing on an ordinary day or after the cache is emptied.

#include "services/api/api_core.h"
#include "services/calendars/vacation_calendar_cache.h"
#include "theme/theme.h"
#include "widgets/calendars/vacation_day_banner.h"

#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// One server and one shared cache serve the whole class. January is loaded once before the first
// test, and each test then makes a banner that reads its day from that cache, so a test that
// changes the cache has to put January back.
class TstVacationDayBanner : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;

    // January 2026 as the owner's calendar gives it: the 15th with a marked
    // item before a closure, the 20th marked only.
    void loadJanuary()
    {
        // `skip` is what tells a closure (1) from a day that is only marked (0); `note` is a
        // QJsonValue so that an entry can carry a JSON null instead of a text.
        const auto entry = [](const QString &date, qint64 id, const QString &title, int skip, const QString &kind,
                              const QJsonValue &note) {
            return QJsonObject{{u"date"_s, date},
                               {u"type"_s, u"vacation_calendar"_s},
                               {u"title"_s, title},
                               {u"description"_s, note},
                               {u"vacation_event_id"_s, id},
                               {u"vacation_skip_schedule"_s, skip},
                               {u"vacation_event_kind"_s, kind}};
        };
        // Two replies are queued for the one load, an empty one ahead of the one with January's
        // three entries.
        m_server->enqueue(CannedReply::json(200, QJsonObject{{u"events"_s, QJsonArray()}}));
        m_server->enqueue(CannedReply::json(
            200,
            QJsonObject{
                {u"events"_s,
                 QJsonArray{entry(u"2026-01-15"_s, 1, u"טיול שנתי"_s, 0, u"general"_s, u" איסוף עד 13:00 "_s),
                            entry(u"2026-01-15"_s, 2, u"סגירה"_s, 1, u"holiday"_s, QJsonValue::Null),
                            entry(u"2026-01-20"_s, 3, u"השתלמות צוות"_s, 0, u"staff_training"_s, QJsonValue::Null)}}}));
        // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
        // carries on.
        QVERIFY(runTask(VacationCalendarCache::instance().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner,
                                                                             u"tok"_s))
                    .ok());
    }
    // A banner of the cache's days (no session: it loads nothing itself).
    std::unique_ptr<QWidget> shown(QDate date, std::optional<QString> hint, VacationDayBanner **banner)
    {
        // The page owns the banner as its Qt parent, so the pointer handed out through `banner` is
        // good only while the caller keeps the returned page. That is why the tests hold `page`
        // even where they do not use it.
        auto page = std::make_unique<QWidget>();
        page->resize(420, 200);
        auto *column = new QVBoxLayout(page.get());
        *banner = new VacationDayBanner(nullptr, CalendarRole::owner, date, std::move(hint), QMargins(12, 8, 12, 4),
                                        page.get());
        column->addWidget(*banner);
        column->addStretch();
        page->show();
        // QTRY_VERIFY leaves with a bare `return;` when it fails, which does not compile in a
        // function that returns a value. The lambda returns void and takes that return; after a
        // timeout the page is still handed back.
        [&] { QTRY_VERIFY(!(*banner)->isLoading()); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        m_server = std::make_unique<RecordingServer>();
        // The address must be set before loadJanuary(), so that the load goes to the local server.
        ApiCore::setSiteUrl(m_server->siteUrl());
        VacationCalendarCache::instance().clear();
        loadJanuary();
    }
    void cleanupTestCase()
    {
        VacationCalendarCache::instance().clear();
        m_server.reset();
    }

    void aClosureMakesTheDayRed()
    {
        VacationDayBanner *banner = nullptr;
        const auto page = shown(QDate(2026, 1, 15), u"שקלו לדלג על תכנון סידור ליום זה."_s, &banner);
        QVERIFY(banner->isShowing());
        // One closure among the day's items is enough: the 15th has a marked item first (skip 0)
        // and the closure second (skip 1).
        QVERIFY(banner->showsClosure());
        QCOMPARE(banner->headline()->text(), u"המעון סגור ביום זה"_s);
        QVERIFY(banner->headline()->styleSheet().contains(u"#e53935"_s));
        // The texts are the first item's, whichever closed the day.
        QCOMPARE(banner->titleLine()->text(), u"טיול שנתי"_s);
        // This label belongs to the first item's kind, "general", and not to the "holiday" kind of
        // the closure behind it.
        QCOMPARE(banner->kindLine()->text(), u"לוח חופשות מעון"_s);
        QCOMPARE(banner->noteLine()->text(), u"איסוף עד 13:00"_s);
        QVERIFY(banner->hintLine()->isVisibleTo(banner));
        // The note line is trimmed, but the accessible name carries the note as it came, with its
        // outer spaces; hence the two spaces after the full stop and the one at the end.
        QCOMPARE(banner->findChild<QWidget *>(u"VacationDayBox"_s)->accessibleName(),
                 u"המעון סגור ביום זה. טיול שנתי.  איסוף עד 13:00 "_s);
        saveShot(page.get(), u"vacation_day_banner_closed"_s);
    }

    void aMarkedDayIsViolet()
    {
        VacationDayBanner *banner = nullptr;
        const auto page = shown(QDate(2026, 1, 20), u""_s, &banner);
        QVERIFY(banner->isShowing());
        QVERIFY(!banner->showsClosure());
        QCOMPARE(banner->headline()->text(), u"יום מסומן בלוח חופשות המעון"_s);
        QVERIFY(banner->headline()->styleSheet().contains(u"#7c4dff"_s));
        QCOMPARE(banner->kindLine()->text(), u"הדרכת צוות"_s);
        // isVisibleTo() asks whether the line would show whenever the banner does, so it tests the
        // line's own hiding and not the state of the window.
        QVERIFY(!banner->noteLine()->isVisibleTo(banner));
        QVERIFY(!banner->hintLine()->isVisibleTo(banner)); // an empty hint adds no line
        // With no note the name ends at the title, without a closing full stop.
        QCOMPARE(banner->findChild<QWidget *>(u"VacationDayBox"_s)->accessibleName(),
                 u"יום מסומן בלוח חופשות המעון. השתלמות צוות"_s);
        saveShot(page.get(), u"vacation_day_banner_marked"_s);
    }

    void anOrdinaryDayShowsNothing()
    {
        VacationDayBanner *banner = nullptr;
        // The 16th lies in the loaded month but has no entries.
        const auto page = shown(QDate(2026, 1, 16), std::nullopt, &banner);
        QVERIFY(!banner->isShowing());
        // Another day of the same month only redraws.
        m_server->clearRequests();
        // The requests were cleared just before, so the count below covers this change of date
        // alone.
        banner->setDate(QDate(2026, 1, 20));
        QVERIFY(banner->isShowing());
        QCOMPARE(m_server->count(), 0);
    }

    void anEmptiedCacheShowsNothing()
    {
        VacationDayBanner *banner = nullptr;
        const auto page = shown(QDate(2026, 1, 15), std::nullopt, &banner);
        QVERIFY(banner->isShowing());
        VacationCalendarCache::instance().clear(); // another identity
        // The banner was showing the 15th a moment ago; after the cache is emptied and the role is
        // changed it must not keep the old texts.
        banner->setRole(CalendarRole::employee);
        QVERIFY(!banner->isShowing());
        // Puts January back, since the other tests read the shared cache without loading it
        // themselves.
        loadJanuary();
    }
};

NUVELA_TEST_MAIN(TstVacationDayBanner)

#include "tst_vacation_day_banner.moc"

// The insights screen against a scripted server: the class bars in the
// colours of the 80 / 60 thresholds, eight punctuality rows of ten, dots
// on at most twelve points, the revenue axis in thousands above 10,000 and
// no revenue card without revenue, the empty cards, the period menu, the
// error with its retry, and a reply of a replaced load that is dropped.

#include "providers/auth_provider.h"
#include "screens/owner/insights/insights_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QJsonArray>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Values climb in steps of 3 and start over after five points: a base of 78 gives 78, 81, 84, 87,
// 90, 78 and so on. Labels count from 1. The value key is a parameter because the trend and the
// revenue lists name their values differently.
QJsonArray points(int count, const QString &valueKey, double base)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{u"label"_s, u"נק׳ %1"_s.arg(i + 1)}, {valueKey, base + (i % 5) * 3}});
    return out;
}

// trendPoints sets the length of the attendance trend and revenueTop the last of five revenue
// points. The other four run from 4000 to 4009, so revenueTop is the highest amount only when it
// exceeds 4009; with 900 the peak remains 4009.
QJsonObject fullReply(int trendPoints, double revenueTop)
{
    QJsonArray staff;
    // Ten people from 95% down to 50%, two more than the screen lists.
    for (int i = 0; i < 10; ++i)
        staff.append(QJsonObject{{u"name"_s, u"עובדת %1"_s.arg(i + 1)}, {u"on_time_pct"_s, 95 - i * 5}});
    QJsonArray revenue = points(4, u"amount"_s, 4000);
    revenue.append(QJsonObject{{u"label"_s, u"סוף"_s}, {u"amount"_s, revenueTop}});
    // The present count is text on purpose, to be read as a number. The class percentages sit on
    // and just below the thresholds: 80 and 79.9, 60 and 59.
    return {{u"today_attendance"_s,
             QJsonObject{{u"present"_s, u"12"_s}, {u"absent"_s, 2}, {u"sick"_s, 1}, {u"vacation"_s, 0}}},
            {u"monthly_trend"_s, points(trendPoints, u"avg_attendance"_s, 78)},
            {u"class_comparison"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"חצבים"_s}, {u"attendance_pct"_s, 80}},
                        QJsonObject{{u"name"_s, u"כלניות"_s}, {u"attendance_pct"_s, 79.9}},
                        QJsonObject{{u"name"_s, u"דקלים"_s}, {u"attendance_pct"_s, 60}},
                        QJsonObject{{u"name"_s, u"שקדים"_s}, {u"attendance_pct"_s, 59}}}},
            {u"employee_punctuality"_s, staff},
            {u"revenue"_s, revenue}};
}

// Axis labels may carry zero-width spaces (U+200B), which would defeat endsWith() and number
// parsing. The list is taken by value, so the chart's own property stays untouched.
QStringList plain(QStringList labels)
{
    for (QString &label : labels)
        label.remove(QChar(0x200B));
    return labels;
}

} // namespace

// Members are declared in the order they are built, the server fixture first and the navigator
// last. cleanup() releases them in reverse, since the screens hold a plain pointer to the auth
// provider.
class TstInsightsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;

    InsightsScreen *open(const CannedReply &reply)
    {
        // The reply is queued and the spy attached before the screen is pushed, so the first load
        // finds its answer and its end is seen. The result is null if no load ends within ten
        // seconds, so callers verify it before use.
        fx->server.enqueue(reply);
        auto *screen = new InsightsScreen(auth.get());
        QSignalSpy loaded(screen, &InsightsScreen::loadEnded);
        nav->push(screen, {u"InsightsScreen"_s});
        return loaded.wait(10000) ? screen : nullptr;
    }
    QWidget *cardTitled(InsightsScreen *screen, const QString &title)
    {
        // A reload rebuilds the page and leaves the old widgets waiting for deletion. Delivering
        // the deferred deletes first keeps the search from finding a card of the earlier build.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cards are recognised by their chartTitle property; widgets without it give an empty text
        // and are passed over.
        for (QWidget *card : screen->findChildren<QWidget *>())
            if (card->property("chartTitle").toString() == title)
                return card;
        return nullptr;
    }
    // The label shown now: the page's earlier build is deleted first.
    QString labelText(InsightsScreen *screen, const QString &name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *label = screen->findChild<QLabel *>(name);
        // The "(none)" text tells a missing label from one that is present but empty.
        return label ? label->text() : u"(none)"_s;
    }
    // Null when no chart view has that name. As in cardTitled(), pending deletes are delivered
    // first so the chart belongs to the current build.
    QChart *chartOf(InsightsScreen *screen, const QString &name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *view = screen->findChild<QChartView *>(name);
        return view ? view->chart() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The session has to be stored before restoreWithProbe() can pick it up.
        fx->storeSession(u"owner"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        // Counting starts at zero here, so the load made by open() is request 1;
        // aReplacedLoadIsDropped() depends on that.
        fx->server.clearRequests();
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        // A plain home page lies at the bottom of the stack, beneath the screen under test.
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 900);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        // The pages go first, and their deferred deletes are delivered while the auth provider
        // they point to still exists.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        auth.reset();
        fx.reset();
    }

    void chartsOfAFullReply()
    {
        // Both numbers lie one past a limit: 13 points against the twelve that still get dots, and
        // 10,001 against the 10,000 that still gets whole labels.
        InsightsScreen *screen = open(CannedReply::json(200, fullReply(13, 10001)));
        QVERIFY(screen);
        // No period has been chosen yet, so this is the default, month.
        QCOMPARE(fx->server.last().queryValue(u"period"_s), u"month"_s);
        QCOMPARE(labelText(screen, u"InsightsPeriodLine"_s), u"תקופה: חודש אחרון"_s);
        // The class bars, each in the set of its colour.
        auto *bars = qobject_cast<QStackedBarSeries *>(chartOf(screen, u"InsightsClassChart"_s)->series().first());
        QVERIFY(bars);
        const QList<QBarSet *> sets = bars->barSets();
        // Set 0 takes classes from 80 up, set 1 those from 60 to below 80, set 2 the rest. The
        // second index is the class's position in the reply, so 79.9 is found at set 1, position
        // 1.
        QCOMPARE(sets.at(0)->color(), QColor(0xA8, 0xD5, 0xBA));
        QCOMPARE(sets.at(0)->at(0), 80.0);
        QCOMPARE(sets.at(1)->at(1), 79.9);
        QCOMPARE(sets.at(1)->at(2), 60.0);
        QCOMPARE(sets.at(2)->at(3), 59.0);
        // A class has its value in one set and zero in the others. Stacked, the 59 class is
        // therefore a single bar of height 59 in one colour.
        QCOMPARE(sets.at(0)->at(3) + sets.at(1)->at(3), 0.0);
        // Eight rows of ten.
        QCOMPARE(screen->findChildren<QWidget *>(u"InsightsPunctualityRow"_s).size(), 8);
        // Thirteen points: no dots.
        QVERIFY(chartOf(screen, u"InsightsTrendChart"_s)->findChild<QLineSeries *>(u"InsightsCurve"_s));
        // The curve itself stays; only the dots are left out.
        QVERIFY(!chartOf(screen, u"InsightsTrendChart"_s)->findChild<QScatterSeries *>(u"InsightsDots"_s));
        // A top of 10,001: every label in thousands.
        const QStringList labels =
            plain(screen->findChild<QChartView *>(u"InsightsRevenueChart"_s)->property("axisLabels").toStringList());
        QCOMPARE(labels.size(), 5);
        for (const QString &label : labels)
            QVERIFY2(label.endsWith(u'K'), qPrintable(label));
        // The legend counts, numeric texts read as numbers.
        QStringList legend;
        for (QLabel *label : screen->findChildren<QLabel *>(u"InsightsLegendText"_s))
            legend.append(label->text());
        QCOMPARE(legend, (QStringList{u"נוכחים (12)"_s, u"חסרים (2)"_s, u"חולים (1)"_s, u"חופשה (0)"_s}));
        saveShot(nav.get(), u"insights_500"_s);
        nav->resize(1400, 900);
        saveShot(nav.get(), u"insights_1400"_s);
    }

    void twelvePointsAndWholeLabels()
    {
        // The other side of both limits: exactly 12 points keep their dots, and a top of exactly
        // 10,000 keeps plain whole numbers on the axis.
        InsightsScreen *screen = open(CannedReply::json(200, fullReply(12, 10000)));
        QVERIFY(screen);
        QCOMPARE(chartOf(screen, u"InsightsTrendChart"_s)->findChild<QScatterSeries *>(u"InsightsDots"_s)->count(), 12);
        for (const QString &label :
             plain(screen->findChild<QChartView *>(u"InsightsRevenueChart"_s)->property("axisLabels").toStringList()))
            QVERIFY2(!label.endsWith(u'K') && label.toLongLong() >= 0, qPrintable(label));
    }

    void emptyParts()
    {
        // The counts are present but add up to zero, one of them as text. The trend and
        // punctuality keys are missing altogether, while revenue and classes are empty lists.
        InsightsScreen *screen = open(CannedReply::json(
            200,
            QJsonObject{{u"today_attendance"_s, QJsonObject{{u"present"_s, 0}, {u"absent"_s, u"0"_s}}},
                        {u"revenue"_s, QJsonArray{}},
                        {u"class_comparison"_s, QJsonArray{}}}));
        QVERIFY(screen);
        QVERIFY(!cardTitled(screen, u"הכנסות"_s));
        QCOMPARE(cardTitled(screen, u"נוכחות היום"_s)->findChild<QLabel *>(u"InsightsEmptyText"_s)->text(),
                 u"אין נתונים"_s);
        QCOMPARE(cardTitled(screen, u"מגמת נוכחות חודשית"_s)->findChild<QLabel *>(u"InsightsEmptyText"_s)->text(),
                 u"אין נתונים"_s);
        QCOMPARE(cardTitled(screen, u"השוואה בין כיתות"_s)->findChild<QLabel *>(u"InsightsEmptyText"_s)->text(),
                 u"אין נתוני כיתות"_s);
        // The punctuality card stays even though the reply lacks its key; revenue is the card that
        // disappears.
        QVERIFY(cardTitled(screen, u"דייקנות עובדים"_s));

        // A reply that is no object: every card empty, no revenue.
        QSignalSpy loaded(screen, &InsightsScreen::loadEnded);
        fx->server.enqueue(CannedReply::json(200, QJsonArray{1}));
        screen->choosePeriod(u"year"_s);
        QVERIFY(loaded.wait(10000));
        // The text differs from the one above: counts that are all zero say there is no data,
        // while a reply without attendance says there is no attendance data.
        QCOMPARE(cardTitled(screen, u"נוכחות היום"_s)->findChild<QLabel *>(u"InsightsEmptyText"_s)->text(),
                 u"אין נתוני נוכחות"_s);
        QVERIFY(!cardTitled(screen, u"הכנסות"_s));
    }

    void periodMenuAndError()
    {
        InsightsScreen *screen = open(CannedReply::json(200, fullReply(6, 900)));
        QVERIFY(screen);
        const QList<QAction *> actions = screen->periodMenu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), u"שבוע"_s);
        QCOMPARE(screen->periodButton()->toolTip(), u"בחירת תקופה"_s);
        // One spy serves both loads below, as each wait() returns only on a new signal.
        QSignalSpy loaded(screen, &InsightsScreen::loadEnded);
        fx->server.enqueue(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"invalid_period"_s}, {u"message"_s, u"תקופה לא תקינה"_s}}));
        actions.at(0)->trigger();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(fx->server.last().queryValue(u"period"_s), u"week"_s);
        // The server's own message is appended to the screen's prefix, and the label on the page
        // shows the same text.
        QCOMPARE(screen->errorText(), std::optional<QString>(u"לא ניתן לטעון תובנות: תקופה לא תקינה"_s));
        QCOMPARE(labelText(screen, u"InsightsErrorText"_s), *screen->errorText());
        // The retry's reply must be queued before the click. The retry keeps the chosen period, so
        // the page afterwards says week, and its success clears the error.
        fx->server.enqueue(CannedReply::json(200, fullReply(6, 900)));
        screen->findChild<QPushButton *>(u"InsightsRetry"_s)->click();
        QVERIFY(loaded.wait(10000));
        QVERIFY(!screen->errorText());
        QCOMPARE(labelText(screen, u"InsightsPeriodLine"_s), u"תקופה: שבוע אחרון"_s);
    }

    // The month's reply arrives after the week's that replaced its load: dropped.
    void aReplacedLoadIsDropped()
    {
        InsightsScreen *screen = open(CannedReply::json(200, fullReply(6, 900)));
        QVERIFY(screen);
        QSignalSpy loaded(screen, &InsightsScreen::loadEnded);
        // The marker is an extra key that data() hands back unchanged, which shows whose reply the
        // screen holds.
        QJsonObject late = fullReply(6, 900);
        late.insert(u"marker"_s, u"month"_s);
        QJsonObject fresh = fullReply(6, 900);
        fresh.insert(u"marker"_s, u"week"_s);
        fx->server.enqueue(CannedReply::json(200, late).delayed(400));
        fx->server.enqueue(CannedReply::json(200, fresh));
        screen->choosePeriod(u"month"_s);
        // Wait until the month request has reached the server. Replies are handed out in order of
        // arrival, so this ties the delayed one to the month and the quick one to the week.
        QTRY_COMPARE(fx->server.count(), 2);
        screen->choosePeriod(u"week"_s);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen->data().value(u"marker"_s).toString(), u"week"_s);
        // 700 ms outlasts the 400 ms delay, giving the month's reply time to arrive and do damage
        // if it were not dropped.
        QTest::qWait(700);
        // Three requests: the opening load, the month and the week. Only one loadEnded was seen
        // since the spy was attached, so the replaced load does not announce an end of its own.
        QCOMPARE(fx->server.count(), 3);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(screen->data().value(u"marker"_s).toString(), u"week"_s);
        QCOMPARE(screen->period(), u"week"_s);
    }
};

// Includes the moc output for the class above, as it is declared in this .cpp file.
NUVELA_TEST_MAIN(TstInsightsScreen)
#include "tst_insights_screen.moc"

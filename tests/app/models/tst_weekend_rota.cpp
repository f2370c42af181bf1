/*
 * Checks the defaults and conversions of the Shabbat schedule and its rotation entries. Fields
 * that were not sent get working values, and numbers or flags sent as text are converted.
 */
#include "models/weekend_rota.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TestWeekendRota : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scheduleDefaults();
    void rotationEntry();
};

void TestWeekendRota::scheduleDefaults()
{
    // Only one name is sent, so both statuses must come from the default, and the missing date
    // must be an empty text.
    const ShabbatSchedule s = ShabbatSchedule::fromJson({{u"boy_name"_s, u"יואב"_s}});
    QCOMPARE(s.boyStatus, u"scheduled"_s);
    QCOMPARE(s.girlStatus, u"scheduled"_s);
    QCOMPARE(s.ceremonyDate, QString());
    const ShabbatSchedule given = ShabbatSchedule::fromJson(
        QJsonDocument::fromJson(R"({"boy_status":"replaced","ceremony_date":"2024-05-03"})").object());
    // A status in the reply replaces the default.
    QCOMPARE(given.boyStatus, u"replaced"_s);
    QCOMPARE(given.ceremonyDate, u"2024-05-03"_s);
}

void TestWeekendRota::rotationEntry()
{
    QVERIFY(!ShabbatRotationEntry::fromJson({}).isNextInLine);
    const ShabbatRotationEntry e = ShabbatRotationEntry::fromJson(
        QJsonDocument::fromJson(R"({"is_next_in_line":"1","times_served":"2","sort_order":3.7})").object());
    QVERIFY(e.isNextInLine);
    QCOMPARE(e.timesServed, 2);
    // Sort orders are cut to whole numbers: 3.7 gives 3, not 4. The count above came as the text
    // "2".
    QCOMPARE(e.sortOrder, 3);
}

NUVELA_TEST_GUILESS_MAIN(TestWeekendRota)
#include "tst_weekend_rota.moc"

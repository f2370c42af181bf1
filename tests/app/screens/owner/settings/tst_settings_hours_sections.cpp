// The settings sections of hours, leave, breaks, staffing, the attendance
// model, holiday pay and reminders on the settings screen, against a
// scripted server on the fake clock: copying Sunday's hours, the time
// field's picker, the Friday rule, the range checks of "שמירה" (and the
// automatic save that sends what reads), the holiday-pay card's one-key
// saves and its reload, and the birthday channels written back.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_controls.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/fake_secure_storage.h"
#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A settings reply: Sunday 07:00–16:00, Tuesday closed, Friday short.
QJsonObject hoursSettings(const QJsonObject &extra = {})
{
    // The days differ on purpose of the tests: Monday has other hours than Sunday, Tuesday is
    // closed without hours, and Wednesday and Thursday have no keys at all. A copied or kept value
    // can thus be told from one that was there before.
    QJsonObject settings = QJsonDocument::fromJson(R"({"daycare_name": "גן נובלה הדגמה",
        "daycare_address": "רחוב הדקל 12", "manager_name": "מיכל לוי", "gps_radius": 250,
        "open_time_sunday": "07:00", "close_time_sunday": "16:00",
        "open_time_monday": "08:00", "close_time_monday": "15:00",
        "closed_tuesday": 1, "open_time_friday": "07:30", "close_time_friday": "12:30",
        "closed_saturday": 1})")
                               .object();
    // Entries of the caller replace the ones above, so {"close_time_sunday": ""} gives a Sunday
    // that opens at 07:00 and has no closing time.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    QJsonObject reply = settings;
    // Nested beside the flat copy; the flat keys stay at the top level of the reply as well.
    reply.insert(u"settings"_s, settings);
    reply.insert(u"success"_s, true);
    return reply;
}

// The field of a text control, found by its label.
QLineEdit *hoursFieldLabelled(QWidget *in, const QString &label)
{
    // The text controls share one object name, so the accessible name, which holds the label,
    // tells them apart. The first match wins and null means that no field has this label.
    for (QLineEdit *edit : in->findChildren<QLineEdit *>(u"SettingsTextField"_s))
        if (edit->accessibleName() == label)
            return edit;
    return nullptr;
}

QLabel *hoursErrorUnder(QLineEdit *field)
{
    // Searches from the field's parent, so it relies on a field and its error label sharing a
    // parent of their own. The label exists without an error too and is then hidden, so callers
    // check visibility and not null.
    return field->parentWidget()->findChild<QLabel *>(u"SettingsFieldError"_s);
}

} // namespace

// The tests open the screen, change controls and read what reaches the server. Two kinds of save
// are used: the automatic one, which waits until a test moves the fake clock by 2000 ms, and the
// quiet one that savedNow() starts at once. Time does not pass by itself for the automatic save,
// so a test can check that it is pending before letting it run.
class TstSettingsHoursSections : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> storage;
    // Handed to the screens as a bare pointer; it has to live until the last page is closed.
    std::unique_ptr<AppLockProvider> lock;

    // Pushes a plain settings screen, not the wizard, and returns when the settings are applied
    // and the owner holder is no longer loading. The scripted reply stays the server's default, so
    // saves after this are answered with it too unless a test sets another.
    OwnerSettingsScreen *open(const QJsonObject &reply = hoursSettings())
    {
        owner->clearData();
        owner->setToken(u"tok"_s);
        server->setDefaultReply(CannedReply::json(200, reply));
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr});
        // Attached before the push so that the signal of the first load can't slip by.
        QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        // The wait macros return without a value when they fail, so they need a void function
        // around them; here that is the lambda. A timeout marks the test as failed, yet open()
        // still returns the screen.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
            QTRY_VERIFY(!owner->isLoading());
        }();
        // Forgets the requests of the loading, so the tests count from zero: the holiday-pay
        // card's first read, for one, is expected to be exactly one GET.
        server->clearRequests();
        return screen;
    }
    SettingsSectionCard *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        // A card inside a closed group would stay hidden even when expanded, so its group is
        // opened first, found by the letter the card's section names.
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        // A body built now is shown once the events it queued have run.
        QCoreApplication::processEvents();
        return card;
    }
    // Saves of the whole document and saves of the holiday-pay card go to different paths and are
    // counted apart, so a test can show that one kind does not set off the other.
    QList<RecordedRequest> puts() const { return requestsTo("PUT", u"/owner/settings"_s); }
    QList<RecordedRequest> payPuts() const { return requestsTo("PUT", u"/owner/holiday-pay-settings"_s); }
    // The document a quiet save sends now.
    QJsonObject savedNow(OwnerSettingsScreen *screen)
    {
        // Taken before the save, so the helper also works after earlier ones: with 2 PUTs recorded
        // it waits for the third and returns that one's document.
        const int before = int(puts().size());
        runTask(screen->persistSettings(true, false));
        [&] { QTRY_COMPARE(int(puts().size()), before + 1); }();
        // Waits for the reply as well, so that a following save does not start while this one is
        // still running.
        [&] { QTRY_VERIFY(!screen->isSaving()); }();
        return puts().last().json.toObject();
    }
    TimePickerDialog *picker()
    {
        // Filled by the condition below, which is tried until the dialog exists and is visible or
        // the wait runs out. It stays null when no dialog was found, which the callers check.
        TimePickerDialog *shown = nullptr;
        (void)QTest::qWaitFor([&] { return (shown = nav->findChild<TimePickerDialog *>()) && shown->isVisible(); });
        return shown;
    }
    void shoot(const QString &name, QWidget *shown)
    {
        // Without the directory variable nothing is resized or saved. With it, "friday" gives
        // settings_hours_friday_500 and settings_hours_friday_1400, each scrolled or laid out to
        // show the given widget.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            nav->resize(width, 900);
            QTest::qWait(150);
            saveShotShowing(nav.get(), shown, u"settings_hours_"_s + name + u'_' + QString::number(width));
        }
        // Back to the narrow size, since the test goes on with the same navigator.
        nav->resize(500, 900);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed moment, so that "today" in the date picker is known: the Friday test expects
        // 2026-12-15 to be selected first.
        startOwner(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        storage = std::make_unique<FakeSecureStorage>();
        lock = std::make_unique<AppLockProvider>();
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase()
    {
        // By now cleanup() has closed the screens that point to the lock, which goes before the
        // storage it was created after.
        stopOwner();
        lock.reset();
        storage.reset();
    }
    void init()
    {
        clearRecords();
        nav->resize(500, 900);
    }
    void cleanup() { closePages(); }

    void copySundaysHours()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"working_hours"_s);
        auto *copy = card->findChild<QToolButton *>(u"WorkingHoursCopySunday"_s);
        QVERIFY(copy);
        copy->click();
        QCOMPARE(bridge->snacks, QStringList{u"הוחל 07:00–16:00 על שני׳–חמישי"_s});
        const auto &days = screen->values().days;
        // The days are counted from Sunday as 0, so 1 to 4 are Monday to Thursday. The copy
        // overwrites Monday's 08:00–15:00, fills the two days without hours and opens the closed
        // Tuesday.
        for (size_t day = 1; day <= 4; ++day) {
            QCOMPARE(days.at(day).open, u"07:00"_s);
            QCOMPARE(days.at(day).close, u"16:00"_s);
            QVERIFY(!days.at(day).closed);
        }
        // Friday and Saturday are outside the copied range and keep their stored state.
        QCOMPARE(days.at(5).open, u"07:30"_s);
        QCOMPARE(days.at(5).close, u"12:30"_s);
        QVERIFY(days.at(6).closed);
        // Tuesday's row shows its fields again, with Sunday's times.
        auto *tuesday = card->findChild<QWidget *>(u"WorkingDay_tuesday"_s);
        // isVisibleTo asks whether the widget would show if the card did, so the answer does not
        // depend on what lies above the card.
        QVERIFY(tuesday->findChild<QWidget *>(u"WorkingDayTimes"_s)->isVisibleTo(card));
        // A row has two time fields under the same name; the first is the opening time.
        QCOMPARE(tuesday->findChildren<QPushButton *>(u"SettingsTimeField"_s).first()->text(), u"07:00"_s);
        QVERIFY(!tuesday->findChild<QCheckBox *>(u"WorkingDayClosed"_s)->isChecked());
        QVERIFY(screen->autoSavePending());
        shoot(u"working_hours"_s, card);
        // Moves the fake clock, which lets the pending automatic save run without a real wait.
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 1);
        const QJsonObject sent = puts().first().json.toObject();
        // An open day is sent with its flag as the number 0 and with its times; a closed one, like
        // Saturday below, with 1 and without times.
        QCOMPARE(sent.value(u"closed_tuesday"_s), QJsonValue(0));
        QCOMPARE(sent.value(u"open_time_thursday"_s).toString(), u"07:00"_s);
        QCOMPARE(sent.value(u"closed_saturday"_s), QJsonValue(1));
        QVERIFY(!sent.contains(u"open_time_saturday"_s));
        // The save has to be finished before its page is closed for the second half of the test.
        QTRY_VERIFY(!screen->isSaving());

        // Sunday without a closing time: the message, and nothing changes.
        closePages();
        // Removes the first half's message and PUT, so the exact comparison of the messages below
        // sees just the new one.
        clearRecords();
        screen = open(hoursSettings({{u"close_time_sunday"_s, u""_s}}));
        card = openCard(screen, u"working_hours"_s);
        card->findChild<QToolButton *>(u"WorkingHoursCopySunday"_s)->click();
        QCOMPARE(bridge->snacks, QStringList{u"הזן שעות פתיחה וסגירה ביום ראשון תחילה"_s});
        // The copy is refused as a whole: Monday keeps 08:00, Tuesday stays closed and no save is
        // scheduled.
        QCOMPARE(screen->values().days.at(1).open, u"08:00"_s);
        QVERIFY(screen->values().days.at(2).closed);
        QVERIFY(!screen->autoSavePending());
    }

    void aClosedDayKeepsItsHours()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"working_hours"_s);
        auto *monday = card->findChild<QWidget *>(u"WorkingDay_monday"_s);
        // Closing the day hides its times and leaves them out of the sent document, but the screen
        // still holds them. That is why reopening further down sends 08:00 and 15:00 again,
        // although the document saved in between had neither.
        monday->findChild<QCheckBox *>(u"WorkingDayClosed"_s)->click();
        QTRY_VERIFY(!monday->findChild<QWidget *>(u"WorkingDayTimes"_s)->isVisibleTo(card));
        QJsonObject sent = savedNow(screen);
        QCOMPARE(sent.value(u"closed_monday"_s), QJsonValue(1));
        QVERIFY(!sent.contains(u"open_time_monday"_s));
        monday->findChild<QCheckBox *>(u"WorkingDayClosed"_s)->click();
        QTRY_VERIFY(monday->findChild<QWidget *>(u"WorkingDayTimes"_s)->isVisibleTo(card));
        sent = savedNow(screen);
        QCOMPARE(sent.value(u"open_time_monday"_s).toString(), u"08:00"_s);
        QCOMPARE(sent.value(u"close_time_monday"_s).toString(), u"15:00"_s);
    }

    void theTimeFieldOpensThePicker_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QTime>("start");
        // Where the picker starts for a stored text: an empty or unreadable one falls back to
        // 07:00, a lone hour gets minute 0, and a one-digit hour such as "8:30" is accepted.
        QTest::newRow("empty") << QString() << QTime(7, 0);
        QTest::newRow("hour only") << u"9"_s << QTime(9, 0);
        QTest::newRow("hour and minute") << u"8:30"_s << QTime(8, 30);
        QTest::newRow("letters") << u"בוקר"_s << QTime(7, 0);
    }
    void theTimeFieldOpensThePicker()
    {
        QFETCH(QString, stored);
        QFETCH(QTime, start);
        // The row's text replaces Wednesday's opening time, which the base settings do not have.
        // Wednesday is day 3 in the values checked below.
        OwnerSettingsScreen *screen = open(hoursSettings({{u"open_time_wednesday"_s, stored}}));
        SettingsSectionCard *card = openCard(screen, u"working_hours"_s);
        auto *wednesday = card->findChild<QWidget *>(u"WorkingDay_wednesday"_s);
        QPushButton *opening = wednesday->findChildren<QPushButton *>(u"SettingsTimeField"_s).first();
        opening->click();
        TimePickerDialog *dialog = picker();
        QVERIFY(dialog);
        QCOMPARE(dialog->time(), start);
        // One-digit values, to show that the stored text is padded: 7 and 5 become "07:05".
        dialog->hourBox()->setValue(7);
        dialog->minuteBox()->setValue(5);
        dialog->okButton()->click();
        // The value is taken over after the dialog has closed, so it is waited for; the button's
        // text is then already up to date.
        QTRY_COMPARE(screen->values().days.at(3).open, u"07:05"_s);
        QCOMPARE(opening->text(), u"07:05"_s);
        QVERIFY(screen->autoSavePending());
        // Cancelled, nothing changes.
        opening->click();
        QVERIFY((dialog = picker()));
        dialog->cancelButton()->click();
        // Accepts both ways a closed dialog can look: gone from the navigator, or still there but
        // hidden.
        QTRY_VERIFY(!nav->findChild<TimePickerDialog *>() || !nav->findChild<TimePickerDialog *>()->isVisible());
        QCOMPARE(screen->values().days.at(3).open, u"07:05"_s);
    }

    void theFridayRule()
    {
        // An unknown mode shows "רגיל" and goes back unchanged.
        OwnerSettingsScreen *screen = open(hoursSettings({{u"friday_mode"_s, u"sometimes"_s}}));
        SettingsSectionCard *card = openCard(screen, u"friday_settings"_s);
        // The card has more than one drop-down under this name; the first is the mode.
        auto *mode = card->findChildren<QComboBox *>(u"SettingsDropdown"_s).first();
        QCOMPARE(mode->currentText(), u"רגיל"_s);
        QCOMPARE(card->findChild<QLabel *>(u"FridayModeSubtitle"_s)->text(), u"לפי הגדרת שעות יום שישי למעלה"_s);
        // What is shown and what is sent differ here: the drop-down falls back to its first entry,
        // but the stored text is kept until the user picks a mode.
        QCOMPARE(savedNow(screen).value(u"friday_mode"_s).toString(), u"sometimes"_s);

        // Every other week without a date: the row says so and no start date goes.
        mode->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the
        // user, so the test sends the signal itself. Entry 1 is saved as "alternate".
        Q_EMIT mode->activated(1);
        auto *start = card->findChild<QPushButton *>(u"FridayWeekStart"_s);
        QVERIFY(start->isVisibleTo(card));
        QVERIFY(start->text().contains(u"לא נבחר — לבחור שישי פתוח ראשון"_s));
        QCOMPARE(card->findChild<QLabel *>(u"FridayModeSubtitle"_s)->text(), u"פתוח שבוע כן, שבוע לא"_s);
        QJsonObject sent = savedNow(screen);
        QCOMPARE(sent.value(u"friday_mode"_s).toString(), u"alternate"_s);
        QVERIFY(!sent.contains(u"friday_week_start"_s));

        // A date from the picker (range 2000 … 2100, today first).
        start->click();
        // The picker opens after the click has returned, so it is waited for before the calendar
        // is taken.
        QTRY_VERIFY(shownDatePicker(nav.get()));
        QCalendarWidget *calendar = shownDatePicker(nav.get());
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // Without a stored date the calendar starts at the fake clock's day.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 15));
        calendar->setSelectedDate(QDate(2027, 1, 7));
        // Selecting a day does not confirm it; activated is what the calendar emits on a double
        // click or the enter key. The day chosen is a Thursday, and it is kept as picked, with no
        // move to a Friday.
        Q_EMIT calendar->activated(QDate(2027, 1, 7));
        QTRY_COMPARE(screen->values().fridayWeekStart, std::optional<QDate>(QDate(2027, 1, 7)));
        QVERIFY(start->text().contains(u"2027-01-07"_s));
        shoot(u"friday"_s, card);
        sent = savedNow(screen);
        QCOMPARE(sent.value(u"friday_week_start"_s).toString(), u"2027-01-07"_s);

        // Once a month: the week's drop-down, and the date stays held but unsent.
        mode->setCurrentIndex(2);
        // Entry 2 is the monthly mode; as above, the signal has to be sent by hand.
        Q_EMIT mode->activated(2);
        QVERIFY(!start->isVisibleTo(card));
        QVERIFY(card->findChild<QWidget *>(u"FridayMonthly"_s)->isVisibleTo(card));
        sent = savedNow(screen);
        // No week was chosen in this test, so the value sent is the default of the drop-down.
        QCOMPARE(sent.value(u"friday_monthly_week"_s).toString(), u"first"_s);
        QVERIFY(!sent.contains(u"friday_week_start"_s));
        // The date is left out of the document by the mode and not erased, so it is still held if
        // the user goes back to every other week.
        QVERIFY(screen->values().fridayWeekStart.has_value());
    }

    void saveChecksTheRanges()
    {
        OwnerSettingsScreen *screen = open();
        // The seven fields of the cases are spread over these three cards, and they are looked up
        // on the whole screen, so the cards are opened beforehand.
        for (const QString &body : {u"leave_settings"_s, u"staffing"_s, u"reminders_parents"_s})
            openCard(screen, body);
        // Written straight into the values, so the controls must be refreshed to follow. The two
        // delay fields belong to the parent reminders, whose details are hidden while the switch
        // is off.
        screen->values().autoReminderEnabled = true;
        screen->controls().refreshAll();
        struct Case {
            QString label;
            QString typed;
            QString error; // empty: passes
        };
        // The values sit next to the limits, so an off-by-one in a range would show: 0 and 11 miss
        // 1 to 10 on either side, 366 misses 365 by one, and the 50 sick days lie on the upper
        // limit and pass.
        const QList<Case> cases{
            {u"צוות לפתיחה"_s, u"0"_s, u"בין 1 ל־10"_s},
            {u"צוות לסגירה"_s, u"11"_s, u"בין 1 ל־10"_s},
            {u"ימי חופשה שנתיים"_s, u"51"_s, u"בין 0 ל־50"_s},
            {u"ימי מחלה שנתיים"_s, u"50"_s, QString()},
            {u"ימי הודעה מינימלית לפני חופשה"_s, u"366"_s, u"בין 0 ל־365"_s},
            {u"פוש+מייל → תזכורת פוש (דק׳)"_s, u"0"_s, u"בין 1 ל־60"_s},
            {u"תזכורת פוש → התראת מנהל (דק׳)"_s, u"61"_s, u"בין 1 ל־60"_s},
        };
        for (const Case &c : cases) {
            QLineEdit *field = hoursFieldLabelled(screen, c.label);
            QVERIFY2(field, qPrintable(c.label));
            field->setText(c.typed);
            // setText does not emit textEdited, which stands for typing, so the signal is sent by
            // hand; the screen would otherwise not notice the change.
            Q_EMIT field->textEdited(c.typed);
        }
        // The automatic save sends them unchecked.
        clock->advance(2000);
        // Seven edits lead to one PUT: they share a single pending save.
        QTRY_COMPARE(puts().size(), 1);
        QCOMPARE(puts().first().json[u"staff_for_closing"].toInteger(), 11);
        QCOMPARE(puts().first().json[u"sms_delay_1"].toInteger(), 0);
        // The automatic save has to be over first, so that the unchanged count below comes from
        // the range check and not from a save still running.
        QTRY_VERIFY(!screen->isSaving());

        screen->saveButton()->click();
        // A request that should not come can't be waited for, so it is given 100 ms to show up
        // before the count is checked.
        QTest::qWait(100);
        QCOMPARE(puts().size(), 1);
        for (const Case &c : cases) {
            // The field that passes has an error label too, so what is checked is whether it is
            // hidden.
            QLabel *error = hoursErrorUnder(hoursFieldLabelled(screen, c.label));
            QCOMPARE(error->isVisibleTo(screen), !c.error.isEmpty());
            if (!c.error.isEmpty())
                QCOMPARE(error->text(), c.error);
        }
        shoot(u"ranges"_s, screen->sectionCard(u"staffing"_s));

        // 2.5 is not a whole number; empty passes and its key stays out.
        QLineEdit *opening = hoursFieldLabelled(screen, u"צוות לפתיחה"_s);
        opening->setText(u"2.5"_s);
        Q_EMIT opening->textEdited(u"2.5"_s);
        screen->saveButton()->click();
        QTest::qWait(50);
        // The text is judged as a number format before its range: 2.5 lies between 1 and 10 but
        // gets the other message.
        QCOMPARE(hoursErrorUnder(opening)->text(), u"מספר שלם בלבד"_s);
        // Emptied fields count as not given, so they pass the check, including those that were out
        // of range before.
        for (const Case &c : cases) {
            QLineEdit *field = hoursFieldLabelled(screen, c.label);
            field->clear();
            Q_EMIT field->textEdited(QString());
        }
        opening->clear();
        Q_EMIT opening->textEdited(QString());
        screen->saveButton()->click();
        // The second PUT is the button's own save; the first was the automatic one, and the two
        // refused clicks added none.
        QTRY_COMPARE(puts().size(), 2);
        for (const char *key : {"staff_for_opening", "staff_for_closing", "vacation_days_per_year",
                                "min_vacation_notice_days", "sms_delay_1", "sms_delay_2"})
            QVERIFY2(!puts().last().json.toObject().contains(QString::fromLatin1(key)), key);
        // One message after an automatic save, two refused clicks and a save that went through.
        QTRY_COMPARE(bridge->snacks.size(), 1);
    }

    void breaksAndTheAttendanceModel()
    {
        OwnerSettingsScreen *screen = open(hoursSettings(
            {{u"attendance_model"_s, u"gate"_s}, {u"break_deduct_minutes"_s, 30}, {u"break_after_hours"_s, 6}}));
        SettingsSectionCard *breaks = openCard(screen, u"break_policy"_s);
        // The stored number 6 is shown without decimals.
        QCOMPARE(hoursFieldLabelled(breaks, u"ניכוי לאחר (שעות)"_s)->text(), u"6"_s);
        auto *policy = breaks->findChildren<QComboBox *>(u"SettingsDropdown"_s).first();
        policy->setCurrentIndex(1);
        Q_EMIT policy->activated(1);
        // The manual policy hides the deduction fields, but the 30 minutes are still sent below.
        // Hiding a field here does not drop its value, unlike the times of a closed day.
        QVERIFY(!breaks->findChild<QWidget *>(u"BreakDeduction"_s)->isVisibleTo(breaks));
        QJsonObject sent = savedNow(screen);
        QCOMPARE(sent.value(u"break_policy"_s).toString(), u"manual"_s);
        QCOMPARE(sent.value(u"break_deduct_minutes"_s).toInteger(), 30);

        // An unknown model reads as combined; direct is saved as chosen.
        SettingsSectionCard *model = openCard(screen, u"attendance_model"_s);
        QVERIFY(model->findChild<QRadioButton *>(u"AttendanceModel_combined"_s)->isChecked());
        // This document was saved before the model's card was opened, so the unknown "gate" was
        // already replaced when the settings were read. The Friday mode works the other way and
        // sends an unknown text back unchanged.
        QCOMPARE(sent.value(u"attendance_model"_s).toString(), u"combined"_s);
        model->findChild<QRadioButton *>(u"AttendanceModel_direct"_s)->click();
        QVERIFY(screen->autoSavePending());
        QCOMPARE(savedNow(screen).value(u"attendance_model"_s).toString(), u"direct"_s);
        shoot(u"attendance_model"_s, model);
    }

    void theHolidayPayCard()
    {
        OwnerSettingsScreen *screen = open();
        // A document without the six keys; the PUTs are answered with success.
        server->setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        SettingsSectionCard *card = openCard(screen, u"holiday_pay"_s);
        // The card reads a document of its own when it is opened, and its content is shown after
        // that reply.
        QTRY_VERIFY(card->findChild<QWidget *>(u"HolidayPayContent"_s)->isVisibleTo(card));
        QCOMPARE(requestsTo("GET", u"/owner/holiday-pay-settings"_s).size(), 1);
        auto *premium = card->findChild<QCheckBox *>(u"HolidayPay_pay_holiday_premium"_s);
        // The reply has none of the six keys, so the values from here to the tenure check are the
        // defaults: the first two boxes ticked, the third not, then 90, 3 and 90 in the number
        // fields.
        QVERIFY(premium->isChecked());
        QVERIFY(card->findChild<QCheckBox *>(u"HolidayPay_chol_hamoed_short_day"_s)->isChecked());
        QVERIFY(!card->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s)->isChecked());
        QCOMPARE(premium->accessibleName(), u"חשב פרמיית עבודה בחג 250 אחוז"_s);
        auto *lookback = card->findChild<QLineEdit *>(u"HolidayPay_holiday_pay_lookback_days"_s);
        auto *perWeek = card->findChild<QLineEdit *>(u"HolidayPay_presumption_of_workday_min_days_per_week"_s);
        auto *tenure = card->findChild<QLineEdit *>(u"HolidayPay_holiday_pay_min_tenure_days"_s);
        QCOMPARE(lookback->text(), u"90"_s);
        QCOMPARE(perWeek->text(), u"3"_s);
        QCOMPARE(tenure->text(), u"90"_s);
        shoot(u"holiday_pay"_s, card);

        // The premium off: exactly that one key, then the document read again.
        premium->click();
        QTRY_COMPARE(payPuts().size(), 1);
        QCOMPARE(payPuts().first().body, QByteArray(R"({"pay_holiday_premium":0})"));
        // The second read of the card's document; the first came from opening the card.
        QTRY_COMPARE(requestsTo("GET", u"/owner/holiday-pay-settings"_s).size(), 2);
        // A successful save of this card is silent and does not schedule the screen's automatic
        // save.
        QVERIFY(bridge->snacks.isEmpty());
        QVERIFY(!screen->autoSavePending());

        // Numbers go only on the enter key, and only within their range.
        const auto submit = [](QLineEdit *field, const QString &text) {
            // Setting the text sends nothing by itself; the enter key after it is what submits the
            // field.
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
        };
        lookback->setText(u"120"_s);
        // Time for a PUT that should not come, since the enter key was not pressed.
        QTest::qWait(100);
        QCOMPARE(payPuts().size(), 1);
        // Just outside the limits on both sides: the lookback takes 7 to 365, as the accepted
        // values further down show, and the days per week refuse 0 and 8.
        submit(lookback, u"6"_s);
        submit(lookback, u"366"_s);
        submit(perWeek, u"0"_s);
        submit(perWeek, u"8"_s);
        QTest::qWait(100);
        QCOMPARE(payPuts().size(), 1);
        // A refused number stays in the field as typed; it is not put back to the stored value.
        QCOMPARE(lookback->text(), u"366"_s);
        submit(lookback, u"7"_s);
        // The next number is submitted after this PUT was recorded, which keeps the requests in
        // the order the checks by index rely on.
        QTRY_COMPARE(payPuts().size(), 2);
        submit(lookback, u"365"_s);
        QTRY_COMPARE(payPuts().size(), 3);
        // 0 is allowed for the tenure, while the days per week refused it above.
        submit(card->findChild<QLineEdit *>(u"HolidayPay_holiday_pay_min_tenure_days"_s), u"0"_s);
        QTRY_COMPARE(payPuts().size(), 4);
        // Index 0 is the premium's PUT, so the numbers begin at 1. They go out as JSON numbers,
        // each with its own key alone.
        QCOMPARE(payPuts().at(1).body, QByteArray(R"({"holiday_pay_lookback_days":7})"));
        QCOMPARE(payPuts().at(2).body, QByteArray(R"({"holiday_pay_lookback_days":365})"));
        QCOMPARE(payPuts().at(3).body, QByteArray(R"({"holiday_pay_min_tenure_days":0})"));
        // One read on opening and one after each of the four PUTs make 5.
        QTRY_COMPARE(requestsTo("GET", u"/owner/holiday-pay-settings"_s).size(), 5);

        // Refused without a message: "שגיאה", and the stored value comes back.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        // The queued refusal answers the PUT of this click; the read that follows gets the default
        // reply again.
        card->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s)->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"שגיאה"_s});
        QTRY_COMPARE(requestsTo("GET", u"/owner/holiday-pay-settings"_s).size(), 6);
        // The click had ticked the box. The read after the refusal brings back a document without
        // the key, and the box returns to its default, off.
        QTRY_VERIFY(!card->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s)->isChecked());

        // A save of the screen reads it again too; the document never carries these keys.
        const QJsonObject sent = savedNow(screen);
        QVERIFY(!sent.contains(u"pay_holiday_premium"_s));
        // The read after the refused PUT was the sixth, and the screen's own save adds one more.
        QTRY_COMPARE(requestsTo("GET", u"/owner/holiday-pay-settings"_s).size(), 7);
    }

    void theHolidayPayDocumentAsStored()
    {
        OwnerSettingsScreen *screen = open();
        // Set after open(), so the screen has loaded its settings and this document answers the
        // card's own read. It mixes types: numbers for flags, a number as text, and a text that is
        // no number.
        server->setDefaultReply(CannedReply::json(200,
                                                  QJsonObject{{u"pay_holiday_premium"_s, true},
                                                              {u"chol_hamoed_short_day"_s, 0},
                                                              {u"concentrated_leave_auto_deduct"_s, 1},
                                                              {u"holiday_pay_lookback_days"_s, u"120"_s},
                                                              {u"presumption_of_workday_min_days_per_week"_s, u"x"_s},
                                                              {u"holiday_pay_min_tenure_days"_s, 30}}));
        SettingsSectionCard *card = openCard(screen, u"holiday_pay"_s);
        QTRY_VERIFY(card->findChild<QWidget *>(u"HolidayPayContent"_s)->isVisibleTo(card));
        // A boolean true is not the number 1.
        QVERIFY(!card->findChild<QCheckBox *>(u"HolidayPay_pay_holiday_premium"_s)->isChecked());
        // A stored 0 wins over the default, which is on for this key.
        QVERIFY(!card->findChild<QCheckBox *>(u"HolidayPay_chol_hamoed_short_day"_s)->isChecked());
        QVERIFY(card->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s)->isChecked());
        // A number stored as text is read like a number; the "x" of the next field can't be read
        // and gives way to the default of 3.
        QCOMPARE(card->findChild<QLineEdit *>(u"HolidayPay_holiday_pay_lookback_days"_s)->text(), u"120"_s);
        QCOMPARE(card->findChild<QLineEdit *>(u"HolidayPay_presumption_of_workday_min_days_per_week"_s)->text(),
                 u"3"_s);
        QCOMPARE(card->findChild<QLineEdit *>(u"HolidayPay_holiday_pay_min_tenure_days"_s)->text(), u"30"_s);
        server->setDefaultReply(CannedReply::json(200, hoursSettings()));
    }

    void birthdayChannelsAndReminders()
    {
        struct Case {
            // push and email are what the two boxes show after loading; saved is the list a save
            // sends back without a change by the user.
            const char *name;
            QJsonObject stored;
            bool push;
            bool email;
            QJsonArray saved;
        };
        // In the first case the list comes as JSON text and sms, which has no box, is dropped on
        // saving. An empty list ticks push. With both older flags at 0 no box is ticked, yet the
        // list saved still holds push, so it does not go out empty.
        const QList<Case> cases{
            {"text of email and sms",
             {{u"birthday_reminder_channels"_s, u"[\"email\",\"sms\"]"_s}},
             false,
             true,
             {u"email"_s}},
            {"empty list", {{u"birthday_reminder_channels"_s, QJsonArray()}}, true, false, {u"push"_s}},
            {"older flags off",
             {{u"birthday_channel_push"_s, 0}, {u"birthday_channel_email"_s, 0}},
             false,
             false,
             {u"push"_s}},
        };
        for (const Case &c : cases) {
            QJsonObject stored = c.stored;
            // The channels are visible while the birthday reminder is switched on, so it is added
            // to each case.
            stored.insert(u"birthday_reminder_enabled"_s, 1);
            OwnerSettingsScreen *screen = open(hoursSettings(stored));
            SettingsSectionCard *card = openCard(screen, u"reminders_birthday"_s);
            auto *channels = card->findChild<QWidget *>(u"BirthdayDayChannels"_s);
            QVERIFY2(channels->isVisibleTo(card), c.name);
            QCOMPARE(channels->findChild<QCheckBox *>(u"BirthdayChannelPush"_s)->isChecked(), c.push);
            QCOMPARE(channels->findChild<QCheckBox *>(u"BirthdayChannelEmail"_s)->isChecked(), c.email);
            QCOMPARE(savedNow(screen).value(u"birthday_reminder_channels"_s).toArray(), c.saved);
            // Comparing through QByteArray looks at the characters; two plain char pointers would
            // be compared by address.
            if (QByteArray(c.name) == "empty list")
                shoot(u"birthday"_s, card);
            // cleanup() runs after the whole test function, so the loop closes its page itself.
            // Clearing the records keeps one case's requests out of the next.
            closePages();
            clearRecords();
        }

        // Parent reminders switched off still send the typed start time.
        OwnerSettingsScreen *screen = open(hoursSettings({{u"auto_reminder_enabled"_s, 1}}));
        SettingsSectionCard *card = openCard(screen, u"reminders_parents"_s);
        // The details are visible because the reminders are stored as switched on; the time is
        // typed before they are switched off.
        QLineEdit *time = hoursFieldLabelled(card, u"שעת תחילת תזכורות"_s);
        time->setText(u"08:45"_s);
        Q_EMIT time->textEdited(u"08:45"_s);
        shoot(u"reminders"_s, card);
        card->findChild<QCheckBox *>(u"SettingsSwitch"_s)->click();
        // The switch hides the details, but the typed time stays in the values and is sent
        // together with the flag 0.
        QVERIFY(!card->findChild<QWidget *>(u"RemindersParentsDetails"_s)->isVisibleTo(card));
        const QJsonObject sent = savedNow(screen);
        QCOMPARE(sent.value(u"auto_reminder_enabled"_s), QJsonValue(0));
        QCOMPARE(sent.value(u"reminder_time"_s).toString(), u"08:45"_s);
    }
};

// The class is declared with Q_OBJECT in this source file, so the moc output is included right
// after, where the class is already defined.
NUVELA_TEST_MAIN(TstSettingsHoursSections)
#include "tst_settings_hours_sections.moc"

/*
 * Runs OwnerProvider operations one at a time against a test server that answers from a queue of
 * canned replies. Each test queues a reply per expected request, in the order the requests will
 * arrive, and runs the call to its end. It then checks the returned value together with what was
 * sent and what the provider is left with: its error, busy flag and change notifications. The
 * fixture, sync service and provider are rebuilt for every test function and data row, so no
 * queued reply or error carries over.
 */
#include "providers/owner_provider.h"
#include "services/shell/widget_sync_service.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A body passed in replaces the default completely. okReply({{"id", 5}}) therefore has no success
// key, which matters for operations that look at that flag.
CannedReply okReply(QJsonObject body = {{u"success"_s, true}})
{
    return CannedReply::json(200, body);
}

// A refusal with status 400. The tests look for its message text to tell whether the provider kept
// or returned the server's wording.
CannedReply failure()
{
    return CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"נכשל"_s}});
}

// Runs a task to its end and unwraps the value. An outcome that is not ok aborts the whole run
// through qFatal, because a function that returns T cannot use the plain return of QVERIFY, and
// there would be no value to hand back.
template <typename T>
T result(QCoro::Task<T> task)
{
    auto out = runTask(std::move(task));
    if (!out.ok())
        qFatal("operation did not finish");
    return *out.value;
}

} // namespace

class TestOwnerProviderOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void withoutTokenNothingIsSent();
    void replyOperationKeepsTheFailureText();
    void deleteChildIsBusyAndReloads();
    void busyReloadFailureClearsTheFlag();
    void managerNoteReloadsOnlyOnSuccess();
    void successFlag_data();
    void successFlag();
    void managementReportKey_data();
    void managementReportKey();
    void contractDraftId_data();
    void contractDraftId();
    void employeePhotoPatchesTheCachedRecord();
    void employeePhotoWithNumericAddressFails();
    void textResults();
    void gmailAuthUrl();
    void bulkRecords();
    void updateSettingsReloadsSilently();

private:
    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<WidgetSyncService> tiles;
    std::unique_ptr<OwnerProvider> owner;
};

void TestOwnerProviderOperations::init()
{
    fx = std::make_unique<ApiTestFixture>();
    tiles = std::make_unique<WidgetSyncService>();
    WidgetSyncService::setInstance(tiles.get());
    owner = std::make_unique<OwnerProvider>();
}

void TestOwnerProviderOperations::cleanup()
{
    // The provider goes first, while the service and the server still exist. The registration is
    // cleared before the service is freed so that it never dangles.
    owner.reset();
    WidgetSyncService::setInstance(nullptr);
    tiles.reset();
    fx.reset();
}

void TestOwnerProviderOperations::withoutTokenNothingIsSent()
{
    // No token is set in this test, so each call must give its quiet answer at once: a null or
    // false result, an empty list, or the Hebrew text for "not connected". The spy shows that not
    // even a notification goes out.
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    QVERIFY(!result(owner->getChild(1)));
    QVERIFY(!result(owner->addChild({})));
    QVERIFY(!result(owner->deleteChild(1)));
    QVERIFY(!result(owner->deleteGalleryPhoto(1)));
    QVERIFY(!result(owner->uploadEmployeeProfilePhoto(1, u"/tmp/x.jpg"_s)));
    QVERIFY(result(owner->searchStreets(u"עיר"_s, u"הר"_s)).isEmpty());
    QVERIFY(result(owner->fetchEmployeesRawForBulk()).isEmpty());
    QVERIFY(result(owner->fetchChildrenRawForBulk()).isEmpty());
    QCOMPARE(result(owner->updateHolidayPaySettings({})), std::optional<QString>(u"לא מחובר"_s));
    QCOMPARE(result(owner->updateEmployeeHolidayProfile(1, {})), std::optional<QString>(u"לא מחובר"_s));
    // For these two an empty optional means that nothing was sent. A request that was sent and
    // then refused gives false instead, as successFlag checks.
    QVERIFY(!result(owner->deleteAnnualWorkPlan(1)).has_value());
    QVERIFY(!result(owner->putShoppingList({})).has_value());
    QVERIFY(!result(owner->updateSettings(QJsonObject{})));
    QVERIFY(!result(owner->createContractDraftFromLibraryTemplate(1)));
    QVERIFY(!result(owner->quorvelAssociationDocumentFile(1, u"x"_s, 2)));
    QCOMPARE(fx->server.count(), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!owner->isLoading());
}

void TestOwnerProviderOperations::replyOperationKeepsTheFailureText()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply({{u"id"_s, 5}}));
    QCOMPARE(result(owner->getChild(5))->value(u"id").toInt(), 5);
    QCOMPARE(fx->server.last().apiPath(), u"/owner/children/5"_s);

    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    fx->server.enqueue(failure());
    QVERIFY(!result(owner->getChild(5)));
    QCOMPARE(owner->error(), std::optional<QString>(u"נכשל"_s));
    // Storing the failure text notifies exactly once.
    QCOMPARE(spy.count(), 1);

    // Quiet rows keep nothing.
    owner->_setError(std::nullopt);
    // The earlier error has just been cleared, so finding none afterwards shows that this failure
    // was not stored.
    fx->server.enqueue(failure());
    QVERIFY(!result(owner->updateChildSilent(5, {})));
    QVERIFY(!owner->error().has_value());
}

void TestOwnerProviderOperations::deleteChildIsBusyAndReloads()
{
    owner->setToken(u"tok"_s);
    // The first reply answers the DELETE and the second the reload of the children that follows
    // it.
    fx->server.enqueue(okReply());
    fx->server.enqueue(okReply({{u"children"_s, QJsonArray{QJsonObject{{u"id"_s, 2}}}}}));
    QList<bool> busy;
    // Samples the busy flag at every notification, so the order of the signals can be compared and
    // not just the final state.
    connect(owner.get(), &OwnerProvider::changed, this, [&] { busy.append(owner->isLoading()); });
    QVERIFY(result(owner->deleteChild(9)));
    QCOMPARE(fx->server.at(0).verb, QByteArray("DELETE"));
    QCOMPARE(fx->server.at(1).apiPath(), u"/owner/children"_s);
    QCOMPARE(owner->children().size(), 1);
    // busy on; the reload's busy on, error cleared, data, busy off; busy off.
    QCOMPARE(busy, (QList<bool>{true, true, true, true, false, false}));
    QVERIFY(!owner->isLoading());
}

void TestOwnerProviderOperations::busyReloadFailureClearsTheFlag()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(failure());
    // The add is refused, so the single request shows that no reload follows, and the busy flag
    // has to be cleared on this path too.
    QVERIFY(!result(owner->addClass({{u"name"_s, u"א"_s}})));
    QCOMPARE(fx->server.count(), 1);
    QVERIFY(!owner->isLoading());
    QVERIFY(owner->error().has_value());
}

void TestOwnerProviderOperations::managerNoteReloadsOnlyOnSuccess()
{
    owner->setToken(u"tok"_s);
    // A declined note is a failure with the reply's message, and nothing reloads.
    fx->server.enqueue(okReply({{u"success"_s, false}, {u"message"_s, u"ההערה ריקה"_s}}));
    // The HTTP status is 200 here, so it is the success value in the body that turns the reply
    // into a failure.
    QCOMPARE(result(owner->createEmployeeManagerNote(4, u"הערה"_s)), OwnerProvider::Reply());
    QCOMPARE(owner->error(), std::optional<QString>(u"ההערה ריקה"_s));
    QCOMPARE(fx->server.count(), 1);

    fx->server.enqueue(okReply());
    fx->server.enqueue(okReply({{u"notes"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}));
    QVERIFY(result(owner->createEmployeeManagerNote(4, u"הערה"_s)));
    // One request from the declined note, then the accepted note and its reload: 1 + 2 = 3.
    QCOMPARE(fx->server.count(), 3);
    QCOMPARE(owner->employeeManagerNotes().size(), 1);
}

// Only a JSON true counts as success. The number 1 and the text "true" are not converted, and a
// missing flag counts as false.
void TestOwnerProviderOperations::successFlag_data()
{
    QTest::addColumn<QJsonValue>("success");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("one") << QJsonValue(1) << false;
    QTest::newRow("text") << QJsonValue(u"true"_s) << false;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
}

void TestOwnerProviderOperations::successFlag()
{
    QFETCH(QJsonValue, success);
    QFETCH(bool, expected);
    owner->setToken(u"tok"_s);
    QJsonObject reply;
    // For the "absent" row the key is left out, so the server sends an empty object and not
    // okReply's default body.
    if (!success.isUndefined())
        reply.insert(u"success"_s, success);
    fx->server.enqueue(okReply(reply));
    QCOMPARE(result(owner->putShoppingList({{u"items"_s, QJsonArray{}}})), std::optional<bool>(expected));
    fx->server.enqueue(okReply(reply));
    QCOMPARE(result(owner->deleteAnnualWorkPlan(3)), std::optional<bool>(expected));
    fx->server.enqueue(failure());
    // A refused request gives false, not an empty optional, and its text is kept as the error.
    QCOMPARE(result(owner->putShoppingList({})), std::optional<bool>(false));
    QVERIFY(owner->error().has_value());
}

void TestOwnerProviderOperations::managementReportKey_data()
{
    // Two keys are renamed on the way to the server: "sick_days" is sent as "sick" and
    // "performance" as "comparison". Other keys, such as "attendance", pass through unchanged.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
    QTest::newRow("sick_days") << u"sick_days"_s << u"sick"_s;
    QTest::newRow("sick") << u"sick"_s << u"sick"_s;
    QTest::newRow("performance") << u"performance"_s << u"comparison"_s;
    QTest::newRow("other") << u"attendance"_s << u"attendance"_s;
}

void TestOwnerProviderOperations::managementReportKey()
{
    QFETCH(QString, key);
    QFETCH(QString, sent);
    owner->setToken(u"tok"_s);
    // An old error is planted so that the last check can show that a successful report clears it.
    owner->_setError(u"old"_s);
    fx->server.enqueue(okReply());
    QVERIFY(result(owner->getManagementReport(u"2026-01-01"_s, key, u"2026-01-31"_s)));
    QCOMPARE(fx->server.last().apiPath(), u"/owner/reports/management/"_s + sent);
    QVERIFY(!owner->error().has_value());
}

// The id is read leniently: 17 and "17" both give 17, and 17.9 is cut to 17 where rounding would
// give 18. Text that is not a number, or a missing key, gives an empty optional even though the
// request itself succeeded.
void TestOwnerProviderOperations::contractDraftId_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("integer") << QJsonObject{{u"contract_id"_s, 17}} << std::optional<qint64>(17);
    QTest::newRow("text") << QJsonObject{{u"contract_id"_s, u"17"_s}} << std::optional<qint64>(17);
    QTest::newRow("fraction") << QJsonObject{{u"contract_id"_s, 17.9}} << std::optional<qint64>(17);
    QTest::newRow("word") << QJsonObject{{u"contract_id"_s, u"abc"_s}} << std::optional<qint64>();
    QTest::newRow("absent") << QJsonObject{{u"success"_s, true}} << std::optional<qint64>();
}

void TestOwnerProviderOperations::contractDraftId()
{
    QFETCH(QJsonObject, reply);
    QFETCH(std::optional<qint64>, expected);
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply(reply));
    QCOMPARE(result(owner->createContractDraftFromLibraryTemplate(3)), expected);
}

void TestOwnerProviderOperations::employeePhotoPatchesTheCachedRecord()
{
    const QString photo = fx->writeFile(u"face.jpg"_s, "jpeg");
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply({{u"employees"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}, QJsonObject{{u"id"_s, 2}}}}}));
    runTask(owner->loadEmployees());

    // The photo id arrives as text here and as a number further down; the upload accepts both.
    fx->server.enqueue(okReply({{u"photo_id"_s, u"77"_s}, {u"profile_photo_url"_s, u"https://x.example/p.jpg"_s}}));
    // Created after the employees were loaded, so only notifications from the uploads are counted.
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    QVERIFY(result(owner->uploadEmployeeProfilePhoto(2, photo)));
    QCOMPARE(spy.count(), 1);
    // Index 1 holds the employee with id 2. The expected address comes from applying withPhoto to
    // the same bare record.
    const Employee expected = Employee::fromJson(QJsonObject{{u"id"_s, 2}}).withPhoto(77, u"https://x.example/p.jpg"_s);
    QCOMPARE(owner->employees().at(1).profilePhotoUrl, expected.profilePhotoUrl);

    // A staff member who is not cached: still true, nothing notified.
    fx->server.enqueue(okReply({{u"photo_id"_s, 3}}));
    QVERIFY(result(owner->uploadEmployeeProfilePhoto(9, photo)));
    QCOMPARE(spy.count(), 1);
}

void TestOwnerProviderOperations::employeePhotoWithNumericAddressFails()
{
    const QString photo = fx->writeFile(u"face.jpg"_s, "jpeg");
    owner->setToken(u"tok"_s);
    // The address may be missing, as in the test above, but one of the wrong type fails the whole
    // upload despite status 200.
    fx->server.enqueue(okReply({{u"photo_id"_s, 3}, {u"profile_photo_url"_s, 5}}));
    QVERIFY(!result(owner->uploadEmployeeProfilePhoto(1, photo)));
    QVERIFY(owner->error().has_value());
}

// These operations answer with text: an empty optional is success and anything else is the message
// to show.
void TestOwnerProviderOperations::textResults()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply());
    QCOMPARE(result(owner->updateHolidayPaySettings({})), std::optional<QString>());
    // With no message in the reply, the generic Hebrew word for "error" is returned.
    fx->server.enqueue(okReply({{u"success"_s, false}}));
    QCOMPARE(result(owner->updateHolidayPaySettings({})), std::optional<QString>(u"שגיאה"_s));
    // There is no success key here, which already counts as a failure, so the reply's message
    // comes back.
    fx->server.enqueue(okReply({{u"message"_s, u"לא נשמר"_s}}));
    QCOMPARE(result(owner->updateEmployeeHolidayProfile(2, {})), std::optional<QString>(u"לא נשמר"_s));

    // A failed call answers its own text form and keeps nothing.
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    fx->server.enqueue(failure());
    const std::optional<QString> text = result(owner->updateHolidayPaySettings({}));
    QVERIFY(text.has_value());
    // Tested with contains because the returned text may hold more than the server's message.
    QVERIFY(text->contains(u"נכשל"_s));
    QVERIFY(!owner->error().has_value());
    QCOMPARE(spy.count(), 0);
}

void TestOwnerProviderOperations::gmailAuthUrl()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply({{u"auth_url"_s, u""_s}}));
    QCOMPARE(result(owner->getGmailAuthUrl()), std::optional<QString>());
    fx->server.enqueue(okReply({{u"auth_url"_s, u"https://accounts.example/auth"_s}}));
    QCOMPARE(result(owner->getGmailAuthUrl()), std::optional<QString>(u"https://accounts.example/auth"_s));
}

void TestOwnerProviderOperations::bulkRecords()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(okReply({{u"employees"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}));
    QCOMPARE(result(owner->fetchEmployeesRawForBulk()).size(), 1);
    // Asks for every employment status, so the bulk list is not limited to active staff.
    QCOMPARE(fx->server.last().queryValue(u"employment_status"_s), u"all"_s);

    // One entry is a number and not an object. That voids the whole list: the result is empty, not
    // the one good record, and an error is stored.
    fx->server.enqueue(okReply({{u"children"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}, 7}}}));
    QVERIFY(result(owner->fetchChildrenRawForBulk()).isEmpty());
    QCOMPARE(fx->server.last().queryValue(u"status"_s), u"all"_s);
    QVERIFY(owner->error().has_value());
}

void TestOwnerProviderOperations::updateSettingsReloadsSilently()
{
    owner->setToken(u"tok"_s);
    // The saved value marks this reply, so the later check can tell that the caller gets the
    // answer to the update and not that of the settings reload.
    fx->server.enqueue(okReply({{u"success"_s, true}, {u"saved"_s, 1}}));
    fx->server.enqueue(okReply({{u"id"_s, 1}, {u"name"_s, u"גן"_s}}));
    QList<bool> busy;
    connect(owner.get(), &OwnerProvider::changed, this, [&] { busy.append(owner->isLoading()); });
    // The second argument makes the call silent: notifications may still arrive, but none of them
    // while the provider is busy.
    const auto reply = result(owner->updateSettings({{u"name"_s, u"גן"_s}}, true));
    QCOMPARE(reply->value(u"saved").toInt(), 1);
    QCOMPARE(fx->server.at(1).apiPath(), u"/owner/settings"_s);
    QVERIFY(owner->settingsRaw().has_value());
    QVERIFY(!busy.contains(true));

    // The save succeeds and its reload fails. The caller still gets a result, since the settings
    // were accepted, while the reload's failure stays behind as the error.
    fx->server.enqueue(okReply());
    fx->server.enqueue(failure());
    // The lambda is still connected to the same list, so the silent run's samples are dropped
    // before the normal run is checked.
    busy.clear();
    QVERIFY(result(owner->updateSettings(QJsonObject{})));
    // Without the silent argument the first notification already reports busy.
    QCOMPARE(busy.constFirst(), true);
    QVERIFY(!owner->isLoading());
    QVERIFY(owner->error().has_value()); // the failed reload's text
}

NUVELA_TEST_GUILESS_MAIN(TestOwnerProviderOperations)
#include "tst_owner_provider_operations.moc"

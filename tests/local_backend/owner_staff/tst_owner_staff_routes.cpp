// The owner's staff records over HTTP as the staff member form uses them:
// who may call them, a new staff member with every field of the form kept,
// an update that keeps what it does not send, the profile photo, the
// street suggestions, the next employee number, the travel distance, the
// holiday profile and the daycare's GPS centre.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::samplePng;

namespace {

// One part named photo, closed by the same fixed XyZ boundary. The data goes in as given, with
// image/png claimed for it even when the bytes are no picture, and the file name carries a path
// that theProfilePhoto looks for in the stored URL.
QByteArray photoForm(const QByteArray &data)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"../staff.png\"\r\n"
           "Content-Type: image/png\r\n\r\n"
        + data + "\r\n--XyZ--\r\n";
}

// The form's body of a new staff member, as it sends it.
QJsonObject formBody()
{
    // Some fields do not come back under the name they are sent with: status returns as
    // employment_status, and the street and house number are joined into address. The one shift,
    // 07:00-16:00, agrees with the 9 weekly hours. The id, daycare, photo URL and access code at
    // the end hold values that would be noticed if the backend took them over.
    return QJsonObject{{u"first_name"_s, u"נטע"_s},
                       {u"last_name"_s, u"שחר"_s},
                       {u"status"_s, u"active"_s},
                       {u"role"_s, u"assistant"_s},
                       {u"is_manager"_s, 0},
                       {u"phone"_s, u"0541234567"_s},
                       {u"address_street"_s, u"דיזנגוף"_s},
                       {u"address_house_number"_s, u"12"_s},
                       {u"city"_s, u"תל אביב"_s},
                       {u"class_id"_s, 2},
                       {u"employment_type"_s, u"full"_s},
                       {u"sector_type"_s, u"private"_s},
                       {u"work_hours_sunday"_s, u"07:00-16:00"_s},
                       {u"work_hours_monday"_s, u""_s},
                       {u"work_days"_s, QJsonArray{u"sunday"_s}},
                       {u"work_days_per_week"_s, 1},
                       {u"weekly_hours"_s, 9},
                       {u"position_percent"_s, 21},
                       {u"pension_employer_rate"_s, 6.33},
                       {u"bank_account"_s, u"123456"_s},
                       {u"allergies_json"_s, QJsonArray{u"milk"_s}},
                       {u"can_open"_s, 1},
                       {u"send_sms_app_employee"_s, 0},
                       {u"external_employee_number"_s, u"1010"_s},
                       {u"travel_calc_mode"_s, u"none"_s},
                       // Never taken from a body.
                       {u"id"_s, 1},
                       {u"daycare_id"_s, 2},
                       {u"profile_photo_url"_s, u"https://elsewhere/x.png"_s},
                       {u"access_code"_s, u"9999"_s}};
}

} // namespace

// The slots share one backend and run in the order declared, so what they write to staff members 3
// and 8 stays for later ones. Checks on default values, such as those of member 8's holiday
// profile, have to come before the writes in that slot.
class TestOwnerStaffRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject employee(qint64 id)
    {
        // Reads the member as the owner sees it. The status is dropped, so a refused request gives
        // an empty object, and comparing two such objects field by field would prove nothing.
        return backend.send("GET", u"/owner/employees/%1"_s.arg(id), {}, owner())
            .json()
            .value(u"employee"_s)
            .toObject();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The rows list requests that need the owner's role. Those with /3 in the path name a staff
    // member of the first daycare and get a further check with the other daycare's owner.
    void onlyTheOwnerOfTheStaffMembersDaycare_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("get") << "GET"_ba << u"/owner/employees/3"_s << QJsonValue();
        QTest::newRow("update") << "PUT"_ba << u"/owner/employees/3"_s << QJsonValue(QJsonObject{{u"notes"_s, u"x"_s}});
        // Both names are given, since a body without a last name is refused with 400 in its own
        // right; here the caller has to be the reason.
        QTest::newRow("create") << "POST"_ba << u"/owner/employees"_s
                                << QJsonValue(QJsonObject{{u"first_name"_s, u"א"_s}, {u"last_name"_s, u"ב"_s}});
        QTest::newRow("streets") << "GET"_ba << u"/owner/search-streets?q=%D7%93%D7%99&city=x"_s << QJsonValue();
        QTest::newRow("number") << "GET"_ba << u"/owner/suggest-emp-number"_s << QJsonValue();
        QTest::newRow("distance") << "POST"_ba << u"/owner/compute-travel-distance"_s
                                  << QJsonValue(QJsonObject{{u"city"_s, u"תל אביב"_s}});
        QTest::newRow("holiday profile") << "GET"_ba << u"/owner/employees/3/holiday-profile"_s << QJsonValue();
        QTest::newRow("holiday profile update") << "PUT"_ba << u"/owner/employees/3/holiday-profile"_s
                                                << QJsonValue(QJsonObject{{u"religion"_s, u"druze"_s}});
    }
    void onlyTheOwnerOfTheStaffMembersDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        // A null bearer stands for a caller who is not signed in, answered with 401 where a
        // signed-in staff member gets 403.
        QCOMPARE(backend.send(method, path, body, QString()).status, 401);
        // The other rows name no staff member, so the northern owner may call them for their own
        // daycare and no 404 is due. A new row on another member's id would miss this check unless
        // the condition is widened.
        if (path.contains(u"/3"_s))
            QCOMPARE(backend.send(method, path, body, northOwner()).status, 404);
        // The photo takes a form and not JSON, so it does not fit the table's body column. These
        // two checks therefore run again with each row.
        QCOMPARE(upload(u"/owner/employees/3/photo"_s, photoForm(samplePng()), staff()).status, 403);
        QCOMPARE(upload(u"/owner/employees/3/photo"_s, photoForm(samplePng()), northOwner()).status, 404);
    }

    void aNewStaffMemberKeepsTheFormsFields()
    {
        const BackendReply created = backend.send("POST", u"/owner/employees"_s, formBody(), owner());
        QCOMPARE(created.status, 201);
        QCOMPARE(created.json().value(u"success"_s), QJsonValue(true));
        const qint64 id = created.json().value(u"employee_id"_s).toInteger();
        // The body asked for id 1, so a number above 8 shows that the backend handed out its own.
        QVERIFY(id > 8);
        const QJsonObject doc = employee(id);
        QCOMPARE(doc.value(u"id"_s).toInteger(), id);
        // The body asked for daycare 2; the new member lands in the daycare of the owner who made
        // the call.
        QCOMPARE(doc.value(u"daycare_id"_s).toInteger(), 1);
        QCOMPARE(doc.value(u"employment_status"_s).toString(), u"active"_s);
        QCOMPARE(doc.value(u"address"_s).toString(), u"דיזנגוף 12"_s);
        // toString() gives an empty string for null and for a missing key as well, so any of these
        // passes; what matters is that the URL from the body was not kept.
        QCOMPARE(doc.value(u"profile_photo_url"_s).toString(), QString());
        QVERIFY(!doc.contains(u"access_code"_s));
        // This field was sent too, yet it is not part of the member's record.
        QVERIFY(!doc.contains(u"send_sms_app_employee"_s));
        const QJsonObject body = formBody();
        // Compares type and value together. The empty work_hours_monday must come back as an empty
        // string, because a dropped key would read as undefined and differ. Fields left out of
        // this list, such as phone or can_open, are not checked here, so a new form field has to
        // be added to be covered.
        for (const QString &key :
             {u"role"_s, u"class_id"_s, u"work_hours_sunday"_s, u"work_hours_monday"_s, u"work_days"_s,
              u"weekly_hours"_s, u"position_percent"_s, u"pension_employer_rate"_s, u"bank_account"_s,
              u"allergies_json"_s, u"external_employee_number"_s, u"travel_calc_mode"_s})
            QVERIFY2(doc.value(key) == body.value(key), qPrintable(key));

        // Listed for the owner, not for the other daycare's owner.
        const auto listed = [this](const QString &bearer, qint64 wanted) {
            const QJsonArray staff =
                backend.send("GET", u"/owner/employees"_s, {}, bearer).json().value(u"employees"_s).toArray();
            // The element e is a QJsonValue, and e["id"] on it gives undefined when the key is
            // missing; toInteger() then yields 0, which matches no real id here.
            return std::any_of(staff.begin(), staff.end(),
                               [wanted](const QJsonValue &e) { return e[u"id"_s].toInteger() == wanted; });
        };
        QVERIFY(listed(owner(), id));
        QVERIFY(!listed(northOwner(), id));

        // The next number follows the new one.
        QCOMPARE(backend.send("GET", u"/owner/suggest-emp-number"_s, {}, owner()).json().value(u"next_number"_s),
                 QJsonValue(u"1011"_s));
        // Numbers are suggested per daycare: 1010 from the new member moves the first daycare on
        // to 1011, while the northern one still gets 1001.
        QCOMPARE(backend.send("GET", u"/owner/suggest-emp-number"_s, {}, northOwner()).json().value(u"next_number"_s),
                 QJsonValue(u"1001"_s));
    }

    void anUpdateChangesOnlyWhatItSends()
    {
        // Taken before the write, so the fields that are not sent can be compared with their own
        // earlier values and not with fixed seed texts.
        const QJsonObject before = employee(3);
        BackendReply put = backend.send(
            "PUT", u"/owner/employees/3"_s,
            QJsonObject{{u"status"_s, u"left"_s}, {u"daycare_id"_s, 2}, {u"work_hours_friday"_s, u"08:00-12:00"_s}},
            owner());
        QCOMPARE(put.status, 200);
        const QJsonObject after = employee(3);
        QCOMPARE(after.value(u"employment_status"_s).toString(), u"left"_s);
        // Not sent in the body: is_active follows the status, and "left" turns it to 0.
        QCOMPARE(after.value(u"is_active"_s), QJsonValue(0));
        // The foreign daycare_id is ignored and not refused: the reply was 200 and the member
        // stayed in daycare 1.
        QCOMPARE(after.value(u"daycare_id"_s).toInteger(), 1);
        QCOMPARE(after.value(u"work_hours_friday"_s).toString(), u"08:00-12:00"_s);
        QCOMPARE(after.value(u"first_name"_s), before.value(u"first_name"_s));
        QCOMPARE(after.value(u"phone"_s), before.value(u"phone"_s));

        // A name of a single space counts as empty. Leaving first_name out, as the update above
        // did, is fine; sending it blank is not.
        put = backend.send("PUT", u"/owner/employees/3"_s, QJsonObject{{u"first_name"_s, u" "_s}}, owner());
        QCOMPARE(put.status, 400);
        // There is no class 99 for this owner, so the reference is refused and not stored.
        put = backend.send("PUT", u"/owner/employees/3"_s, QJsonObject{{u"class_id"_s, 99}}, owner());
        QCOMPARE(put.status, 400);
        // Puts member 3 back to active for the slots that follow. The Friday hours written above
        // are not restored.
        put = backend.send("PUT", u"/owner/employees/3"_s, QJsonObject{{u"status"_s, u"active"_s}}, owner());
        QCOMPARE(put.status, 200);
        // Creating is stricter than updating: here the missing last name alone is enough for a
        // 400.
        QCOMPARE(backend.send("POST", u"/owner/employees"_s, QJsonObject{{u"first_name"_s, u"א"_s}}, owner()).status,
                 400);
    }

    void theProfilePhoto()
    {
        BackendReply reply = upload(u"/owner/employees/3/photo"_s, photoForm(QByteArray("not a picture")), owner());
        QCOMPARE(reply.status, 400);
        // The error code is compared along with the status, so a 400 for some other reason, such
        // as a missing part, does not pass.
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_image"_s);
        reply = upload(u"/owner/employees/3/photo"_s, photoForm(samplePng()), owner());
        QCOMPARE(reply.status, 200);
        const QString url = reply.json().value(u"profile_photo_url"_s).toString();
        QVERIFY(!url.isEmpty());
        // The form sent "../staff.png", so neither its path nor its name may end up in the URL.
        QVERIFY(!url.contains(u"staff.png"_s));
        // Read again through the member's record, which shows that the URL was stored and not
        // merely returned.
        QCOMPARE(employee(3).value(u"profile_photo_url"_s).toString(), url);
    }

    void streetsOfTheCity()
    {
        const auto streets = [this](const QString &q, const QString &city) {
            // Both values go into one arg() call on purpose. Percent-encoded text is full of
            // sequences like %20, which a second, chained arg() could take for place markers. The
            // encoded bytes are plain ASCII, so fromLatin1 loses nothing.
            const QString path = u"/owner/search-streets?q=%1&city=%2"_s.arg(
                QString::fromLatin1(QUrl::toPercentEncoding(q)), QString::fromLatin1(QUrl::toPercentEncoding(city)));
            return backend.send("GET", path, {}, owner()).json().value(u"streets"_s).toArray();
        };
        const QJsonArray found = streets(u"די"_s, u"תל אביב"_s);
        // Checked before first() is called, as the array must not be empty there.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().toString(), u"דיזנגוף"_s);
        // This one letter begins the street just found, yet it gives no suggestions, so a search
        // needs more than a single letter.
        QVERIFY(streets(u"ד"_s, u"תל אביב"_s).isEmpty());
        // The same street name is searched in two cities: the first has no match and the next has
        // one, so the city really narrows the search.
        QVERIFY(streets(u"הרצל"_s, u"אילת"_s).isEmpty());
        QCOMPARE(streets(u"הרצל"_s, u"חיפה"_s).size(), 1);
    }

    void theTravelDistance()
    {
        const auto distance = [this](const QJsonObject &body) {
            return backend.send("POST", u"/owner/compute-travel-distance"_s, body, owner());
        };
        // The street and house number are enough even though address is sent empty, so the blank
        // text must not override them.
        BackendReply reply = distance({{u"address_street"_s, u"דיזנגוף"_s},
                                       {u"address_house_number"_s, u"12"_s},
                                       {u"city"_s, u"תל אביב"_s},
                                       {u"address"_s, u""_s},
                                       {u"employee_id"_s, 3}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        QCOMPARE(reply.json().value(u"distance_meters"_s).toInteger(), 1250);
        // QCOMPARE compares doubles with a small tolerance, so 22.6 need not match bit for bit.
        QCOMPARE(reply.json().value(u"recommended_daily"_s).toDouble(), 22.6);
        QVERIFY(!reply.json().value(u"eligible_reason"_s).toString().isEmpty());
        // The free-text address when no street is given.
        reply = distance({{u"address"_s, u"הרצל 12"_s}, {u"city"_s, u"חיפה"_s}});
        // The house number sits inside the free text here, and the address is still placed.
        QCOMPARE(reply.json().value(u"distance_meters"_s).toInteger(), 3100);
        // An address it cannot place.
        for (const QJsonObject &unplaced : {QJsonObject{{u"address_street"_s, u"הרצל"_s}, {u"city"_s, u"אילת"_s}},
                                            QJsonObject{{u"city"_s, u"תל אביב"_s}}, QJsonObject{}}) {
            // A street not known in that city, a city alone and an empty body are ordinary
            // outcomes: the status stays 200 and success is false, so a caller has to read success
            // and not rely on the status.
            reply = distance(unplaced);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.json().value(u"success"_s), QJsonValue(false));
        }
        // Another daycare's staff member is not one of the caller's.
        reply = distance({{u"address_street"_s, u"דיזנגוף"_s}, {u"city"_s, u"תל אביב"_s}, {u"employee_id"_s, 5}});
        // The street and city can be placed, so the 404 comes from employee_id 5 alone.
        QCOMPARE(reply.status, 404);
    }

    void theHolidayProfile()
    {
        // Member 8 is read before anything is written to it, which shows the values given by
        // default: jewish, no denomination and israeli.
        const QString path = u"/owner/employees/8/holiday-profile"_s;
        QJsonObject profile = backend.send("GET", path, {}, owner()).json();
        QCOMPARE(profile.value(u"religion"_s).toString(), u"jewish"_s);
        QCOMPARE(profile.value(u"christian_denomination"_s).toString(), QString());
        QCOMPARE(profile.value(u"holiday_choice"_s).toString(), u"israeli"_s);
        // The seed's profile.
        profile = backend.send("GET", u"/owner/employees/3/holiday-profile"_s, {}, owner()).json();
        QCOMPARE(profile.value(u"religion"_s).toString(), u"muslim"_s);
        QCOMPARE(profile.value(u"holiday_choice"_s).toString(), u"own_religion"_s);

        // A partial update changes only what it sends.
        BackendReply put = backend.send("PUT", path, QJsonObject{{u"religion"_s, u"christian"_s}}, owner());
        // The two updates send one field each. After the second, religion must still be christian
        // from the first, and holiday_choice must still be the israeli seen at the start.
        QCOMPARE(put.status, 200);
        QCOMPARE(put.json().value(u"success"_s), QJsonValue(true));
        put = backend.send("PUT", path, QJsonObject{{u"christian_denomination"_s, u"orthodox"_s}}, owner());
        QCOMPARE(put.status, 200);
        profile = backend.send("GET", path, {}, owner()).json();
        QCOMPARE(profile.value(u"religion"_s).toString(), u"christian"_s);
        QCOMPARE(profile.value(u"christian_denomination"_s).toString(), u"orthodox"_s);
        QCOMPARE(profile.value(u"holiday_choice"_s).toString(), u"israeli"_s);
        // A number where text is expected is refused and not converted to "3".
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"religion"_s, 3}}, owner()).status, 400);

        // Another daycare's staff member is not found; a staff member may not call it.
        QCOMPARE(backend.send("GET", u"/owner/employees/5/holiday-profile"_s, {}, owner()).status, 404);
        QCOMPARE(
            backend
                .send("PUT", u"/owner/employees/5/holiday-profile"_s, QJsonObject{{u"religion"_s, u"druze"_s}}, owner())
                .status,
            404);
        // Member 8 is in the caller's own daycare, so the 403 is about the role and not about
        // whose member it is.
        QCOMPARE(backend.send("GET", path, {}, staff()).status, 403);
    }

    void theDaycaresGpsCentre()
    {
        const QJsonObject settings = backend.send("GET", u"/owner/settings"_s, {}, owner()).json();
        QCOMPARE(settings.value(u"gps_center_lat"_s).toDouble(), 32.0853);
        QCOMPARE(settings.value(u"gps_center_lng"_s).toDouble(), 34.7818);
        QCOMPARE(settings.value(u"gps_radius"_s).toInteger(), 250);
        const QJsonObject north = backend.send("GET", u"/owner/settings"_s, {}, northOwner()).json();
        // A daycare without a GPS centre leaves the key out altogether; a null value would fail
        // this check.
        QVERIFY(!north.contains(u"gps_center_lat"_s));
    }
};

// As the class is declared in this .cpp file, the moc include has to follow it.
NUVELA_TEST_GUILESS_MAIN(TestOwnerStaffRoutes)
#include "tst_owner_staff_routes.moc"

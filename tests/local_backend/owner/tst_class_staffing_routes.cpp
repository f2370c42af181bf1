// A class's staff and children and the class generator over HTTP: the
// class's staff with their percentages, what an assignment refuses, the
// totals it changes, the children moved between classes, the registration
// pipeline's figures, and the generator's proposals and the classes it
// creates.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

namespace {

// Builds one row of an assign-staff request. The percentage and the hours are QJsonValues so a
// test can also send text or a bad hour. Hours that are left off are sent as null, because a
// default-built QJsonValue is Null and not Undefined; only an explicit Undefined leaves the key
// out.
QJsonObject assignment(qint64 employee, const QJsonValue &percent, const QJsonValue &start = {},
                       const QJsonValue &end = {})
{
    QJsonObject out{{u"employee_id"_s, employee}, {u"position_percent"_s, percent}};
    if (!start.isUndefined())
        out.insert(u"start_time"_s, start);
    if (!end.isUndefined())
        out.insert(u"end_time"_s, end);
    return out;
}

} // namespace

// Most tests change class 6 of the owner's daycare through get() and post() and then look for the
// effect in the lists of classes, employees and children. Nothing is reset in between, so the
// order of the slots matters. The staff tests leave class 6 without staff again, while the
// children test leaves two children in it, and the generator test counts on that.
class TestClassStaffingRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject get(const QString &path) { return backend.send("GET", path, {}, owner()).json(); }
    // Gives the status alone; tests that need the reply's content call backend.send() themselves.
    int post(const QString &path, const QJsonObject &body) { return backend.send("POST", path, body, owner()).status; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void onlyTheOwnerOfTheDaycare_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        // The bodies are well formed, so the refusals are about the caller. Had this one been let
        // through, it would have emptied class 1, whose three staff members the next test counts.
        QTest::newRow("staff") << u"/owner/classes/1/assign-staff"_s << QJsonObject{{u"assignments"_s, QJsonArray()}};
        QTest::newRow("children") << u"/owner/classes/1/assign-children"_s
                                  << QJsonObject{{u"child_ids"_s, QJsonArray()}};
        QTest::newRow("analyze") << u"/owner/classes/generator/analyze"_s << QJsonObject{{u"room_size"_s, 45}};
        QTest::newRow("generate") << u"/owner/classes/generator/generate"_s
                                  << QJsonObject{{u"recommendations"_s, QJsonArray{QJsonObject()}}};
    }
    void onlyTheOwnerOfTheDaycare()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QCOMPARE(backend.send("POST", path, body, staff()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/classes/1"_s, {}, staff()).status, 403);
        // Only a path with a class id can point at another daycare's class. The generator's paths
        // name no class, so there is nothing in them for the other owner to be refused.
        if (path.contains(u"/1/"))
            QCOMPARE(backend.send("POST", path, body, northOwner()).status, 404);
    }

    void theClassNamesItsStaffWithTheirShares()
    {
        const QJsonObject reply = get(u"/owner/classes/1"_s);
        const QJsonArray staff = reply.value(u"class"_s)[u"staff"].toArray();
        // The staff stand in the reply twice, inside "class" and beside it, and the two have to
        // agree.
        QCOMPARE(reply.value(u"staff"_s).toArray(), staff);
        QCOMPARE(staff.size(), 3);
        const QJsonObject dana = byId(staff, 2);
        QCOMPARE(dana.value(u"employee_id"_s).toInteger(), 2);
        QCOMPARE(dana.value(u"position_percent"_s).toInt(), 50);
        // The share is for this class, the total for all her classes: 50 here and 30 in the other
        // of her two make 80.
        QCOMPARE(dana.value(u"total_assigned_percent"_s).toInt(), 80);
        QCOMPARE(dana.value(u"start_time"_s).toString(), u"07:30:00"_s);
        QCOMPARE(byId(staff, 1).value(u"total_assigned_percent"_s).toInt(), 100);

        const QJsonArray employees = get(u"/owner/employees"_s).value(u"employees"_s).toArray();
        // The employees list gives the same total as the class does, so both have to be worked out
        // from the same assignments.
        QCOMPARE(byId(employees, 2).value(u"total_assigned_percent"_s).toInt(), 80);
        QCOMPARE(byId(employees, 2).value(u"assigned_classes"_s).toArray().size(), 2);
        QCOMPARE(byId(employees, 3).value(u"total_assigned_percent"_s).toInt(), 60);
        QCOMPARE(byId(employees, 4).value(u"total_assigned_percent"_s).toInt(), 0);
    }

    void anAssignmentIsCheckedWhole_data()
    {
        QTest::addColumn<QJsonArray>("assignments");
        QTest::addColumn<int>("status");
        QTest::newRow("101") << QJsonArray{assignment(3, 101)} << 400;
        QTest::newRow("0") << QJsonArray{assignment(3, 0)} << 400;
        QTest::newRow("text") << QJsonArray{assignment(3, u"abc"_s)} << 400;
        // The end is sent as null here; hours come as a pair or not at all.
        QTest::newRow("a start alone") << QJsonArray{assignment(3, 50, u"08:00"_s)} << 400;
        // An end equal to the start is refused too, so a shift cannot have zero length.
        QTest::newRow("end not after start") << QJsonArray{assignment(3, 50, u"08:00"_s, u"08:00"_s)} << 400;
        // The end is later than the start, so it is the hours themselves that are refused: 24:00
        // is already out of range.
        QTest::newRow("a bad hour") << QJsonArray{assignment(3, 50, u"24:00"_s, u"25:00"_s)} << 400;
        // The good row comes first on purpose. If rows were saved one by one, employee 4 would
        // already be in the class when the second row fails.
        QTest::newRow("a good row then a bad one") << QJsonArray{assignment(4, 20), assignment(3, 101)} << 400;
        // A staff member of another daycare in the body gives 400, while another daycare's class
        // in the path gives 404.
        QTest::newRow("another daycare's staff member") << QJsonArray{assignment(5, 20)} << 400;
    }
    void anAssignmentIsCheckedWhole()
    {
        QFETCH(QJsonArray, assignments);
        QFETCH(int, status);
        QCOMPARE(post(u"/owner/classes/6/assign-staff"_s, {{u"assignments"_s, assignments}}), status);
        // Class 6 has no staff in the seed, so any row saved from a refused request would show
        // here.
        QCOMPARE(get(u"/owner/classes/6"_s).value(u"staff"_s).toArray().size(), 0);
    }

    void anAssignmentReplacesTheStaffAndTheTotals()
    {
        // Two lenient forms that are accepted: an hour without its leading zero and a percentage
        // as numeric text. The text "abc" is refused above.
        QCOMPARE(
            post(u"/owner/classes/6/assign-staff"_s,
                 {{u"assignments"_s, QJsonArray{assignment(3, 50, u"8:15"_s, u"13:00"_s), assignment(2, u"20"_s)}}}),
            200);
        const QJsonArray staff = get(u"/owner/classes/6"_s).value(u"staff"_s).toArray();
        QCOMPARE(staff.size(), 2);
        // The staff come back in the order they were sent, 3 before 2, not by id.
        QCOMPARE(staff.at(0)[u"id"].toInteger(), 3);
        // The hour "8:15" has been filled up to two digits.
        QCOMPARE(staff.at(0)[u"start_time"].toString(), u"08:15"_s);
        QCOMPARE(staff.at(1)[u"end_time"], QJsonValue(QJsonValue::Null));
        const QJsonArray employees = get(u"/owner/employees"_s).value(u"employees"_s).toArray();
        // 60 from the seed plus 50 here. A single share may not pass 100, but the sum over several
        // classes may.
        QCOMPARE(byId(employees, 3).value(u"total_assigned_percent"_s).toInt(), 110);
        // 80 from the seed plus the 20 that was sent as text.
        QCOMPARE(byId(employees, 2).value(u"total_assigned_percent"_s).toInt(), 100);
        QCOMPARE(byId(get(u"/owner/classes"_s).value(u"classes"_s).toArray(), 6).value(u"staff_count"_s).toInt(), 2);

        // An empty list takes everyone out.
        QCOMPARE(post(u"/owner/classes/6/assign-staff"_s, {{u"assignments"_s, QJsonArray()}}), 200);
        QCOMPARE(get(u"/owner/classes/6"_s).value(u"staff"_s).toArray().size(), 0);
        // Back to the seed's figure: the total is gone down by the 50 of the removed assignment.
        QCOMPARE(byId(get(u"/owner/employees"_s).value(u"employees"_s).toArray(), 3)
                     .value(u"total_assigned_percent"_s)
                     .toInt(),
                 60);
    }

    void childrenMoveBetweenClasses()
    {
        // עומרי belongs to daycare 2: the whole request is refused.
        QCOMPARE(post(u"/owner/classes/6/assign-children"_s, {{u"child_ids"_s, QJsonArray{6001, 14}}}), 400);
        // The same child 6001 as in the refused request, now with child 4, who comes from class 2.
        QCOMPARE(post(u"/owner/classes/6/assign-children"_s, {{u"child_ids"_s, QJsonArray{6001, 4}}}), 200);
        const QJsonArray children = get(u"/owner/children"_s).value(u"children"_s).toArray();
        QCOMPARE(byId(children, 6001).value(u"class_id"_s).toInteger(), 6);
        QCOMPARE(byId(children, 4).value(u"class_id"_s).toInteger(), 6);
        const QJsonArray classes = get(u"/owner/classes"_s).value(u"classes"_s).toArray();
        QCOMPARE(byId(classes, 6).value(u"children_count"_s).toInt(), 2);
        // A child has one class, so being put into class 6 takes child 4 out of the old one.
        QVERIFY(!byId(classes, 2).value(u"child_ids"_s).toArray().contains(4));

        QCOMPARE(post(u"/owner/classes/6/assign-children"_s, {{u"child_ids"_s, QJsonArray()}}), 200);
        QCOMPARE(byId(get(u"/owner/classes"_s).value(u"classes"_s).toArray(), 6).value(u"children_count"_s).toInt(), 0);
        // Without a class the id is no number at all, neither 0 nor the old class.
        QVERIFY(!byId(get(u"/owner/children"_s).value(u"children"_s).toArray(), 4).value(u"class_id"_s).isDouble());
        // Puts both children back into class 6 and leaves them there; the generator test below
        // counts the children without a class and relies on it.
        QCOMPARE(post(u"/owner/classes/6/assign-children"_s, {{u"child_ids"_s, QJsonArray{4, 6001}}}), 200);
        // A missing list is an error, whereas the empty list above is a valid way to take everyone
        // out.
        QCOMPARE(post(u"/owner/classes/6/assign-children"_s, {}), 400);
    }

    void theRegisteredChildrenCarryTheirFigures()
    {
        const QJsonArray pipeline = get(u"/owner/registered-children"_s).value(u"children"_s).toArray();
        QCOMPARE(pipeline.size(), 6);
        const QJsonObject fits = byId(pipeline, 6011);
        QCOMPARE(fits.value(u"full_name"_s).toString(), u"יובל מור"_s);
        QCOMPARE(fits.value(u"class_min_age_months"_s).toInt(), 24);
        // Compared with a QJsonValue and not through toBool(), here and in the checks for false
        // below: toBool() would turn a missing key into false and let it pass.
        QCOMPARE(fits.value(u"age_matches_class"_s), QJsonValue(true));
        QVERIFY(fits.value(u"age_months_now"_s).toInt() >= 28);
        QCOMPARE(fits.value(u"registration_checklist"_s)[u"חוזה חתום"], QJsonValue(false));
        QCOMPARE(byId(pipeline, 6012).value(u"age_matches_class"_s), QJsonValue(false));
        const QJsonObject gone = byId(pipeline, 6013);
        QCOMPARE(gone.value(u"class_name"_s).toString(), u"כיתת הסחלבים"_s);
        // This child still has a class name but no verdict on the age; the key is absent, which is
        // not the same as false.
        QVERIFY(!gone.contains(u"age_matches_class"_s));
        // An exact age in months, so the seed has to set this birth date relative to today.
        QCOMPARE(byId(pipeline, 6016).value(u"age_months_now"_s).toInt(), 11);
        QCOMPARE(byId(pipeline, 6016).value(u"documents_count"_s).toInt(), 0);
        QCOMPARE(get(u"/owner/classes"_s).value(u"registered_unassigned_count"_s).toInt(), 1);
    }

    void theGeneratorProposesAndCreatesClasses()
    {
        QCOMPARE(post(u"/owner/classes/generator/analyze"_s, {{u"room_size"_s, 0}}), 400);
        // The room size is good here, so it is the unknown daycare type that is refused.
        QCOMPARE(post(u"/owner/classes/generator/analyze"_s, {{u"room_size"_s, 45}, {u"daycare_type"_s, u"x"_s}}), 400);
        const QJsonObject analysis = backend
                                         .send("POST", u"/owner/classes/generator/analyze"_s,
                                               QJsonObject{{u"daycare_type"_s, u"standard"_s},
                                                           {u"allow_mixed"_s, false},
                                                           {u"room_size"_s, 45},
                                                           {u"calc_method"_s, u"weighted"_s}},
                                               owner())
                                         .json();
        // הדר (now in השקדים) has a class; עידו and רוני are toddlers, נדב and אביגיל older.
        QCOMPARE(analysis.value(u"unassigned_children"_s).toInt(), 4);
        // The three figures have to add up: the total less the assigned children gives the same 4.
        QCOMPARE(analysis.value(u"total_children"_s).toInt() - analysis.value(u"assigned_children"_s).toInt(), 4);
        const QJsonArray recommendations = analysis.value(u"recommendations"_s).toArray();
        // Without mixed groups the four children fall into two age groups of two, one
        // recommendation for each, the younger group first.
        QCOMPARE(recommendations.size(), 2);
        QCOMPARE(recommendations.at(0)[u"age_group"].toString(), u"15_24"_s);
        QCOMPARE(recommendations.at(0)[u"children_count"].toInt(), 2);

        // Also shows that the room size may be a fraction and that the daycare type and the
        // calculation method can be left out.
        const QJsonObject mixed = backend
                                      .send("POST", u"/owner/classes/generator/analyze"_s,
                                            QJsonObject{{u"allow_mixed"_s, true}, {u"room_size"_s, 45.5}}, owner())
                                      .json();
        // The same children now make a single mixed group instead of two.
        QCOMPARE(mixed.value(u"recommendations"_s).toArray().size(), 1);
        QCOMPARE(mixed.value(u"recommendations"_s)[0][u"age_group"].toString(), u"mixed"_s);

        // The second recommendation, the older children's, is sent back just as analyze returned
        // it. The type differs from the "standard" of the analysis, to show which of the two the
        // new class takes.
        const auto created = backend.send(
            "POST", u"/owner/classes/generator/generate"_s,
            QJsonObject{{u"daycare_type"_s, u"extended"_s}, {u"recommendations"_s, QJsonArray{recommendations.at(1)}}},
            owner());
        QCOMPARE(created.status, 200);
        const QJsonObject cls = created.json().value(u"classes"_s)[0].toObject();
        QCOMPARE(cls.value(u"regulation_type"_s).toString(), u"extended"_s);
        QCOMPARE(cls.value(u"age_group_type"_s).toString(), u"24_plus"_s);
        // Looked up in the list by the new id, so the class is shown to be stored and not only
        // echoed in the reply.
        const QJsonObject listed =
            byId(get(u"/owner/classes"_s).value(u"classes"_s).toArray(), cls.value(u"id"_s).toInteger());
        // Creating the class also puts the group's two children into it.
        QCOMPARE(listed.value(u"children_count"_s).toInt(), 2);
        // A new analysis sees the change: of the 4 children without a class 2 now have one, and 2
        // are left.
        QCOMPARE(backend.send("POST", u"/owner/classes/generator/analyze"_s, QJsonObject{{u"room_size"_s, 45}}, owner())
                     .json()
                     .value(u"unassigned_children"_s)
                     .toInt(),
                 2);
        // Unlike the assignments, where an empty list clears the class, generating from no
        // recommendations is an error.
        QCOMPARE(post(u"/owner/classes/generator/generate"_s, {{u"recommendations"_s, QJsonArray()}}), 400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestClassStaffingRoutes)
#include "tst_class_staffing_routes.moc"

// The staff permissions of the settings document: the seventeen switches
// with nothing stored, read from a stored text (only JSON flags count) or
// kept when the text does not read, and written back whole.

#include "services/settings/settings_permissions.h"

#include "support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Each slot starts from a default object and reads or changes it through the public calls.
// Comparing whole objects covers all the switches at once, also those that a slot does not name.
class TstSettingsPermissions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingStored()
    {
        SettingsPermissions permissions;
        QCOMPARE(SettingsPermissions::staffActions().size(), 9);
        QCOMPARE(SettingsPermissions::parentTabs().size(), 8);
        // The staff defaults are mixed: attendance is on, editing a child and viewing payroll are
        // off.
        QVERIFY(permissions.staffMay(u"attendance"_s));
        QVERIFY(!permissions.staffMay(u"edit_child"_s));
        QVERIFY(!permissions.staffMay(u"view_payroll"_s));
        QVERIFY(permissions.parentSees(u"calendar"_s));
        // Blank text counts as nothing stored: the call succeeds and the defaults stay.
        QVERIFY(permissions.applyFromJson(u"  "_s));
        QCOMPARE(permissions, SettingsPermissions());
    }

    void onlyJsonFlagsCount()
    {
        SettingsPermissions permissions;
        // A document with empty halves differs from no document. Every staff action goes off,
        // attendance included, and every parent tab goes on, so a missing key means "no" for staff
        // and "yes" for parents.
        QVERIFY(permissions.applyFromJson(u"{\"employee\":{},\"parent\":{}}"_s));
        for (const PermissionRow &row : SettingsPermissions::staffActions())
            QVERIFY(!permissions.staffMay(row.key));
        for (const PermissionRow &row : SettingsPermissions::parentTabs())
            QVERIFY(permissions.parentSees(row.key));
        // For staff only JSON true switches on, and for parents only JSON false switches off. The
        // 1, "true", 0 and "false" here therefore act like missing keys.
        QVERIFY(permissions.applyFromJson(
            uR"({"employee":{"attendance":1,"edit_child":"true","view_payroll":true},"parent":{"gallery":0,"diary":"false","today":false}})"_s));
        QVERIFY(!permissions.staffMay(u"attendance"_s));
        QVERIFY(!permissions.staffMay(u"edit_child"_s));
        QVERIFY(permissions.staffMay(u"view_payroll"_s));
        QVERIFY(permissions.parentSees(u"gallery"_s));
        QVERIFY(permissions.parentSees(u"diary"_s));
        QVERIFY(!permissions.parentSees(u"today"_s));
        // A missing half counts as an empty one.
        QVERIFY(permissions.applyFromJson(u"{\"parent\":{}}"_s));
        // The document before this one had switched payroll on. It is off again because each text
        // replaces the whole state and is not merged into it.
        QVERIFY(!permissions.staffMay(u"view_payroll"_s));
    }

    void textThatDoesNotReadChangesNothing()
    {
        SettingsPermissions permissions;
        // One switch is moved off its default first, so that a failed read that reset everything
        // would also be noticed.
        permissions.setStaffMay(u"view_payroll"_s, true);
        const SettingsPermissions before = permissions;
        // A half of the wrong type refuses the whole document, unlike a missing half, which reads
        // as empty.
        for (const QString &text : {u"not json"_s, u"[]"_s, u"{\"employee\":[]}"_s, u"{\"parent\":true}"_s}) {
            QVERIFY(!permissions.applyFromJson(text));
            QCOMPARE(permissions, before);
        }
    }

    void writtenWhole()
    {
        SettingsPermissions permissions;
        permissions.setParentSees(u"payments"_s, false);
        const QString text = permissions.toJsonText();
        // The raw text is compared because the indent and the order of the keys are part of the
        // result. A QJsonObject sorts its keys, so parsing would hide the order.
        QVERIFY(text.startsWith(u"{\n  \"employee\": {\n    \"attendance\": true,\n    \"edit_child\": false,"_s));
        QVERIFY(text.endsWith(u"    \"calendar\": true\n  }\n}"_s));
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        // Switches still at their defaults are written too. That matters on reading, where a
        // missing staff key means off.
        QCOMPARE(object.value(u"employee"_s).toObject().size(), 9);
        QCOMPARE(object.value(u"parent"_s).toObject().size(), 8);
        QCOMPARE(object.value(u"parent"_s).toObject().value(u"payments"_s), QJsonValue(false));
        // It reads back to the same switches.
        SettingsPermissions again;
        QVERIFY(again.applyFromJson(text));
        QCOMPARE(again, permissions);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSettingsPermissions)
#include "tst_settings_permissions.moc"

// The rules under the push settings and the tile preferences screens: the
// sections each role sees, how stored switches are read, the item each
// surface makes for a new module, moving, removing and the item texts.

#include "services/push/push_settings_catalog.h"
#include "services/push/tile_preferences.h"

#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Checks the rules behind two settings screens by passing literal JSON to free functions and
// comparing what they return, with no server, host or window. The push settings half covers the
// section list for each role and how a backend reply becomes a map of switches. The tile half
// takes a surface's item array and gets a new array back, so results are fed into the next call to
// build longer lists. Item shapes differ by surface: plain strings on one, objects with a slot or
// an event on others.
class TstPushSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionsPerRole()
    {
        // Flattens the sections into one key list, so a key is found whichever section holds it.
        const auto keysOf = [](const QList<push_settings::Section> &sections) {
            QStringList keys;
            for (const auto &section : sections)
                for (const auto &item : section.items)
                    keys.append(item.key);
            return keys;
        };
        const auto plain = push_settings::sectionsForRole(false);
        const auto manager = push_settings::sectionsForRole(true);
        QCOMPARE(plain.size(), 6);
        QCOMPARE(manager.size(), 7);
        QVERIFY(!keysOf(plain).contains(u"employee_clock"_s));
        QCOMPARE(manager.first().items.first().label, u"כניסה ויציאה של עובד"_s);
        // Index 5 is the last but one of the manager's seven sections; the mandatory code item has
        // to stay in the last.
        QCOMPARE(manager.at(5).title, u"כספים וגבייה"_s);
        QCOMPARE(manager.last().items.first().key, u"otp_code"_s);
        QVERIFY(manager.last().items.first().mandatory);
    }

    // Only true and false count; a missing key and the text "0" read as on.
    void storedSwitches()
    {
        const QJsonObject reply{
            {u"preferences"_s, QJsonObject{{u"push_departure"_s, false}, {u"push_absence"_s, u"0"_s}}},
            {u"push_enabled"_s, true},
            {u"sms_enabled"_s, false}};
        const QMap<QString, bool> prefs = push_settings::prefsFromReply(reply);
        // QMap returns its keys sorted, hence this order. The nested preferences and the two
        // top-level switches land in one map, and "push_absence" is missing because its text value
        // was dropped.
        QCOMPARE(prefs.keys(), (QStringList{u"push_departure"_s, u"push_enabled"_s, u"sms_enabled"_s}));
        QVERIFY(push_settings::isOn(prefs, u"push_arrival"_s));
        QVERIFY(push_settings::isOn(prefs, u"push_absence"_s));
        QVERIFY(!push_settings::isOn(prefs, u"push_departure"_s));
    }

    void newItems()
    {
        using namespace tile_preferences;
        const QJsonArray lock{QJsonObject{{u"slot"_s, u"circular"_s}, {u"module"_s, u"a"_s}},
                              QJsonObject{{u"slot"_s, u"rectangular"_s}, {u"module"_s, u"b"_s}}};
        // The lock screen slot follows the number of items already there: none gives circular, two
        // give inline, and three still give inline, as the slots stop at the third.
        const QJsonArray lockThree = withModuleAdded(u"lock_screen"_s, lock, u"c"_s);
        QCOMPARE(lockThree.last().toObject().value(u"slot"_s).toString(), u"inline"_s);
        QCOMPARE(withModuleAdded(u"lock_screen"_s, lockThree, u"d"_s).last().toObject().value(u"slot"_s).toString(),
                 u"inline"_s);
        QCOMPARE(withModuleAdded(u"lock_screen"_s, {}, u"d"_s).last().toObject().value(u"slot"_s).toString(),
                 u"circular"_s);

        const QJsonArray stack{u"a"_s};
        // The stack holds bare module names and takes each once, so adding "a" again returns the
        // same list.
        QCOMPARE(withModuleAdded(u"smart_stack"_s, stack, u"a"_s), stack);
        QCOMPARE(withModuleAdded(u"smart_stack"_s, stack, u"b"_s), (QJsonArray{u"a"_s, u"b"_s}));

        const QJsonArray home{QJsonObject{{u"slot"_s, 1}, {u"module"_s, u"x"_s}}};
        // Unlike the stack, the home screen accepts the same module twice. Starting from slot 1,
        // the two "y" items get slots 2 and 3.
        const QJsonArray twice =
            withModuleAdded(u"home_screen"_s, withModuleAdded(u"home_screen"_s, home, u"y"_s), u"y"_s);
        QCOMPARE(twice.at(1).toObject().value(u"slot"_s).toInt(), 2);
        QCOMPARE(twice.at(2).toObject().value(u"slot"_s).toInt(), 3);
        QCOMPARE(twice.at(2).toObject().value(u"size"_s).toString(), u"medium"_s);
        QVERIFY(twice.at(2).toObject().value(u"config"_s).isObject());
        const QJsonObject live = withModuleAdded(u"live_activity"_s, {}, u"z"_s).first().toObject();
        // Equality of the whole object also shows that a live activity gets no slot, and that its
        // event starts out as the module's name.
        QCOMPARE(live, (QJsonObject{{u"event"_s, u"z"_s}, {u"module"_s, u"z"_s}, {u"enabled"_s, true}}));
        QJsonArray shortcuts;
        for (int i = 0; i < 5; ++i)
            shortcuts = withModuleAdded(u"shortcuts"_s, shortcuts, u"m"_s);
        QCOMPARE(shortcuts.last().toObject().value(u"slot"_s).toInt(), 5);
    }

    void moveRemoveAndTexts()
    {
        using namespace tile_preferences;
        const QJsonArray three{u"a"_s, u"b"_s, u"c"_s};
        // The target is a gap counted before the item is taken out. Gap 2 lies between "b" and
        // "c"; once "a" has left, it becomes index 1, giving b, a, c.
        QCOMPARE(moved(three, 0, 2), (QJsonArray{u"b"_s, u"a"_s, u"c"_s})); // dropped below the second
        // Moving up needs no such shift, since the removed item was behind the target.
        QCOMPARE(moved(three, 2, 0), (QJsonArray{u"c"_s, u"a"_s, u"b"_s}));
        const QJsonArray slots{QJsonObject{{u"slot"_s, 1}}, QJsonObject{{u"slot"_s, 2}}, QJsonObject{{u"slot"_s, 3}}};
        const QJsonArray left = without(slots, 0);
        // Removing does not renumber: slots 1, 2, 3 without the first stay 2 and 3.
        QCOMPARE(left.at(0).toObject().value(u"slot"_s).toInt(), 2);
        QCOMPARE(left.at(1).toObject().value(u"slot"_s).toInt(), 3);
        // An index past the end returns the list unchanged.
        QCOMPARE(without(slots, 7), slots);

        const QJsonObject catalog{
            {u"attendance_now"_s, QJsonObject{{u"label"_s, u"נוכחות"_s}, {u"icon"_s, u"🧒"_s}}},
            {u"no_label"_s, QJsonObject{{u"icon"_s, u"x"_s}}},
            {u"parent_only"_s, QJsonObject{{u"label"_s, u"הורה"_s}, {u"roles"_s, QJsonArray{u"parent"_s}}}},
            {u"not_an_object"_s, 3}};
        // A module without "roles" is open to each role asked for here, one with roles only to
        // those named, and an entry that is not an object is passed over. QJsonObject keeps its
        // keys sorted, which fixes the order.
        QCOMPARE(modulesForRole(catalog, u"owner"_s), (QStringList{u"attendance_now"_s, u"no_label"_s}));
        QCOMPARE(modulesForRole(catalog, u"parent"_s),
                 (QStringList{u"attendance_now"_s, u"no_label"_s, u"parent_only"_s}));
        QCOMPARE(itemLabel(catalog, u"attendance_now"_s), u"🧒 נוכחות"_s);
        // Without a label the bare key is shown, and the icon is left out too.
        QCOMPARE(itemLabel(catalog, u"no_label"_s), u"no_label"_s);
        QCOMPARE(itemLabel(catalog, u"unknown"_s), u"unknown"_s);
        // An object item can name its module through "event". The catalog entry has no icon, so
        // the box stands in.
        QCOMPARE(itemLabel(catalog, QJsonObject{{u"event"_s, u"parent_only"_s}}), u"📦 הורה"_s);
        // An item that is neither text nor an object has no key to look up.
        QCOMPARE(itemLabel(catalog, 5), u"?"_s);
        // The parts come in a fixed order, joined by a middle dot; the last word appears here
        // because "enabled" is false.
        QCOMPARE(itemMeta(QJsonObject{{u"size"_s, u"medium"_s}, {u"slot"_s, 2}, {u"enabled"_s, false}}),
                 u"גודל: medium · מיקום: 2 · כבוי"_s);
        QCOMPARE(itemMeta(u"a"_s), QString());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstPushSettingsRules)
#include "tst_push_settings_rules.moc"

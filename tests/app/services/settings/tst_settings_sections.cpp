// The settings screen's groups and section cards in their order, and the
// search over the section titles.

#include "services/settings/owner_settings_completion.h"
#include "services/settings/settings_sections.h"

#include "support/test_main.h"

#include <QSet>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::settings_sections;

// Both slots read the fixed lists of groups and cards, so a card added or removed changes the
// counts here.
class TstSettingsSections : public QObject {
    Q_OBJECT

    static QStringList titlesMatching(const QString &typed)
    {
        // Typed text first goes through searchQuery() and the result is matched against each
        // title, so the titles come back in card order.
        QStringList titles;
        for (const SettingsSection &section : sections())
            if (matchesSearch(section.title, searchQuery(typed)))
                titles.append(section.title);
        return titles;
    }

private Q_SLOTS:
    void groupsAndCards()
    {
        QCOMPARE(groups().size(), 7);
        QCOMPARE(sections().size(), 26);
        QSet<QString> bodies;
        QSet<QString> ids;
        for (const SettingsSection &section : sections()) {
            bodies.insert(section.body);
            ids.insert(section.id);
        }
        // The set reaches 26 only if no two cards share a body, which lets a body pick out a
        // single card.
        QCOMPARE(bodies.size(), 26);
        // Every rated id has a card but the SMS sender's; four cards are not rated.
        for (const QString &id : OwnerSettingsCompletion::sectionOrder())
            QCOMPARE(ids.contains(id), id != u"sms");
        QCOMPARE(sectionsOf(u'C').size(), 7);
        // Two neighbouring cards share the id "gps", so an id alone does not name one card.
        QCOMPARE(sectionsOf(u'C').at(2).id, u"gps"_s);
        QCOMPARE(sectionsOf(u'C').at(3).id, u"gps"_s);
        QCOMPARE(sectionWithBody(u"attendance_model"_s)->title, u"מודל דיווח נוכחות"_s);
        QVERIFY(!sectionWithBody(u"sms"_s));
    }

    void search()
    {
        // Case does not matter. One title comes back although two cards have the id "gps", so the
        // search does not look at ids.
        QCOMPARE(titlesMatching(u"Gps"_s), QStringList{u"הגדרות מיקום (GPS)"_s});
        QCOMPARE(titlesMatching(u"  gps "_s), QStringList{u"הגדרות מיקום (GPS)"_s});
        QCOMPARE(titlesMatching(u"הגדרות"_s).size(), 4);
        QVERIFY(titlesMatching(u"אין כזה"_s).isEmpty());
        // Nothing but spaces is no filter, so every card matches.
        QCOMPARE(titlesMatching(u"   "_s).size(), 26);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSettingsSections)
#include "tst_settings_sections.moc"

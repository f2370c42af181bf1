// The child form end to end: the role router against the local backend as
// the demo owner. On "ילדים" a child is registered with both parents, a
// contact, two allergy chips and a photo, shows in the list, is edited into
// another class; the seed child whose grandmother may not collect her opens
// with that switch off.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/children/child_form_widgets.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_children_tab.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Fills in, saves and reopens the form through its own widgets, then compares the outcome with the
// record the backend returns. The owner signs in once and home stays open for all three slots. The
// first slot leaves the new child's id in newId, which the second needs; the third works on a seed
// child and needs neither. Fields are found by their object name, "ChildForm_" plus the key, and
// the photo chooser is replaced by a coroutine that answers with a picture from the temporary
// folder. Each slot closes the form at its end, so the next one starts from the list.
QLineEdit *childFormLine(QWidget *form, const QString &key)
{
    return form->findChild<QLineEdit *>(u"ChildForm_"_s + key);
}

void chooseClass(ChildFormScreen *form, const QString &name)
{
    auto *box = form->findChild<QComboBox *>(u"ChildForm_class_id"_s);
    const int index = box->findText(name);
    // Refuses both -1, for a name that is not in the box, and the first row. A failed check
    // returns from this helper only, though the running slot is marked as failed.
    QVERIFY(index > 0);
    box->setCurrentIndex(index);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand for whatever listens to it.
    Q_EMIT box->activated(index);
}

} // namespace

class TstChildFormFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;
    // Removed together with its files when the test object goes, so the picture stays in place for
    // as long as the chooser may hand it out.
    QTemporaryDir dir;
    // 0 stands for no child registered yet; the edit slot stops at once on it.
    qint64 newId = 0;

    void shoot(const QString &name)
    {
        QTest::qWait(80);
        saveShot(window->root.get(), u"child_form_flow_"_s + name);
    }
    // Lets the opened section lay out, brings `shown` into view, then saves the window.
    // The widget may be built again meanwhile (an edit applies the backend's
    // record once it arrives); then the window is saved as it is.
    void shootShowing(QPointer<QWidget> shown, const QString &name)
    {
        QTest::qWait(150);
        // If the widget was deleted during the wait, the pointer is null and the loop does not
        // run. Otherwise only the nearest scroll area around the widget is moved.
        for (QWidget *up = shown ? shown->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(shown, 0, 0);
                break;
            }
        QTest::qWait(80);
        saveShot(window->root.get(), u"child_form_flow_"_s + name);
    }
    // Null until the children tab has been built, so the first use waits for the tab before asking
    // for its cards.
    OwnerChildrenTab *tab() const { return home->findChild<OwnerChildrenTab *>(); }
    // Null as soon as another page is on top, which is how the slots see that a save has closed
    // the form.
    ChildFormScreen *form() const { return qobject_cast<ChildFormScreen *>(navigator->currentPage()); }
    QWidget *cardOf(qint64 id) const
    {
        // Searched anew at each call, because the list may replace its cards after a change;
        // nullptr means that the child has no card at the moment.
        for (QWidget *card : tab()->cards())
            if (card->property("childId").toLongLong() == id)
                return card;
        return nullptr;
    }
    Child childWithId(qint64 id) const
    {
        for (const Child &child : scope->owner()->children())
            if (child.id == id)
                return child;
        return Child();
    }
    QJsonObject stored(qint64 id) const
    {
        // Asks the backend directly with the session's token and so passes by the program's own
        // lists. An answer without "child" gives an empty object, and the comparisons then fail on
        // empty values.
        const QString token = scope->auth()->token().value_or(QString());
        return backend->send("GET", u"/owner/children/%1"_s.arg(id), {}, token).json().value(u"child"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(signIn(u"0501234567"_s, u"owner"_s).isEmpty());
        home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        // Both lists are needed before a slot starts: the children for the cards and the edits,
        // the classes for the form's class box.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty() && !scope->owner()->classes().isEmpty(), 15000);
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(QColor(0xE8, 0xB4, 0xB8));
        const QString photo = dir.filePath(u"gal.png"_s);
        QVERIFY(image.save(photo));
        // The path is captured by value because the chooser is called long after this slot has
        // returned.
        setProfilePhotoChooserForTests(
            [photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
    }
    void cleanupTestCase()
    {
        // The chooser is set for the whole program and not for one form, so it is cleared before
        // everything stops.
        setProfilePhotoChooserForTests({});
        stopAll();
    }

    void registerAChild()
    {
        auto *strip = home->findChild<QToolButton *>(u"OwnerTabButton_children"_s);
        QVERIFY(strip);
        QCOMPARE(strip->text(), u"ילדים"_s);
        strip->click();
        QTRY_VERIFY(tab() && !tab()->cards().isEmpty());
        // Taken before the form opens, so the later check is for one card more, whatever number
        // the seed data brings.
        const qsizetype before = tab()->cards().size();
        tab()->addButton()->click();
        QTRY_VERIFY(form());
        // Good only while the form is open; after the save has closed it, the code goes back to
        // tab() and the backend.
        ChildFormScreen *f = form();
        QVERIFY(!f->isEdit());
        childFormLine(f, u"first_name"_s)->setText(u"גל"_s);
        childFormLine(f, u"last_name"_s)->setText(u"שחר"_s);
        chooseClass(f, u"כיתת החצבים"_s);
        shoot(u"1_new_child"_s);

        f->section(u"אלרגיות (קטלוג)"_s)->setExpanded(true);
        // Milk before eggs: the stored keys and the stored text are both expected in this order.
        f->allergyChip(u"milk"_s)->click();
        f->allergyChip(u"eggs"_s)->click();
        shootShowing(f->section(u"אלרגיות (קטלוג)"_s), u"2_allergies"_s);

        f->section(u"פרטי הורים"_s)->setExpanded(true);
        childFormLine(f, u"parent1_first_name"_s)->setText(u"יואב"_s);
        childFormLine(f, u"parent1_last_name"_s)->setText(u"שחר"_s);
        childFormLine(f, u"parent1_phone"_s)->setText(u"0528000001"_s);
        // Adds the second parent's block, so the parent2 fields are filled in after this click.
        f->addParentButton()->click();
        childFormLine(f, u"parent2_first_name"_s)->setText(u"מיכל"_s);
        childFormLine(f, u"parent2_last_name"_s)->setText(u"שחר"_s);
        childFormLine(f, u"parent2_phone"_s)->setText(u"0528000002"_s);
        shootShowing(f->parent2Block(), u"3_parents"_s);

        f->section(u"אנשי קשר נוספים / מורשי איסוף"_s)->setExpanded(true);
        f->addContactButton()->click();
        // A new child starts without contacts, so the first card is the one just added.
        ChildContactCard *card = f->contactCards().first();
        card->nameField()->setText(u"סבתא רינה"_s);
        card->phoneField()->setText(u"0528000003"_s);
        shootShowing(card, u"4_contact"_s);

        f->photoButton()->click();
        // The chooser answers through a coroutine, so the picked file is waited for. "local" tells
        // it from a picture that comes from the backend, which reads "network" in the edit slot.
        QTRY_COMPARE(f->photoButton()->source(), u"local"_s);
        bridge->clear();
        f->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form(), 10000);
        QTRY_VERIFY(bridge->snacks.contains(u"הילד/ה נוסף/ה בהצלחה"_s));
        const QList<QJsonObject> posts = backend->requestsTo(u"POST"_s, u"/owner/children"_s);
        // Exactly one request, so a save sent twice would fail here. The photo travels in a
        // request of its own, counted below.
        QCOMPARE(posts.size(), 1);
        // The new child is in the list, with its photo stored.
        QTRY_COMPARE_WITH_TIMEOUT(tab()->cards().size(), int(before + 1), 10000);
        // The form does not hand the new id out, so it is found by first and last name in the
        // provider's refreshed list.
        for (const Child &child : scope->owner()->children())
            if (child.firstName == u"גל" && child.lastName == u"שחר")
                newId = child.id;
        QVERIFY(newId > 0);
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/children/%1/photo"_s.arg(newId)).size(), 1);
        const QJsonObject saved = stored(newId);
        QVERIFY(!saved.value(u"profile_photo_url"_s).toString().isEmpty());
        // Parent 1 is stored as the father and parent 2 as the mother, first and last name joined
        // by a space: "יואב" and "שחר" become "יואב שחר".
        QCOMPARE(saved.value(u"father_name"_s).toString(), u"יואב שחר"_s);
        QCOMPARE(saved.value(u"mother_name"_s).toString(), u"מיכל שחר"_s);
        // The chips are stored twice, as labels joined by " · " and as an array of keys.
        QCOMPARE(saved.value(u"allergies"_s).toString(), u"חלב · ביצים"_s);
        QCOMPARE(saved.value(u"allergies_json"_s).toArray(), (QJsonArray{u"milk"_s, u"eggs"_s}));
        QCOMPARE(saved.value(u"contacts"_s).toArray().size(), 1);
        // The only contact's name is stored as the emergency contact as well.
        QCOMPARE(saved.value(u"emergency_contact"_s).toString(), u"סבתא רינה"_s);
        QCOMPARE(saved.value(u"class_id"_s).toInteger(), 1);
        QTRY_VERIFY(cardOf(newId));
        tab()->findChild<QScrollArea *>(u"ChildrenList"_s)->ensureWidgetVisible(cardOf(newId));
        shoot(u"5_in_the_list"_s);
    }

    void editItIntoAnotherClass()
    {
        QVERIFY(newId > 0);
        // Calls the handler behind the card's menu directly, with the record the provider holds at
        // that moment.
        tab()->handleChildAction(u"edit"_s, childWithId(newId));
        QTRY_VERIFY(form());
        ChildFormScreen *f = form();
        QVERIFY(f->isEdit());
        // The record as the backend has it, photo included.
        QTRY_COMPARE(backend->requestsTo(u"GET"_s, u"/owner/children/%1"_s.arg(newId)).size(), 1);
        // The backend's record is applied to the open form when it arrives, so the class is
        // changed only afterwards; an earlier choice could be overwritten.
        QTRY_VERIFY_WITH_TIMEOUT(f->recordRefreshed(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f->photoButton()->source(), u"network"_s, 10000);
        QCOMPARE(childFormLine(f, u"parent2_first_name"_s)->text(), u"מיכל"_s);
        QVERIFY(f->allergyChip(u"milk"_s)->isChecked());
        chooseClass(f, u"כיתת הכלניות"_s);
        shoot(u"6_edit"_s);
        bridge->clear();
        // Saves through the other of the form's two buttons; the registration used the main one.
        f->saveAction()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form(), 10000);
        QTRY_VERIFY(bridge->snacks.contains(u"הילד/ה עודכן/ה בהצלחה"_s));
        QCOMPARE(stored(newId).value(u"class_id"_s).toInteger(), 2);
        // The card is looked up on every try and checked for null first, since the list may be
        // rebuilding it.
        QTRY_VERIFY_WITH_TIMEOUT(
            cardOf(newId) && cardOf(newId)->findChild<QLabel *>(u"ChildClassLine"_s)->text() == u"כיתה: כיתת הכלניות"_s,
            10000);
        shoot(u"7_list_after_edit"_s);
    }

    void aRefusedPickupOpensOff()
    {
        // Works on the seed child with id 7, so this slot does not depend on newId.
        tab()->handleChildAction(u"edit"_s, childWithId(7));
        QTRY_VERIFY(form());
        ChildFormScreen *f = form();
        QTRY_COMPARE(backend->requestsTo(u"GET"_s, u"/owner/children/7"_s).size(), 1);
        f->section(u"אנשי קשר נוספים / מורשי איסוף"_s)->setExpanded(true);
        QTRY_COMPARE(f->contactCards().size(), 2);
        ChildContactCard *grandma = f->contactCards().first();
        QCOMPARE(grandma->nameField()->text(), u"רחל פרידמן"_s);
        // The two switches differ on the same card, which shows that each is read from its own
        // value and not from a common default.
        QVERIFY(!grandma->flagBox(u"can_pickup"_s)->isChecked());
        QVERIFY(grandma->flagBox(u"app_access"_s)->isChecked());
        QVERIFY(f->findChild<QCheckBox *>(u"ChildForm_contract_ok"_s)->isChecked());
        QVERIFY(f->findChild<QCheckBox *>(u"ChildForm_entrance_questionnaire_ok"_s)->isChecked());
        shootShowing(grandma, u"8_refused_pickup"_s);
        f->section(u"פרטי הורים"_s)->setExpanded(true);
        shootShowing(f->section(u"פרטי הורים"_s), u"9_seed_parents"_s);
        // Leaves without saving, so the seed record stays as it was.
        navigator->pop();
        QTRY_VERIFY(!form());
    }
};

NUVELA_TEST_MAIN(TstChildFormFlow)
#include "tst_child_form_flow.moc"

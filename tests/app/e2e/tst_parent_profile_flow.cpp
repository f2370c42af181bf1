// A parent's own details end to end: the role router against the local
// backend. רונן גולן (two children at the demo daycare) opens the profile
// tab, changes his e-mail, adds a temporary pickup person and sees the
// dates on the card, ticks two allergies for אלון, sends a picture of the
// doctor's note for אלון's medical clearance and signs out from the tab.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_profile_tab.h"
#include "screens/parent/services/parent_edit_child_screen.h"
#include "screens/parent/services/parent_edit_profile_screen.h"
#include "screens/parent/services/parent_medical_clearance_screen.h"
#include "screens/parent/services/parent_pickup_form_dialog.h"
#include "screens/parent/services/parent_pickup_screen.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/image_picker.h"

#include "support/fake_image_picker.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Walks one signed-in session through the profile tab and the pages it leads to. Edits are made in
// the app's own widgets and confirmed by a snack, and for the e-mail and the allergies also by
// asking the backend directly, so a value that is merely displayed does not pass. Pages are waited
// for with top() and have to be gone again before the next step uses the tab. Signing out comes
// last because it drops the token the backend queries need.
class TstParentProfileFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        // Gives null when another kind of page is on top, so the same call serves to wait for a
        // page to open and, negated, for it to be left.
        return qobject_cast<T *>(navigator->currentPage());
    }
    QWidget *topNamed(const QString &name) const
    {
        QWidget *page = navigator->currentPage();
        return page && page->objectName() == name ? page : nullptr;
    }
    QJsonObject backendChild(qint64 id) const
    {
        // Without a session the request goes out with an empty token.
        const QString token = auth()->token().value_or(QString());
        for (const QJsonValue &child :
             backend->send("GET", u"/children"_s, {}, token).json().value(u"children"_s).toArray()) {
            // The first child with this id wins. If none matches, the empty object returned below
            // makes a later comparison fail on an empty string rather than crash.
            if (child.toObject().value(u"id"_s).toInteger() == id)
                return child.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void parentKeepsHisDetails()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000003"_s, u"parent"_s);
        QVERIFY(home);
        // The profile header checked further down counts these children, so both have to be
        // loaded.
        QTRY_COMPARE_WITH_TIMEOUT(scope->children()->children().size(), 2, 10000);
        home->setCurrentIndex(5);
        auto *tab = qobject_cast<ParentProfileTab *>(home->currentTab());
        QVERIFY(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->headerLine().endsWith(u" · 2 ילדים"_s), 10000);
        QCOMPARE(tab->shownName(), u"רונן גולן"_s);
        shot(u"parent_profile_tab"_s);

        // The e-mail.
        tab->menuItem(u"פרטים אישיים"_s)->click();
        ParentEditProfileScreen *profile = nullptr;
        // The page is on the navigator before its fields are filled. Waiting for isLoaded() as
        // well keeps the e-mail check from reading an empty field, and the left side of the &&
        // guards the null pointer.
        QTRY_VERIFY_WITH_TIMEOUT((profile = top<ParentEditProfileScreen>()) && profile->isLoaded(), 10000);
        QCOMPARE(profile->emailField()->text(), u"parent3@nuvela.example"_s);
        profile->emailField()->setText(u"ronen.golan@nuvela.example"_s);
        shot(u"parent_profile_edit"_s);
        profile->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"הפרטים עודכנו ✓"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!top<ParentEditProfileScreen>(), 10000);
        // Asks the backend rather than the app, which proves that the new address was stored. The
        // token is dereferenced without a check, so this has to run while signed in.
        QCOMPARE(backend->send("GET", u"/parent/profile"_s, {}, *auth()->token()).json().value(u"email"_s).toString(),
                 u"ronen.golan@nuvela.example"_s);

        // A temporary pickup person for תמר.
        home->openScreen(u"ParentPickupScreen"_s);
        ParentPickupScreen *pickup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pickup = top<ParentPickupScreen>()), 10000);
        // The suffix and argument 3 is the child's id. Her list starts with two people, which
        // makes the three expected after saving the proof of one addition.
        QTRY_COMPARE_WITH_TIMEOUT(pickup->listOf(3).size(), 2, 10000);
        // Both children's lists have to be settled before the picture is taken and the add button
        // is looked up.
        QTRY_VERIFY_WITH_TIMEOUT(!pickup->isLoadingChild(3) && !pickup->isLoadingChild(4), 10000);
        shot(u"parent_pickup_screen"_s);
        pickup->findChild<QPushButton *>(u"PickupAdd_3"_s)->click();
        PickupFormDialog *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = pickup->openForm()) && form->isVisible(), 10000);
        form->nameField()->setText(u"חנה לוי"_s);
        form->phoneField()->setText(u"0527000803"_s);
        form->idNumberField()->setText(u"034567894"_s);
        form->relationshipList()->setCurrentIndex(1);
        form->kindList()->setCurrentIndex(1);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal
        // is sent by hand to make the form react as it would to a tap.
        Q_EMIT form->kindList()->activated(1);
        // The date comes from the app's clock, so the form and the expected values share one idea
        // of today. If today is the 2nd, the permission runs from the 2nd to the 7th.
        const QDate today = Clock::instance().now().date();
        form->setStart(today);
        form->setEnd(today.addDays(5));
        shot(u"parent_pickup_add"_s);
        form->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"מורשה האיסוף נוסף"_s, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pickup->listOf(3).size(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pickup->isLoadingChild(3), 10000);
        // Counts the visible date labels on the whole page, across both children. Each true adds
        // 1, and hidden labels add nothing. The labels are searched again at each call, so cards
        // rebuilt after the reload are no problem.
        const auto listed = [pickup] {
            int shownDates = 0;
            for (QLabel *dates : pickup->findChildren<QLabel *>(u"PickupDates"_s))
                shownDates += dates->isVisible() && dates->text().startsWith(u"תקף: "_s);
            return shownDates == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 10000);
        // The new person is expected at the end of the list. constLast() needs a list that is not
        // empty, which the wait for three entries has established.
        const QJsonObject added = pickup->listOf(3).constLast();
        QCOMPARE(added.value(u"valid_from"_s).toString(), today.toString(Qt::ISODate));
        QCOMPARE(added.value(u"valid_until"_s).toString(), today.addDays(5).toString(Qt::ISODate));
        shot(u"parent_pickup_listed"_s);
        navigator->pop();
        QTRY_VERIFY_WITH_TIMEOUT(!top<ParentPickupScreen>(), 10000);

        // Two allergies for אלון, from the children sheet.
        tab->menuItem(u"הילדים שלי"_s)->click();
        QToolButton *pencil = nullptr;
        // This suffix is a position counted from 0, unlike the child id in PickupAdd_3. Position 1
        // is the second child, and the id 4 checked on the form confirms it.
        QTRY_VERIFY_WITH_TIMEOUT((pencil = shown<QToolButton>(u"ParentMyChildEdit_1"_s)), 10000);
        shot(u"parent_my_children"_s);
        pencil->click();
        ParentEditChildScreen *childForm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((childForm = top<ParentEditChildScreen>()), 10000);
        QCOMPARE(childForm->child().id, 4);
        childForm->chip(u"milk"_s)->click();
        childForm->chip(u"eggs"_s)->click();
        shot(u"parent_child_edit"_s);
        childForm->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"הפרטים נשמרו"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!top<ParentEditChildScreen>(), 10000);
        // The field is a string that holds JSON, not an array, so order and spacing count in this
        // comparison.
        QCOMPARE(backendChild(4).value(u"allergies_json"_s).toString(), u"[\"milk\",\"eggs\"]"_s);
        // The app's shared list has to catch up too. It is polled because its refresh can end
        // after the form has closed.
        QTRY_COMPARE_WITH_TIMEOUT(scope->children()->children().at(1).allergiesJson.value_or(QString()),
                                  u"[\"milk\",\"eggs\"]"_s, 10000);

        // The medical clearance of אלון, with a picture of the note.
        tab = qobject_cast<ParentProfileTab *>(home->currentTab());
        tab->menuItem(u"אישור רפואי לחזרה לגן"_s)->click();
        QPushButton *second = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((second = shown<QPushButton>(u"ParentClearanceChild_1"_s)), 10000);
        second->click();
        ParentMedicalClearanceScreen *clearance = nullptr;
        // The upload button may not exist when the page opens, so the wait covers it as well as
        // the page.
        QTRY_VERIFY_WITH_TIMEOUT((clearance = top<ParentMedicalClearanceScreen>()) && clearance->uploadButton(), 10000);
        QCOMPARE(clearance->matches().size(), 1);
        shot(u"parent_clearance_required"_s);
        // The directory is deleted with its contents when this object goes out of scope. It
        // therefore has to outlive the upload, which reads the file from it.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"note.png"_s);
        QImage picture(64, 64, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(Qt::white);
        QVERIFY(picture.save(file));
        FakeImagePicker picker;
        // The answer has to be set before the gallery button is clicked, since that click is what
        // asks for a picture.
        picker.answer = PickedImage{file, false};
        clearance->uploadButton()->click();
        QPushButton *gallery = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((gallery = shown<QPushButton>(u"ClearanceSource_gallery"_s)), 10000);
        gallery->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"האישור הועלה. ממתין לאישור הצוות."_s, 10000);
        // status() can be empty while the page loads, and the next check dereferences it.
        QTRY_VERIFY_WITH_TIMEOUT(!clearance->isLoading() && clearance->status(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(clearance->status()->value(u"documents"_s).toArray().size(), 3, 10000);
        shot(u"parent_clearance_uploaded"_s);
        navigator->pop();
        QTRY_VERIFY_WITH_TIMEOUT(!top<ParentMedicalClearanceScreen>(), 10000);

        // Signing out from the tab.
        tab = qobject_cast<ParentProfileTab *>(home->currentTab());
        tab->logoutButton()->click();
        QPushButton *confirm = nullptr;
        // The logout button only opens a question. The session ends after the confirmation.
        QTRY_VERIFY_WITH_TIMEOUT((confirm = shown<QPushButton>(u"StaffLogoutConfirm"_s)), 10000);
        shot(u"parent_profile_logout"_s);
        confirm->click();
        QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 10000);
        // The login view alone would not show that the stored session is gone, so the token is
        // checked as well.
        QVERIFY(!auth()->token());
        shot(u"parent_profile_signed_out"_s);
    }
};

NUVELA_TEST_MAIN(TstParentProfileFlow)
#include "tst_parent_profile_flow.moc"

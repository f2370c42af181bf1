// The daycare's identifying details end to end, the whole root against the
// local backend: the seed owner opens "⚙️ הגדרות מעון" from the drawer,
// edits the name and address and sends them for approval (the screen then
// shows what waits), replaces the logo from the settings card and sees it in
// the session the drawer's header reads, and applies a vacation template;
// the owner of daycare 2 asks for a new PayCall real number with the code
// the backend prints.

#include "providers/auth_provider.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_dialogs.h"
#include "screens/owner/settings/settings_identity.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/media/daycare_logo_box.h"

#include "support/app_program.h"
#include "support/fake_image_picker.h"
#include "support/test_main.h"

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

// Takes two owners through changes to their daycare's details, each in a slot that opens the
// settings from the drawer and ends in leave, back at the login view. Name, address and real
// number don't change on the spot: they become requests, so the checks look for a pending notice
// and, for the name and address, for the request held by the backend. The logo and the vacation
// template take effect at once and are checked by the session's logo address and by the messages
// shown.
class TstSettingsIdentityFlow : public QObject, AppProgram {
    Q_OBJECT

    template <typename T>
    T *top()
    {
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    // Waits for a dialog of this type to be the current page, then compares its name once. A
    // dialog with another name gives null, just as a timeout does.
    SettingsDialog *dialog(const QString &name)
    {
        SettingsDialog *shown = top<SettingsDialog>();
        return shown && shown->objectName() == name ? shown : nullptr;
    }
    OwnerSettingsScreen *openSettings(OwnerHomeScreen *home)
    {
        OwnerDrawerItem *entry = nullptr;
        (void)QTest::qWaitFor([&] { return (entry = home->drawer()->itemLabelled(u"⚙️ הגדרות מעון"_s)); },
                              10000);
        if (!entry)
            return nullptr;
        entry->click();
        OwnerSettingsScreen *screen = top<OwnerSettingsScreen>();
        if (screen)
            (void)QTest::qWaitFor([&] { return screen->settingsApplied(); }, 10000);
        return screen;
    }
    QWidget *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        // Lets the events posted by the expansion be handled before the caller looks for widgets
        // in the card.
        QCoreApplication::processEvents();
        return card;
    }
    // Hidden fields are skipped, so an editor that isn't open can't be picked by its label.
    // Visibility is judged relative to the given widget, whether or not that widget itself is on
    // screen.
    static QLineEdit *field(QWidget *in, const QString &label)
    {
        QCoreApplication::processEvents();
        for (QLineEdit *candidate : in->findChildren<QLineEdit *>())
            if (candidate->accessibleName() == label && candidate->isVisibleTo(in))
                return candidate;
        return nullptr;
    }
    // Pops by depth and not a set number of times, so it works from whatever page a slot ends on.
    void leave()
    {
        while (navigator()->depth() > 1)
            navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram());
    }
    void cleanupTestCase() { stopProgram(); }

    void theOwnerSendsDetailsLogoAndTemplate()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        OwnerSettingsScreen *screen = openSettings(home);
        QVERIFY(screen);
        QWidget *card = openCard(screen, u"basic_info"_s);
        card->findChild<QPushButton *>(u"BasicInfoEdit"_s)->click();
        for (const auto &[label, text] : {std::pair{u"שם המעון"_s, u"גן הדקל"_s}, {u"כתובת"_s, u"רחוב הזית 3"_s}}) {
            QLineEdit *edit = field(card, label);
            QVERIFY(edit);
            edit->setText(text);
            // QLineEdit emits textEdited for a user's typing but not for setText, so the signal is
            // sent by hand to make the change count as an edit.
            Q_EMIT edit->textEdited(text);
        }
        screen->saveButton()->click();
        SettingsDialog *approval = dialog(u"IdentityApprovalDialog"_s);
        QVERIFY(approval);
        approval->findChild<QPushButton *>(u"IdentityApprovalSend"_s)->click();
        QVERIFY(sawSnack(u"בקשתך נשלחה לאישור האדמין. הפרטים יתעדכנו בכל המערכות לאחר אישור."_s));
        QTRY_VERIFY(screen->findChild<QWidget *>(u"IdentityPendingNotice"_s)->isVisibleTo(screen));
        // The name still has its old value after sending, since the new one waits for approval.
        QCOMPARE(screen->values().name, u"גן נובלה הדגמה"_s);
        const QString token = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        const QJsonArray pending = backend->send("GET", u"/owner/change-requests?status=pending"_s, {}, token)
                                       .json()
                                       .value(u"requests"_s)
                                       .toArray();
        QCOMPARE(pending.size(), 1);
        // Both edits travel in one request. QJsonObject returns its keys sorted, so the address
        // comes before the name although the name was edited first.
        QCOMPARE(pending.first().toObject().value(u"field_changes"_s).toObject().keys(),
                 (QStringList{u"daycare_address"_s, u"daycare_name"_s}));

        // The logo from the card: a GIF goes without the crop page.
        QTemporaryDir dir;
        const QString gif = dir.filePath(u"logo.gif"_s);
        {
            // The inner block closes the file, and so writes it out in full, before the picker
            // hands over its path.
            QFile file(gif);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
        }
        FakeImagePicker picker;
        // The answer is set before the sheet is opened, so that the gallery button finds it ready.
        picker.answer = PickedImage{gif, false};
        QTest::keyClick(card->findChild<DaycareLogoBox *>(u"BasicInfoLogoBox"_s), Qt::Key_Space);
        BottomSheet *sheet = top<BottomSheet>();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"ImageSourceGallery"_s)->click();
        // Either message counts as success; the second wording is looked for only if the first
        // hasn't been seen.
        QVERIFY(sawSnack(u"הלוגו עודכן במערכת"_s) || sawSnack(u"הלוגו עודכן — גם בדף המעון ובמפת האתר"_s));
        QVERIFY(!auth()->daycareLogoUrl().value_or(QString()).isEmpty());

        // The recommended vacation calendar for the daycare's type.
        QWidget *vacation = openCard(screen, u"vacation_calendars"_s);
        QPushButton *apply = vacation->findChild<QPushButton *>(u"VacationApplyRecommended"_s);
        QTRY_VERIFY(apply->isEnabled());
        apply->click();
        // Bars shown before it are passed over.
        const bool applied = QTest::qWaitFor(
            [&] {
                // Ends on the success text or on the error text, so a failed request is noticed
                // without waiting the full 15 seconds. While neither has come, the bar on show is
                // removed to make room for the next one.
                for (const QString &text : std::as_const(snacksShown))
                    if (text.startsWith(u"הלוח המומלץ"_s) || text.startsWith(u"שגיאה בהחלת הלוח: "_s))
                        return true;
                if (app->messenger()->currentSnackBar())
                    app->messenger()->removeCurrentSnackBar();
                return false;
            },
            15000);
        QVERIFY(applied);
        // The wait above also accepts an error, so success is settled here: only the text saying
        // that days were added passes. It is matched by its beginning because a count follows.
        QVERIFY(std::any_of(snacksShown.begin(), snacksShown.end(),
                            [](const QString &text) { return text.startsWith(u"הלוח המומלץ הוחל — נוספו "_s); }));
        leave();
    }

    void theNorthOwnerChangesTheRealNumberByCode()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        OwnerSettingsScreen *screen = openSettings(home);
        QVERIFY(screen);
        QWidget *card = openCard(screen, u"basic_info"_s);
        QTRY_VERIFY(card->findChild<QToolButton *>(u"PaycallRealEdit"_s));
        card->findChild<QToolButton *>(u"PaycallRealEdit"_s)->click();
        // The change runs through four dialogs in a fixed order: warning, number, confirmation and
        // code. Each is looked up by name after the button of the one before it.
        dialog(u"RealPhoneWarningDialog"_s)->findChild<QPushButton *>(u"RealPhoneWarningContinue"_s)->click();
        SettingsDialog *input = dialog(u"RealPhoneInputDialog"_s);
        QVERIFY(input);
        QCOMPARE(input->field()->text(), u"050-5678901"_s);
        // Typed with a dash and a space on purpose: 052-765 4321 must reach the backend as
        // 0527654321, the form looked for in its output below.
        input->field()->setText(u"052-765 4321"_s);
        input->findChild<QPushButton *>(u"RealPhoneInputContinue"_s)->click();
        dialog(u"RealPhoneConfirmDialog"_s)->findChild<QPushButton *>(u"RealPhoneConfirmSend"_s)->click();
        SettingsDialog *code = dialog(u"RealPhoneCodeDialog"_s);
        QVERIFY(code);
        // The code is entered only after the backend has printed its line for this number, which
        // shows that the code was requested for this change and not for a sign-in.
        QTRY_VERIFY(backend->consoleOutput().contains(u"change_request:paycall_real_phone:0527654321"_s));
        code->field()->setText(u"123456"_s);
        code->findChild<QPushButton *>(u"RealPhoneCodeConfirm"_s)->click();
        QVERIFY(sawSnack(u"הבקשה התקבלה בהצלחה והועברה לאישור המנהל."_s));
        QTRY_VERIFY(card->findChild<QLabel *>(u"PaycallRealPending"_s));
        leave();
    }
};

NUVELA_TEST_MAIN(TstSettingsIdentityFlow)
#include "tst_settings_identity_flow.moc"

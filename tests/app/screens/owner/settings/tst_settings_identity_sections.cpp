// The settings screen's identity, contact and payment cards against a
// scripted server on the fake clock: the identifying details' edit mode and
// its commit, the change request of the manual save, the PayCall real
// number's change by code, the logo box's upload, the vacation type and
// template, and the payment and insurance values that go back unchanged.

#include "providers/app_lock_provider.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/settings/gmail_link_state.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_dialogs.h"
#include "screens/owner/settings/settings_identity.h"
#include "services/settings/settings_document.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/daycare_logo_box.h"

#include "support/fake_image_picker.h"
#include "support/fake_secure_storage.h"
#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Builds the body served to every request that has no queued reply. The values stand both at the
// top level and under "settings", so code reading either shape finds the same data.
QJsonObject settingsReply(const QJsonObject &extra = {})
{
    QJsonObject settings{{u"daycare_id"_s, 7},
                         {u"daycare_name"_s, u"גן נובלה הדגמה"_s},
                         {u"daycare_address"_s, u"רחוב הדקל 12"_s},
                         {u"daycare_phone"_s, u"035551234"_s},
                         {u"email"_s, u"gan@nuvela.example"_s},
                         {u"manager_name"_s, u"מיכל לוי"_s},
                         // Change-request replies share the scripted default.
                         {u"requests"_s, QJsonArray()}};
    // QJsonObject::insert replaces the value of a key already there, so `extra` can override a
    // default as well as add a key. It runs before the copy below, which keeps both levels equal.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    QJsonObject reply = settings;
    reply.insert(u"settings"_s, settings);
    reply.insert(u"success"_s, true);
    return reply;
}

// Types into a field as a person does (the field hears an edit).
void typeInto(QLineEdit *field, const QString &text)
{
    // On a null field this records the failure and returns from the helper alone; the calling test
    // carries on with its next line.
    QVERIFY(field);
    // QLineEdit::setText emits textChanged but not textEdited, so the signal is sent by hand
    // afterwards, when the field already holds the new text.
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

} // namespace

// The fixture supplies the server, clock, navigator, owner and snack records; this class adds the
// lock and session providers. They live for the whole run, while each screen test opens its own
// screen through open() and cleanup() closes it. What a test leaves in the session therefore
// stays, which is why the logo tests sign in again before they open the screen.
class TstSettingsIdentitySections : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> storage;
    // The screens receive `lock` and `auth` as raw pointers, so both must outlive every page that
    // is still open.
    std::unique_ptr<AppLockProvider> lock;
    std::unique_ptr<AuthProvider> auth;

    // Pushes a fresh settings screen and returns once its load has settled: the record applied,
    // the owner idle, the change requests fetched and the Gmail check finished. Replies a test
    // queues afterwards then go to the requests the test itself causes.
    OwnerSettingsScreen *open(const QJsonObject &reply = settingsReply())
    {
        // Forgets what an earlier test loaded, then sets the token again, before the new screen
        // starts its own load.
        owner->clearData();
        owner->setToken(u"tok"_s);
        server->setDefaultReply(CannedReply::json(200, reply));
        auto *screen =
            new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr, auth.get()});
        // Attached before the push, so the signal is counted even if it comes early in the load.
        QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        // On failure the QTRY macros expand to a bare `return;`, which does not compile in a
        // function that returns a pointer. The void lambda takes that return; after a timeout
        // open() still goes on and returns the screen.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", u"/owner/change-requests"_s).size(), 1, 10000);
            // The load ends with the Gmail check, which would take a reply
            // a test queues next.
            QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", u"/gmail/status"_s).size(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!screen->gmailLink()->checking(), 10000);
        }();
        // Drops the requests of the load, so a test that expects puts().size() to be 1 counts only
        // the saves it caused.
        server->clearRequests();
        return screen;
    }
    // Expands the group whose letter matches the card's section, then the card itself. `body` is
    // the section's name, such as "basic_info".
    QWidget *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        // Lets the expansion take effect before callers look for visible fields or click buttons.
        QCoreApplication::processEvents();
        return card;
    }
    // Finds an input by its accessible name, a line edit unless T says otherwise. isVisibleTo(in)
    // judges visibility only up to `in`, so an input hidden within the card is passed over even
    // when its label matches. Returns null when nothing fits.
    template <typename T = QLineEdit>
    T *field(QWidget *in, const QString &label)
    {
        for (T *candidate : in->findChildren<T *>())
            if (candidate->accessibleName() == label && candidate->isVisibleTo(in))
                return candidate;
        return nullptr;
    }
    QPushButton *button(QWidget *in, const QString &name) { return in->findChild<QPushButton *>(name); }
    // Waits for a dialog on top and returns it only if it has the expected name. The wait ends at
    // the first SettingsDialog whatever its name, so an earlier dialog must have left the top
    // before this is called. A different one gives a warning with both names and a null result,
    // which callers check with QVERIFY.
    SettingsDialog *dialog(const QString &name)
    {
        SettingsDialog *shown = nullptr;
        [&] { QTRY_VERIFY((shown = qobject_cast<SettingsDialog *>(nav->currentPage()))); }();
        if (shown && shown->objectName() != name)
            qWarning("dialog %s, not %s", qPrintable(shown->objectName()), qPrintable(name));
        return shown && shown->objectName() == name ? shown : nullptr;
    }
    // The texts of the dialog's body lines, for tests that look for one line or filter the
    // bullets.
    QStringList dialogLines(SettingsDialog *shown)
    {
        QStringList lines;
        for (QLabel *label : shown->findChildren<QLabel *>(u"SettingsDialogLine"_s))
            lines.append(label->text());
        return lines;
    }
    // Returns the visible tiles' texts in the order findChildren gives them; the test compares the
    // whole list, so order counts. Pending events run first so that the tiles are up to date.
    QStringList tileValues(QWidget *in)
    {
        QCoreApplication::processEvents();
        QStringList values;
        for (QLabel *label : in->findChildren<QLabel *>(u"BasicInfoTileValue"_s))
            if (label->isVisibleTo(in))
                values.append(label->text());
        return values;
    }
    // The owner signed in, with the logo the session holds.
    void signIn()
    {
        QTest::qWait(20);
        AuthProvider::Identity id;
        id.token = u"tok"_s;
        id.userType = UserType::owner;
        // The address has no scheme on purpose: the session keeps it as it is, while the logo box
        // is expected to resolve it to https.
        id.user = QJsonObject{{u"daycare_logo_url"_s, u"//cdn.example/old.png"_s}};
        auth->setIdentity(id);
        auth->notifyListeners();
    }
    // The settings saves recorded since the request log was last cleared.
    QList<RecordedRequest> puts() const { return requestsTo("PUT", u"/owner/settings"_s); }
    // Does nothing unless NUVELA_SCREENSHOT_DIR is set, so ordinary runs skip the waits and the
    // resize. With it set, the navigator keeps the new width afterwards, and init() puts it back.
    // A call with "view" and 500 saves settings_identity_view_500.
    void shoot(const QString &name, int width)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        nav->resize(width, 900);
        QTest::qWait(150);
        // The card of the details at the top of the view.
        if (auto *screen = qobject_cast<OwnerSettingsScreen *>(nav->currentPage()))
            if (QWidget *card = screen->sectionCard(u"basic_info"_s))
                screen->scrollArea()->verticalScrollBar()->setValue(
                    card->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y());
        // Gives the scrolled view time to repaint before the picture is taken.
        QTest::qWait(50);
        saveShot(nav.get(), u"settings_identity_"_s + name + u'_' + QString::number(width));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture starts with a fixed date and time, so nothing here depends on the day the
        // tests run.
        startOwner(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        storage = std::make_unique<FakeSecureStorage>();
        lock = std::make_unique<AppLockProvider>();
        auth = std::make_unique<AuthProvider>();
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase()
    {
        // Stopped while the providers still exist, since they were handed out as raw pointers;
        // then they go in the reverse order of their creation.
        stopOwner();
        auth.reset();
        lock.reset();
        storage.reset();
    }
    void init()
    {
        clearRecords();
        // An earlier test may have left the navigator 1400 wide after a screenshot.
        nav->resize(500, 900);
    }
    void cleanup() { closePages(); }

    // Each row is a phone, a mail, whether PayCall is active, and the expected message; an empty
    // message means the values pass.
    void theDetailsRules_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("paycall");
        QTest::addColumn<QString>("message");
        // Plus sign, spaces and brackets are accepted in a phone, and an empty mail is fine.
        QTest::newRow("fine") << u"+972 (3) 5551"_s << u""_s << false << QString();
        QTest::newRow("five digits") << u"12345"_s << u""_s << false
                                     << u"מבנה הטלפון נראה לא תקין. ודאו ספרות ולפחות 7 תווים."_s;
        // A phone of blanks counts as empty and gets the message for a missing phone, not the one
        // for a bad format.
        QTest::newRow("no phone") << u" "_s << u""_s << false << u"הטלפון לא יכול להישאר ריק."_s;
        // With PayCall active the daycare's own phone may be missing.
        QTest::newRow("no phone with PayCall") << u""_s << u""_s << true << QString();
        QTest::newRow("bad mail") << u"035551234"_s << u"gan@x"_s << false << u"כתובת המייל לא תקינה."_s;
    }
    // Calls the validation directly, without a screen. Name, address and manager are filled in, so
    // only the row's phone and mail decide the first result.
    void theDetailsRules()
    {
        QFETCH(QString, phone);
        QFETCH(QString, mail);
        QFETCH(bool, paycall);
        QFETCH(QString, message);
        SettingsValues values;
        values.name = u"גן"_s;
        values.address = u"רחוב"_s;
        values.manager = u"מיכל"_s;
        values.phone = phone;
        values.email = mail;
        values.paycallActive = paycall;
        // A nullopt result becomes an empty string here, which matches the rows that expect no
        // message.
        QCOMPARE(SettingsIdentity::validate(values).value_or(QString()), message);
        // A name of blanks must give the name's message in every row, including those with a bad
        // phone or mail, so the name is checked before both.
        values.name = u"  "_s;
        QCOMPARE(SettingsIdentity::validate(values), std::optional<QString>(u"שם המעון לא יכול להישאר ריק."_s));
    }

    // Goes through edit mode four ways on one screen: a refused commit, a cancel, a commit without
    // changes and a confirmed change. Each stage starts from the state the one before it left, so
    // their order matters.
    void editModeCancelAndCommit()
    {
        OwnerSettingsScreen *screen = open();
        QWidget *card = openCard(screen, u"basic_info"_s);
        QCOMPARE(tileValues(card),
                 (QStringList{u"גן נובלה הדגמה"_s, u"רחוב הדקל 12"_s, u"035551234"_s, u"gan@nuvela.example"_s,
                              u"מיכל לוי"_s}));
        // The default reply has no paycall_active, so the banner offering the service is shown;
        // with the flag at 1 it is absent, as theRealNumberChangesByCode() checks.
        QVERIFY(card->findChild<QWidget *>(u"PaycallDiscoveryBanner"_s));
        shoot(u"view"_s, 500);
        shoot(u"view"_s, 1400);

        // "ביטול" puts every text back and saves nothing.
        button(card, u"BasicInfoEdit"_s)->click();
        QVERIFY(screen->identity()->isEditing());
        typeInto(field(card, u"שם המעון"_s), u"גן אחר"_s);
        typeInto(field(card, u"טלפון"_s), u"12345"_s);
        typeInto(field(card, u"שם מנהל/ת"_s), u"דנה"_s);
        // Typing in edit mode alone must not schedule a save; the texts wait for the commit.
        QVERIFY(!screen->autoSavePending());
        shoot(u"edit"_s, 500);
        shoot(u"edit"_s, 1400);
        // An automatic save of another card meanwhile carries the texts edit mode found.
        screen->scheduleAutoSave();
        // The delay before an automatic save runs on the fake clock, so advancing 2000 ms makes it
        // due at once. The request itself still needs the event loop, hence the QTRY below.
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 1);
        QCOMPARE(puts().first().json[u"daycare_name"].toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(puts().first().json[u"manager_name"].toString(), u"מיכל לוי"_s);
        // The commit is tried only after this save has ended, so the two do not overlap.
        QTRY_VERIFY(!screen->isSaving());
        // The five digits are refused at the commit.
        button(card, u"BasicInfoCommit"_s)->click();
        QTRY_COMPARE(bridge->snacks.last(), u"מבנה הטלפון נראה לא תקין. ודאו ספרות ולפחות 7 תווים."_s);
        QVERIFY(screen->identity()->isEditing());
        button(card, u"BasicInfoCancel"_s)->click();
        QVERIFY(!screen->identity()->isEditing());
        // All three typed texts are gone from the values, including the phone that was refused a
        // moment ago.
        QCOMPARE(screen->values().name, u"גן נובלה הדגמה"_s);
        QCOMPARE(screen->values().phone, u"035551234"_s);
        QCOMPARE(screen->values().manager, u"מיכל לוי"_s);

        // No change: out of edit mode without a dialog.
        button(card, u"BasicInfoEdit"_s)->click();
        button(card, u"BasicInfoCommit"_s)->click();
        QTRY_VERIFY(!screen->identity()->isEditing());
        QVERIFY(!qobject_cast<SettingsDialog *>(nav->currentPage()));

        // Only the manager: one line; "כן, שמור" saves it two seconds later.
        button(card, u"BasicInfoEdit"_s)->click();
        typeInto(field(card, u"שם מנהל/ת"_s), u"דנה כהן"_s);
        button(card, u"BasicInfoCommit"_s)->click();
        SettingsDialog *confirm = dialog(u"IdentityEditConfirmDialog"_s);
        QVERIFY(confirm);
        // The dialog has other lines besides the bullets. Only the bullets name changed details,
        // so one changed field must give exactly one.
        QStringList bullets;
        for (const QString &line : dialogLines(confirm))
            if (line.startsWith(u"• "_s))
                bullets.append(line);
        QCOMPARE(bullets, QStringList{u"• שם מנהל/ת — מופיע על חוזים ועל מיילים יוצאים."_s});
        // Removes the earlier automatic save from the log; without this the count of 1 below would
        // be met before the confirmed save is sent.
        server->clearRequests();
        button(confirm, u"IdentityEditConfirm"_s)->click();
        QTRY_VERIFY(!screen->identity()->isEditing());
        // Confirming leaves edit mode but only schedules the save; the PUT goes out when the fake
        // clock has moved two seconds.
        QVERIFY(screen->autoSavePending());
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 1);
        QCOMPARE(puts().first().json[u"manager_name"].toString(), u"דנה כהן"_s);
    }

    // Unlike the commit button, the manual save with a changed name and address first asks to send
    // them for approval. The new values go out in a change request, while the settings PUT keeps
    // the stored ones.
    void theManualSaveSendsIdentityToApproval()
    {
        OwnerSettingsScreen *screen = open();
        QWidget *card = openCard(screen, u"basic_info"_s);
        button(card, u"BasicInfoEdit"_s)->click();
        typeInto(field(card, u"שם המעון"_s), u"גן הדקל"_s);
        typeInto(field(card, u"כתובת"_s), u"רחוב הזית 3"_s);
        screen->saveButton()->click();
        SettingsDialog *approval = dialog(u"IdentityApprovalDialog"_s);
        QVERIFY(approval);
        const QStringList lines = dialogLines(approval);
        // Each changed detail has a line with the stored value, an arrow and the new value.
        QVERIFY(lines.contains(u"• שם המעון: גן נובלה הדגמה ← גן הדקל"_s));
        QVERIFY(lines.contains(u"• כתובת המעון: רחוב הדקל 12 ← רחוב הזית 3"_s));
        // The backend files it and answers pending without success.
        server->enqueue(
            CannedReply::json(200, QJsonObject{{u"identity_change_pending"_s, true}, {u"success"_s, false}}));
        button(approval, u"IdentityApprovalSend"_s)->click();
        QTRY_COMPARE(puts().size(), 1);
        // Counted without waiting, so the change request must have been sent by the time the PUT
        // is recorded.
        const QList<RecordedRequest> posts = requestsTo("POST", u"/owner/change-requests"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(
            posts.first().json.toObject(),
            QJsonObject({{u"changes"_s,
                          QJsonObject{{u"daycare_name"_s, u"גן הדקל"_s}, {u"daycare_address"_s, u"רחוב הזית 3"_s}}}}));
        // The save must not slip the unapproved name and address past the approval, so it carries
        // the values from the load.
        QCOMPARE(puts().first().json[u"daycare_name"].toString(), u"גן נובלה הדגמה"_s);
        QCOMPARE(puts().first().json[u"daycare_address"].toString(), u"רחוב הדקל 12"_s);
        QVERIFY(bridge->snacks.contains(u"בקשתך נשלחה לאישור האדמין. הפרטים יתעדכנו בכל המערכות לאחר אישור."_s));
        // The screen goes back to the stored name and leaves edit mode; the requested change lives
        // on only in pending() and its notice.
        QCOMPARE(screen->values().name, u"גן נובלה הדגמה"_s);
        QVERIFY(!screen->identity()->isEditing());
        QVERIFY(screen->identity()->pending().contains(u"daycare_address"_s));
        QTRY_VERIFY(screen->findChild<QWidget *>(u"IdentityPendingNotice"_s)->isVisibleTo(screen));
    }

    // Takes the real number through warning, input, confirmation and code. The number is stored
    // with a dash and a space to show that the comparison and the sent value use digits only.
    void theRealNumberChangesByCode()
    {
        OwnerSettingsScreen *screen = open(settingsReply({{u"paycall_active"_s, 1},
                                                          {u"paycall_virtual_phone"_s, u"072-2345678"_s},
                                                          {u"paycall_real_phone"_s, u"052-111 2233"_s}}));
        QWidget *card = openCard(screen, u"basic_info"_s);
        QVERIFY(!card->findChild<QWidget *>(u"PaycallDiscoveryBanner"_s));
        shoot(u"paycall"_s, 500);
        shoot(u"paycall"_s, 1400);
        // Opens the flow up to the number input. The edit button is looked up anew on each call,
        // and a failed check leaves only the lambda.
        const auto startFlow = [&] {
            auto *edit = card->findChild<QToolButton *>(u"PaycallRealEdit"_s);
            QVERIFY(edit);
            edit->click();
            SettingsDialog *warning = dialog(u"RealPhoneWarningDialog"_s);
            QVERIFY(warning);
            button(warning, u"RealPhoneWarningContinue"_s)->click();
        };
        // The same digits again end silently.
        startFlow();
        SettingsDialog *input = dialog(u"RealPhoneInputDialog"_s);
        QVERIFY(input);
        // The input starts with the number exactly as stored, separators included.
        QCOMPARE(input->field()->text(), u"052-111 2233"_s);
        // "052-111 2233" without its separators is 0521112233, so this counts as no change.
        input->field()->setText(u"0521112233"_s);
        button(input, u"RealPhoneInputContinue"_s)->click();
        QTRY_VERIFY(!qobject_cast<SettingsDialog *>(nav->currentPage()));
        // A short real wait gives a stray request the chance to show up before its absence is
        // checked.
        QTest::qWait(50);
        QVERIFY(requestsTo(u"/owner/change-requests/send-otp"_s).isEmpty());

        startFlow();
        input = dialog(u"RealPhoneInputDialog"_s);
        QVERIFY(input);
        // Typed with separators; the request below must carry 0501234567.
        input->field()->setText(u"050-123 4567"_s);
        button(input, u"RealPhoneInputContinue"_s)->click();
        SettingsDialog *confirm = dialog(u"RealPhoneConfirmDialog"_s);
        QVERIFY(confirm);
        button(confirm, u"RealPhoneConfirmSend"_s)->click();
        SettingsDialog *code = dialog(u"RealPhoneCodeDialog"_s);
        QVERIFY(code);
        // The code dialog is already open here, so the request for the code must be on record
        // without further waiting.
        const QList<RecordedRequest> sent = requestsTo("POST", u"/owner/change-requests/send-otp"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json.toObject(),
                 QJsonObject({{u"changes"_s, QJsonObject{{u"paycall_real_phone"_s, u"0501234567"_s}}}}));
        // The field takes at most six characters, the length of the code entered next.
        QCOMPARE(code->field()->maxLength(), 6);
        code->field()->setText(u"123456"_s);
        button(code, u"RealPhoneCodeConfirm"_s)->click();
        QTRY_COMPARE(bridge->snacks.size(), 1);
        QCOMPARE(bridge->snacks.last(), u"הבקשה התקבלה בהצלחה והועברה לאישור המנהל."_s);
        // The path is matched whole: the earlier POST to .../send-otp is still in the log and is
        // not counted here. This request carries the code together with the same change.
        const QList<RecordedRequest> posts = requestsTo("POST", u"/owner/change-requests"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json[u"otp"].toString(), u"123456"_s);
        QCOMPARE(posts.first().json[u"changes"].toObject().value(u"paycall_real_phone"_s).toString(), u"0501234567"_s);
        // Waiting now: the label, no edit button; the shown number is as stored.
        QTRY_VERIFY(card->findChild<QLabel *>(u"PaycallRealPending"_s));
        QCOMPARE(card->findChild<QLabel *>(u"PaycallRealPending"_s)->text(), u"ממתין לאישור"_s);
        QVERIFY(!card->findChild<QToolButton *>(u"PaycallRealEdit"_s));
        QCOMPARE(screen->values().paycallRealPhone, u"052-111 2233"_s);
    }

    // Chooses a file from the gallery sheet, uploads it and checks that the new address reaches
    // both the session and the logo box.
    void theLogoBoxUploadsThroughTheSharedFlow()
    {
        QTemporaryDir dir;
        const QString gif = dir.filePath(u"logo.gif"_s);
        {
            // The inner scope closes the file, so its bytes are on disk before the path is handed
            // to the upload.
            QFile file(gif);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("GIF89a");
        }
        FakeImagePicker picker;
        picker.answer = PickedImage{gif, false};
        // Waits for the source sheet to be the top page and picks the gallery, which the fake
        // picker answers with the file above.
        const auto chooseFile = [this] {
            BottomSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = qobject_cast<BottomSheet *>(nav->currentPage())));
            sheet->findChild<QPushButton *>(u"ImageSourceGallery"_s)->click();
        };
        // Comes before open(), so the session already holds the old logo when the card is built.
        signIn();
        OwnerSettingsScreen *screen = open();
        QWidget *card = openCard(screen, u"basic_info"_s);
        auto *box = card->findChild<DaycareLogoBox *>(u"BasicInfoLogoBox"_s);
        QVERIFY(box && box->isTappable());
        // "//cdn.example/old.png" resolves to the same address with https in front.
        QCOMPARE(box->resolvedUrl(), u"https://cdn.example/old.png"_s);
        server->enqueue(CannedReply::json(200, QJsonObject{{u"logo_url"_s, u"https://cdn.example/new.png"_s}}));
        // The box answers the space key like a tap, so this covers keyboard use too.
        QTest::keyClick(box, Qt::Key_Space);
        chooseFile();
        QTRY_COMPARE(auth->daycareLogoUrl(), std::optional<QString>(u"https://cdn.example/new.png"_s));
        QCOMPARE(bridge->snacks.last(), u"הלוגו עודכן במערכת"_s);
        // After the upload the card can hold more than one box of this name, the replaced one
        // hidden. The pointer taken earlier is therefore not reused; the search runs again at each
        // try of the QTRY below.
        const auto shownBox = [card] {
            for (DaycareLogoBox *candidate : card->findChildren<DaycareLogoBox *>(u"BasicInfoLogoBox"_s))
                if (!candidate->isHidden())
                    return candidate;
            return static_cast<DaycareLogoBox *>(nullptr);
        };
        QTRY_COMPARE(shownBox()->resolvedUrl(), u"https://cdn.example/new.png"_s);
    }

    // The screen is destroyed while its upload is under way. The late reply must neither change
    // the session's logo nor show a message.
    void closingDuringTheUploadCallsNothingBack()
    {
        QTemporaryDir dir;
        const QString gif = dir.filePath(u"logo.gif"_s);
        {
            QFile file(gif);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("GIF89a");
        }
        FakeImagePicker picker;
        picker.answer = PickedImage{gif, false};
        signIn();
        OwnerSettingsScreen *screen = open();
        QWidget *card = openCard(screen, u"basic_info"_s);
        server->enqueue(
            CannedReply::json(200, QJsonObject{{u"logo_url"_s, u"https://cdn.example/late.png"_s}}).delayed(500));
        QTest::keyClick(card->findChild<DaycareLogoBox *>(u"BasicInfoLogoBox"_s), Qt::Key_Space);
        BottomSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = qobject_cast<BottomSheet *>(nav->currentPage())));
        sheet->findChild<QPushButton *>(u"ImageSourceGallery"_s)->click();
        // The upload has to be on its way before the pages are popped; otherwise there would be no
        // late reply to test.
        QTRY_COMPARE(requestsTo(u"/owner/daycare/logo"_s).size(), 1);
        nav->popUntilFirst();
        // Carries out pending deleteLater calls now, so the popped screen is gone before the reply
        // arrives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // 800 ms outlasts the 500 ms delay of the reply, so the checks below run after it would
        // have been handled.
        QTest::qWait(800);
        QCOMPARE(auth->daycareLogoUrl(), std::optional<QString>(u"//cdn.example/old.png"_s));
        QVERIFY(bridge->snacks.isEmpty());
    }

    void theVacationTypeAndTemplate()
    {
        OwnerSettingsScreen *screen =
            open(settingsReply({{u"vacation_calendar_sector"_s, u"private_daycare_welfare"_s}}));
        QWidget *card = openCard(screen, u"vacation_calendars"_s);
        auto *audience = field<QComboBox>(card, u"קהל יעד"_s);
        QVERIFY(audience);
        // setCurrentIndex does not emit `activated`, the signal for a user's choice, so it is sent
        // by hand. The index is set first, as it would be when a person picks an entry.
        const auto choose = [audience](const QString &key) {
            const int index = audience->findData(key);
            audience->setCurrentIndex(index);
            Q_EMIT audience->activated(index);
        };
        // A licensed daycare asks; "ביטול" keeps the audience.
        choose(u"haredi"_s);
        SettingsDialog *ask = dialog(u"VacationAudienceDialog"_s);
        QVERIFY(ask);
        button(ask, u"VacationAudienceCancel"_s)->click();
        QTRY_VERIFY(!qobject_cast<SettingsDialog *>(nav->currentPage()));
        // The reply names no audience, so jewish_general is the default. A cancel has to restore
        // the combo box as well as the value, because the box had already moved to the new entry.
        QCOMPARE(screen->values().vacationCalendarAudience, u"jewish_general"_s);
        QCOMPARE(audience->currentData().toString(), u"jewish_general"_s);
        choose(u"haredi"_s);
        ask = dialog(u"VacationAudienceDialog"_s);
        QVERIFY(ask);
        button(ask, u"VacationAudienceConfirm"_s)->click();
        QTRY_COMPARE(screen->values().vacationCalendarAudience, u"haredi"_s);
        // A private family daycare changes without asking.
        auto *sector = field<QComboBox>(card, u"סוג מעון"_s);
        const int family = sector->findData(u"family_daycare_private"_s);
        sector->setCurrentIndex(family);
        Q_EMIT sector->activated(family);
        choose(u"druze"_s);
        QCOMPARE(screen->values().vacationCalendarAudience, u"druze"_s);
        // Lets a dialog that might still open appear before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!qobject_cast<SettingsDialog *>(nav->currentPage()));

        // A refusal for the combination.
        clock->advance(2000);
        QTRY_VERIFY(!screen->isSaving());
        server->clearRequests();
        // Replies are used in order: the first answers the PUT that stores the sector and
        // audience, the second the call that applies the template.
        server->enqueue(CannedReply::json(200, settingsReply()));
        server->enqueue(CannedReply::json(
            404, QJsonObject{{u"code"_s, u"no_template_for_combination"_s}, {u"message"_s, u"אין תבנית."_s}}));
        button(card, u"VacationApplyRecommended"_s)->click();
        QTRY_VERIFY(!bridge->snacks.isEmpty());
        // The text follows from the reply's code; the server's own message does not appear in it.
        QCOMPARE(bridge->snacks.last(),
                 u"שגיאה בהחלת הלוח: אין כרגע תבנית מומלצת לשילוב הזה (סוג מעון + קהל יעד). "
                 u"ניתן ליצור לוח טיוטה ריק ולהוסיף ימים ידנית."_s);
        // This save carries the two calendar choices alone, not the whole record.
        QCOMPARE(puts().first().json.toObject(),
                 QJsonObject({{u"vacation_calendar_sector"_s, u"family_daycare_private"_s},
                              {u"vacation_calendar_audience"_s, u"druze"_s}}));
        QCOMPARE(requestsTo(u"/owner/vacation-calendar/apply-recommended"_s).first().json.toObject(),
                 QJsonObject({{u"sector"_s, u"family_daycare_private"_s}, {u"audience"_s, u"druze"_s}}));
        // click() does nothing on a disabled button, so the second attempt waits until the first
        // has fully ended.
        QTRY_VERIFY(button(card, u"VacationApplyRecommended"_s)->isEnabled());
        server->enqueue(CannedReply::json(200, settingsReply()));
        // The reply gives no number of added events, and the message then reports 0.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"created_new"_s, true}}));
        button(card, u"VacationApplyRecommended"_s)->click();
        QTRY_COMPARE(bridge->snacks.last(), u"הלוח המומלץ הוחל — נוספו 0 אירועים. אפשר לערוך אותם בלוחות החופשות."_s);
    }

    // Loads choices written in unusual ways and checks what each card shows against what the next
    // save sends.
    void storedChoicesGoBackUnchanged()
    {
        OwnerSettingsScreen *screen = open(settingsReply(
            {{u"default_payment_provider"_s, u"futurepay"_s},
             {u"default_invoice_provider"_s, u" rivhit "_s},
             {u"accountant_software"_s, u"excel2000"_s},
             {u"insurance_agent"_s, QJsonObject{{u"preset_dorvan"_s, u"TRUE"_s}, {u"claims_department"_s, u"x"_s}}}}));
        QWidget *payments = openCard(screen, u"payment_providers"_s);
        // The text of the checked row in the named group, or an empty string if none is checked.
        const auto marked = [payments](const QString &group) {
            for (QRadioButton *row : payments->findChild<QWidget *>(group)->findChildren<QRadioButton *>())
                if (row->isChecked())
                    return row->text();
            return QString();
        };
        // An unknown provider is shown as "none chosen", yet the save below must still send
        // futurepay.
        QCOMPARE(marked(u"ClearingProviders"_s), u"לא נבחר"_s);
        // Blanks around the stored key do not hinder the match; the key goes back without them.
        QCOMPARE(marked(u"InvoicingProviders"_s), u"Rivhit"_s);
        QWidget *accountant = openCard(screen, u"accountant"_s);
        // excel2000 is shown under a listed name, with the free-text field hidden, and the save
        // still sends the stored key.
        QCOMPARE(field<QComboBox>(accountant, u"תוכנת הנהלת חשבונות"_s)->currentText(), u"חשבשבת"_s);
        QVERIFY(!accountant->findChild<QWidget *>(u"AccountantSoftwareOther"_s)->isVisibleTo(accountant));
        QWidget *insurance = openCard(screen, u"insurance_agent"_s);
        auto *preset = insurance->findChild<QCheckBox *>(u"SettingsSwitch"_s);
        QVERIFY(preset->isChecked());
        // Off, then on again: the agency's details, the claims department emptied.
        preset->click();
        // Lets the first click take effect before the second one turns the preset on again.
        QTest::qWait(10);
        preset->click();
        QTRY_COMPARE(field(insurance, u"שם הסוכן"_s)->text(), u"Dorvan"_s);
        // The loaded "x" does not survive switching the preset off and on.
        QCOMPARE(field(insurance, u"מחלקת תביעות (אופציונלי)"_s)->text(), QString());
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 1);
        const QJsonObject sent = puts().first().json.toObject();
        QCOMPARE(sent.value(u"default_payment_provider"_s).toString(), u"futurepay"_s);
        QCOMPARE(sent.value(u"default_invoice_provider"_s).toString(), u"rivhit"_s);
        QCOMPARE(sent.value(u"accountant_software"_s).toString(), u"excel2000"_s);
        // Loaded as the text "TRUE", the preset goes back as the number 1.
        QCOMPARE(sent.value(u"insurance_agent"_s).toObject().value(u"preset_dorvan"_s), QJsonValue(1));
        QVERIFY(!sent.value(u"insurance_agent"_s).toObject().value(u"agency_phone"_s).toString().isEmpty());
    }

    // The text "TRUE" switches the preset on; the number 2 does not, and an object written as JSON
    // text is not parsed, so it counts as off.
    void theInsurancePresetReadsLeniently_data()
    {
        QTest::addColumn<QJsonValue>("agent");
        QTest::addColumn<bool>("on");
        QTest::newRow("TRUE") << QJsonValue(QJsonObject{{u"preset_dorvan"_s, u"TRUE"_s}}) << true;
        QTest::newRow("2") << QJsonValue(QJsonObject{{u"preset_dorvan"_s, 2}}) << false;
        QTest::newRow("JSON as text") << QJsonValue(u"{\"preset_dorvan\":true}"_s) << false;
    }
    void theInsurancePresetReadsLeniently()
    {
        QFETCH(QJsonValue, agent);
        QFETCH(bool, on);
        SettingsValues values;
        // Takes the same reply field through parsing and into the values without a screen or a
        // server.
        settings_document::applyFromSettings(values,
                                             DaycareSettings::fromJson(QJsonObject{{u"insurance_agent"_s, agent}}));
        QCOMPARE(values.insuranceAgent.presetDorvan, on);
    }

    // A permalink of blanks counts as no link: the card shows the notice and has no button to open
    // the store.
    void theLinkageCard()
    {
        OwnerSettingsScreen *screen = open(settingsReply({{u"store_permalink"_s, u"   "_s}}));
        QWidget *card = openCard(screen, u"store_linkage"_s);
        QStringList shown;
        for (QLabel *value : card->findChildren<QLabel *>(u"StoreLinkageValue"_s))
            shown.append(value->text());
        // 7 is the daycare_id of the default reply; nothing in the reply supplies the second
        // value, which shows as 0.
        QCOMPARE(shown, (QStringList{u"7"_s, u"0"_s}));
        QVERIFY(card->findChild<QLabel *>(u"StoreLinkageNoLink"_s));
        QVERIFY(!card->findChild<QPushButton *>(u"StoreLinkageOpen"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc must be included after
// it, as the next line does.
NUVELA_TEST_MAIN(TstSettingsIdentitySections)
#include "tst_settings_identity_sections.moc"

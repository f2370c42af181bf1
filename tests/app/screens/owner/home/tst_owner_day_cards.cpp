// The dashboard's morning board and smart alerts on their own against a
// scripted server: what each shows after a load, an empty reply and a
// failure, the class list, the refresh, and dismissals that succeed or fail.

#include "providers/auth_provider.h"
#include "screens/owner/home/morning_board.h"
#include "screens/owner/home/smart_alerts_card.h"
#include "theme/theme.h"
#include "widgets/base/labels/elided_label.h"

#include "support/auth_test_fixture.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Malformed text gives an empty object and no error, so a typo in one of the literals below shows
// up as a reply without cards or alerts.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The numbers are picked so that every derived text has one expected value: 7 of 9 and 2 of 3 need
// rounding to whole percents, 987.6 needs rounding to a whole amount, and two of the three classes
// carry the "shortage" status. The middle class has no status at all, which covers the default.
// Changing a value here means changing the lists in boardShowsTheDay.
const char *kBoard = R"({"success": true, "cards": {
    "attendance": {"children": {"present": 7, "total": 9}, "staff": {"present": 2, "total": 3}},
    "absence": {"sick": 1, "vacation": 0},
    "classes": [{"name": "כיתת החצבים", "status": "shortage", "present_children": 12, "present_staff": 2, "needed_staff": 3},
                {"name": "כיתת הכלניות", "present_children": 4, "present_staff": 1, "needed_staff": 1},
                {"name": "כיתת הרקפות", "status": "shortage", "present_children": 5, "present_staff": 0, "needed_staff": 1}],
    "payments": {"overdue_children": 2, "overdue_amount": 987.6},
    "messages": {"unread": 3}}})";

// Two alerts share the id "late-staff", one id holds characters that mean something in a URL, and
// the last has neither type nor message. alertsShowAndDismiss relies on this order and on the
// count of four.
const char *kAlerts = R"({"alerts": [
    {"id": "late-staff", "type": "late_employees", "title": "איחורים", "message": "שירה איחרה"},
    {"id": "a/b?c", "type": "supply_low", "title": "מלאי", "message": "חיתולים"},
    {"id": "late-staff", "type": "late_employees", "title": "איחורים", "message": "דנה איחרה"},
    {"id": "x", "title": "בלי סוג"}]})";

// Visibility is judged relative to root, so labels still count when root itself is hidden, while
// those inside a hidden part of it do not. The texts come in findChildren order, which the callers
// compare against.
QStringList textsShownIn(QWidget *root, const QString &name)
{
    QStringList out;
    for (auto *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            out.append(label->text());
    return out;
}

// Because root's own hidden state is ignored, an empty result says more than that the card is
// hidden: no label inside it is left showing a text.
QStringList visibleTexts(QWidget *root)
{
    QStringList out;
    for (auto *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            out.append(label->text());
    return out;
}

} // namespace

// Every test gets a new scripted server, session and window from init(). The cards ask for their
// data without being told to, so a test has to queue the replies before it creates the card that
// will consume them.
class TstOwnerDayCards : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<QWidget> window;
    // Owned by window, so it is valid only between init() and cleanup(); the next init() points it
    // at the new layout.
    QVBoxLayout *column = nullptr;

    // The token set here is the one boardShowsTheDay expects back in the Authorization header, as
    // "Bearer t-owner".
    void signIn()
    {
        AuthProvider::Identity id;
        id.token = u"t-owner"_s;
        id.userType = UserType::owner;
        id.daycareId = 12;
        auth->setIdentity(id);
        auth->setAuthenticated(true);
    }
    // Adding the card to the column hands its ownership to the window. The stretch below takes up
    // the spare height, so the card is not pulled to fill the 760 pixels. Only the window is shown
    // explicitly; whether the card appears is left to the card, which is what the tests check.
    template <typename Card>
    Card *show(Card *card)
    {
        column->addWidget(card);
        column->addStretch();
        window->show();
        // QVERIFY returns without a value on failure, which a function returning Card * cannot do;
        // the lambda gives it a void function to leave. A failure is still recorded, but show()
        // goes on and returns the card.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
        return card;
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        auth = fx->restore();
        signIn();
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        column = new QVBoxLayout(window.get());
    }
    void cleanup()
    {
        // The cards live in the window and were given a plain pointer to auth, so they must go
        // before it. The fixture that produced auth goes last.
        window.reset();
        auth.reset();
        fx.reset();
    }

    void boardShowsTheDay()
    {
        fx->server.enqueue(CannedReply::json(200, object(kBoard)));
        auto *board = show(new MorningBoard(auth.get(), window.get()));
        QVERIFY(board->isLoading());
        QVERIFY(board->findChild<QWidget *>(u"MorningBoardLoading"_s));
        QTRY_VERIFY(!board->isLoading());
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/morning-board"_s);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer t-owner"));
        QVERIFY(board->isVisible());
        // In order: children 7/9, staff 2/3, one sick, two children with overdue payments, three
        // unread messages, three classes.
        QCOMPARE(textsShownIn(board, u"MorningBoardFigureValue"_s),
                 (QStringList{u"7/9"_s, u"2/3"_s, u"1"_s, u"2"_s, u"3"_s, u"3"_s}));
        QStringList subtitles;
        for (auto *label : board->findChildren<ElidedLabel *>(u"MorningBoardFigureSubtitle"_s))
            subtitles.append(label->text());
        // 7/9 is 77.8 and becomes 78%, 2/3 is 66.7 and becomes 67%, and 987.6 becomes 988. The
        // last subtitle counts the two classes marked "shortage".
        QCOMPARE(subtitles,
                 (QStringList{u"78% נוכחות"_s, u"67% נוכחות"_s, u"חופשה: 0"_s, u"988 ₪"_s, u"ממתינות לקריאה"_s,
                              u"2 עם חוסר צוות"_s}));

        // The class list opens on a tap and shows the rows as sent.
        QVERIFY(textsShownIn(board, u"MorningBoardClassText"_s).isEmpty());
        auto *toggle = board->findChild<QWidget *>(u"MorningBoardClassToggle"_s);
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(textsShownIn(board, u"MorningBoardClassText"_s).size(), 3);
        QCOMPARE(textsShownIn(board, u"MorningBoardClassText"_s).first(),
                 u"כיתת החצבים — 12 ילדים, 2 מטפלות (צריך 3)"_s);
        // Only the status decides the badge here: the two "shortage" rows are short, and the row
        // sent without a status counts as fine.
        QCOMPARE(board->findChildren<QLabel *>(u"MorningBoardClassShort"_s).size(), 2);
        QCOMPARE(board->findChildren<QLabel *>(u"MorningBoardClassOk"_s).size(), 1);
        QVERIFY(board->findChild<QLabel *>(u"MorningBoardArrowUp"_s));
        saveShot(window.get(), u"owner_morning_board_open"_s);

        // The refresh loads again; a failure then hides the board.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        auto *refresh = board->findChild<QToolButton *>(u"MorningBoardRefresh"_s);
        QCOMPARE(refresh->toolTip(), u"רענון"_s);
        refresh->click();
        // Waiting for the load to start comes first; otherwise the next wait could pass on the
        // finished state of the first load.
        QTRY_VERIFY(board->isLoading());
        QTRY_VERIFY(!board->isLoading());
        QCOMPARE(fx->server.count(), 2);
        QVERIFY(board->hasError());
        QVERIFY(!board->isVisible());
    }

    // Three of the four replies come with status 200, so success of the request alone must not
    // bring the board up: it needs a "cards" object.
    void boardHidesWithoutCards_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no cards") << 200 << QByteArray(R"({"success": true})");
        QTest::newRow("cards not an object") << 200 << QByteArray(R"({"cards": [1, 2]})");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "x"})");
        QTest::newRow("unreadable") << 200 << QByteArray("<html>");
    }
    void boardHidesWithoutCards()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        fx->server.enqueue(CannedReply::text(status, body));
        auto *board = show(new MorningBoard(auth.get(), window.get()));
        QTRY_VERIFY(!board->isLoading());
        QVERIFY(!board->isVisible());
        QVERIFY(visibleTexts(board).isEmpty());
    }

    void boardWithoutClasses()
    {
        // An empty "cards" content is still a board: the missing attendance reads as 0/0, and with
        // no classes the list is not built at all.
        fx->server.enqueue(CannedReply::json(200, object(R"({"cards": {"classes": []}})")));
        auto *board = show(new MorningBoard(auth.get(), window.get()));
        QTRY_VERIFY(!board->isLoading());
        QVERIFY(board->isVisible());
        QCOMPARE(textsShownIn(board, u"MorningBoardFigureValue"_s).first(), u"0/0"_s);
        QVERIFY(!board->findChild<QWidget *>(u"MorningBoardClassList"_s));
    }

    void alertsShowAndDismiss()
    {
        fx->server.enqueue(CannedReply::json(200, object(kAlerts)));
        auto *card = show(new SmartAlertsCard(auth.get(), window.get()));
        QVERIFY(!card->isVisible());
        QTRY_VERIFY(!card->isLoading());
        QCOMPARE(fx->server.last().apiPath(), u"/owner/smart-alerts"_s);
        QTRY_VERIFY(card->isVisible());
        const QList<QWidget *> tiles = card->findChildren<QWidget *>(u"SmartAlertTile"_s);
        QCOMPARE(tiles.size(), 4);
        // The first tile's colour follows its type, "late_employees"; the last alert has no type
        // and gets the fallback colour and icon. Its missing message still yields a label, with
        // empty text.
        QCOMPARE(tiles.at(0)->property("colorToken").toString(), u"alertDeepPurple"_s);
        QCOMPARE(tiles.at(3)->property("colorToken").toString(), u"alertBlue"_s);
        QCOMPARE(tiles.at(3)->property("iconKey").toString(), u"warning_2"_s);
        QCOMPARE(textsShownIn(card, u"SmartAlertMessage"_s).at(3), QString());
        // Every tile: the bold title over the smaller message in the softer colour.
        for (QWidget *tile : tiles) {
            const auto *title = tile->findChild<QLabel *>(u"SmartAlertTitle"_s);
            const auto *message = tile->findChild<QLabel *>(u"SmartAlertMessage"_s);
            QCOMPARE(title->font().pixelSize(), 14);
            QVERIFY(title->font().bold());
            QCOMPARE(title->palette().color(QPalette::WindowText), QColor::fromRgba(AppTheme::kText));
            QCOMPARE(message->font().pixelSize(), 13);
            QVERIFY(!message->font().bold());
            QCOMPARE(message->palette().color(QPalette::WindowText), QColor::fromRgba(AppTheme::kSecondaryText));
        }
        saveShot(window.get(), u"owner_smart_alerts"_s);

        // A failed dismissal keeps the alert.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        // One spy serves the whole test, so its size grows by one with each dismissal, failed ones
        // included. The signal's first argument tells whether it succeeded.
        QSignalSpy done(card, &SmartAlertsCard::dismissFinished);
        auto *close = tiles.at(0)->findChild<QToolButton *>(u"SmartAlertDismiss"_s);
        QCOMPARE(close->toolTip(), u"סגור התראה"_s);
        close->click();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(card->alerts().size(), 4);

        // Both copies of the id go together.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // The same button is pressed again, so a failed dismissal has to leave the tile in place
        // and its button usable.
        close->click();
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(fx->server.last().verb, QByteArray("POST"));
        QCOMPARE(fx->server.last().rawPath.right(int(qstrlen("/owner/smart-alerts/late-staff/dismiss"))),
                 QByteArray("/owner/smart-alerts/late-staff/dismiss"));
        // Four alerts less the two sharing "late-staff" leaves two, after a single request.
        QCOMPARE(card->alerts().size(), 2);
        QTRY_COMPARE(card->findChildren<QWidget *>(u"SmartAlertTile"_s).size(), 2);

        // An id with path signs stays one segment of the path.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        card->dismiss(u"a/b?c"_s);
        QTRY_COMPARE(done.size(), 3);
        // The raw path is checked because decoding would hide the difference: "/" must travel as
        // %2F and "?" as %3F. Unescaped, the slash would split the id into two segments and the
        // question mark would start a query.
        QVERIFY2(fx->server.last().rawPath.endsWith("/owner/smart-alerts/a%2Fb%3Fc/dismiss"),
                 fx->server.last().rawPath.constData());

        // The last one gone, the card goes too.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        card->dismiss(u"x"_s);
        QTRY_COMPARE(done.size(), 4);
        QVERIFY(card->alerts().isEmpty());
        QVERIFY(!card->isVisible());
    }

    // An empty, missing or mistyped list counts as having no alerts and is not an error; only the
    // refused request sets the error flag. The card stays hidden in each case.
    void alertsTakeNoSpace_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::newRow("no alerts") << 200 << QByteArray(R"({"alerts": []})") << false;
        QTest::newRow("alerts missing") << 200 << QByteArray(R"({"success": true})") << false;
        QTest::newRow("alerts not a list") << 200 << QByteArray(R"({"alerts": "x"})") << false;
        QTest::newRow("failure") << 403 << QByteArray(R"({"message": "x"})") << true;
    }
    void alertsTakeNoSpace()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        fx->server.enqueue(CannedReply::text(status, body, "application/json"));
        auto *card = show(new SmartAlertsCard(auth.get(), window.get()));
        QTRY_VERIFY(!card->isLoading());
        QCOMPARE(card->hasError(), error);
        QVERIFY(!card->isVisible());
        QCOMPARE(card->height() > 0 && card->isVisible(), false);
    }

    void resultsAfterRemovalAreDropped()
    {
        fx->server.enqueue(CannedReply::json(200, object(kAlerts)).delayed(200));
        fx->server.enqueue(CannedReply::json(200, object(kBoard)).delayed(200));
        QPointer<SmartAlertsCard> card = show(new SmartAlertsCard(auth.get(), window.get()));
        QPointer<MorningBoard> board = new MorningBoard(auth.get(), window.get());
        column->addWidget(board);
        // Both requests must have reached the server before the deletes, so that the replies are
        // truly under way. They are held for 200 ms and the wait below lasts 400 ms, so they fall
        // due after the widgets are gone; the test passes by getting through that wait unharmed.
        QTRY_COMPARE(fx->server.count(), 2);
        delete card;
        delete board;
        QTest::qWait(400);
        QVERIFY(!card && !board);
    }

    void nothingWithoutToken()
    {
        // The identity is cleared before the cards exist, so neither ever sees a token.
        auth->setIdentity({});
        auto *card = show(new SmartAlertsCard(auth.get(), window.get()));
        auto *board = new MorningBoard(auth.get(), window.get());
        column->addWidget(board);
        // Gives the event loop time to send a request, if one had been made, before the count is
        // checked. With no request there is nothing to end the load, so the board stays in its
        // loading state while the alerts card stays hidden.
        QTest::qWait(100);
        QCOMPARE(fx->server.count(), 0);
        QVERIFY(!card->isVisible());
        QVERIFY(board->isLoading());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
NUVELA_TEST_MAIN(TstOwnerDayCards)
#include "tst_owner_day_cards.moc"

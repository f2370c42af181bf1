// The debug screen: the masked token, the fifteen rows of a signed-in owner
// and that the copied text is exactly the lines shown.

#include "screens/admin/debug_state_screen.h"
#include "theme/theme.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Exercises the token masking through a data table and the screen through two direct
// constructions, one over a restored owner session and one with no provider. The signed-in case
// reads values from rows(), then builds the expected text from the visible labels and compares it
// with the clipboard after a click on the copy button. The masking table fixes the length limits
// that the token row of the screen relies on.
class TstDebugStateScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void maskedToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("shown");
        // 8 + 26 + 6 = 40 characters, so the 26 x's are what the mask has to hide.
        const QString forty = u"abcdefgh"_s + QString(26, u'x') + u"uvwxyz"_s;
        QTest::newRow("40") << forty << u"abcdefgh…uvwxyz"_s;
        // The first length that shows any characters: eight from the start and six from the end
        // leave I, J and K hidden. One character fewer, in the next row, gives the bare ellipsis.
        QTest::newRow("17") << u"ABCDEFGHIJKLMNOPQ"_s << u"ABCDEFGH…LMNOPQ"_s;
        QTest::newRow("16") << u"ABCDEFGHIJKLMNOP"_s << u"…"_s;
        QTest::newRow("short") << u"abc"_s << u"…"_s;
        QTest::newRow("empty") << QString() << u"(null)"_s;
    }
    void maskedToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, shown);
        QCOMPARE(debug_state::maskToken(token), shown);
        // A missing token reads the same as an empty one. This does not depend on the table, so it
        // repeats with each row.
        QCOMPARE(debug_state::maskToken(std::nullopt), u"(null)"_s);
    }

    void rowsOfASignedInOwner()
    {
        // Declared first and so destroyed last: the screen and the provider go before the server
        // and storage behind them.
        AuthTestFixture fx;
        RecordingUiBridge bridge;
        const QString token = u"0123456789abcdefghijklmnopqrstuvwxyzABCD"_s;
        fx.storeSession(u"owner"_s, token, u"ref"_s, u"12"_s);
        auto auth = fx.restoreWithProbe();
        QVERIFY(auth->isAuthenticated());
        DebugStateScreen screen(auth.get());
        screen.resize(500, 700);
        screen.show();
        // The wait ends once the second row reads something other than "...", the text signedOut()
        // finds in the version row straight after construction.
        QTRY_VERIFY(!screen.rows().at(1).second.startsWith(u"..."_s) || screen.rows().at(1).second != u"..."_s);

        QHash<QString, QString> values;
        // The hash gives lookup by key but loses order and merges equal keys, so the count and the
        // first row are checked on rows() itself.
        for (const auto &[key, value] : screen.rows())
            values.insert(key, value);
        QCOMPARE(screen.rows().size(), 15);
        QCOMPARE(screen.rows().first().first, u"platform"_s);
        QCOMPARE(values.value(u"platform"_s), u"linux"_s);
        QCOMPARE(values.value(u"isAuthenticated"_s), u"true"_s);
        QCOMPARE(values.value(u"userType"_s), u"owner"_s);
        QCOMPARE(values.value(u"primaryUserType"_s), u"owner"_s);
        QCOMPARE(values.value(u"isInImpersonation"_s), u"false"_s);
        QCOMPARE(values.value(u"daycareId"_s), u"12"_s);
        QCOMPARE(values.value(u"daycareName"_s), u"(null)"_s);
        // The replacement gives "01234567…yzABCD": the first eight and last six of the 40
        // characters.
        QCOMPARE(values.value(u"token"_s), u"01234567…zABCD"_s.replace(u"zABCD"_s, u"yzABCD"_s));
        QVERIFY(values.value(u"viewport"_s).contains(u" × "_s));

        // The copy holds the fifteen lines shown, the masked token, never the token.
        QStringList shown;
        const QList<QLabel *> keys = screen.findChildren<QLabel *>(u"DebugStateKey"_s);
        const QList<QLabel *> texts = screen.findChildren<QLabel *>(u"DebugStateValue"_s);
        QCOMPARE(keys.size(), 15);
        // Keys and values are paired by index, so this needs one value label per key, found in the
        // same order.
        for (qsizetype i = 0; i < keys.size(); ++i)
            shown.append(keys.at(i)->text() + u": "_s + texts.at(i)->text());
        screen.findChild<QToolButton *>(u"DebugStateCopy"_s)->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, shown.join(u'\n'));
        // The comparison above would still pass if a label showed the whole token, so its absence
        // is checked separately.
        QVERIFY(!copied.contains(token));
        QCOMPARE(bridge.snacks, QStringList{u"Copied to clipboard"_s});
    }

    void signedOut()
    {
        // A null provider counts as signed out, so no fixture is needed.
        DebugStateScreen screen(nullptr);
        QHash<QString, QString> values;
        for (const auto &[key, value] : screen.rows())
            values.insert(key, value);
        // The rows are read with no event loop run since construction, so the version still has
        // its placeholder.
        QCOMPARE(values.value(u"version"_s), u"..."_s);
        QCOMPARE(values.value(u"isAuthenticated"_s), u"false"_s);
        QCOMPARE(values.value(u"userType"_s), u"(null)"_s);
        QCOMPARE(values.value(u"token"_s), u"(null)"_s);
    }
};

NUVELA_TEST_MAIN(TstDebugStateScreen)
#include "tst_debug_state_screen.moc"

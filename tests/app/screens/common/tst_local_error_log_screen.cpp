// The device's error log screen: titles and copied texts of entries, and
// that clearing asks first and "ביטול" keeps every entry.

#include "screens/common/local_error_log_screen.h"
#include "services/shell/local_error_log.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/fake_preferences.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Runs the error log screen inside a real Navigator on entries written through LocalErrorLog, and
// checks entryToText by itself from a table of entries. The clearing test records its two entries
// before it pushes the screen, so the screen's own load has to find them, and it reads nothing
// until reloadEnded has come. It then goes through the clearing question twice, first refusing and
// then confirming. After both answers it compares the stored log as well as the entries the screen
// holds.
class TstLocalErrorLogScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void texts_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("text");
        // Without a time the first line is a dash; the context and message lines follow as usual.
        QTest::newRow("no t") << QVariantMap{{u"context"_s, u"api"_s}, {u"message"_s, u"m"_s}} << u"—\napi\nm"_s;
        // An empty context without a code drops the middle line altogether: two lines come out,
        // not three with a blank one between.
        QTest::newRow("empty context, no code")
            << QVariantMap{{u"t"_s, u"2025-01-31T09:45:02"_s}, {u"context"_s, u""_s}, {u"message"_s, u"boom"_s}}
            << u"31/01/25 09:45:02\nboom"_s;
        // A time that can't be parsed is shown as it stands. Context and code share one line, and
        // a missing message leaves no line break at the end.
        QTest::newRow("code") << QVariantMap{{u"t"_s, u"later"_s}, {u"context"_s, u"sync"_s}, {u"code"_s, u"warn"_s}}
                              << u"later\nsync · warn"_s;
    }
    void texts()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, text);
        QCOMPARE(local_error_log_ui::entryToText(entry), text);
    }

    void clearingAsksFirst()
    {
        // Declared before the navigator, so both outlive the screen: locals are destroyed in
        // reverse order.
        FakePreferences prefs;
        RecordingUiBridge bridge;
        // Each write is waited for before the next starts, which fixes the order of the two
        // entries.
        QCoro::waitFor(LocalErrorLog::record(u"api"_s, u"first"_s));
        QCoro::waitFor(LocalErrorLog::record(u"sync"_s, u"second"_s, u"E1"_s));
        Navigator nav;
        nav.push(new QWidget, {u"home"_s});
        nav.resize(500, 800);
        nav.show();
        auto *screen = new LocalErrorLogScreen;
        QSignalSpy loaded(screen, &LocalErrorLogScreen::reloadEnded);
        nav.push(screen, {u"/local-error-log"_s});
        // wait() counts only signals that come after it starts, so the load has to end after
        // push() has returned.
        QVERIFY(loaded.wait(5000));
        QCOMPARE(screen->entries().size(), 2);
        // The first subtitle is that of the entry recorded last: the newest stands on top.
        QCOMPARE(screen->findChildren<QLabel *>(u"LocalErrorEntrySubtitle"_s).first()->text(), u"sync · E1"_s);

        screen->copyAll();
        // Two entries are joined by one separator, with none before the first or after the last.
        QCOMPARE(QGuiApplication::clipboard()->text().count(u"\n\n---\n\n"_s), 1);
        QCOMPARE(bridge.snacks.last(), u"הועתקו 2 רישומים ✓"_s);

        QSignalSpy cleared(screen, &LocalErrorLogScreen::clearEnded);
        screen->findChild<QPushButton *>(u"LocalErrorLogClear"_s)->click();
        QPushButton *no = nullptr;
        // The dialog is looked for under the navigator, not the screen, and polled for because it
        // opens after the click. The inner parentheses make the assignment the tested value.
        QTRY_VERIFY((no = nav.findChild<QPushButton *>(u"LocalErrorLogClearCancel"_s)));
        no->click();
        // clearEnded is emitted after a refusal too, so its count shows that the answer has been
        // handled before the log is compared.
        QTRY_COMPARE(cleared.count(), 1);
        QCOMPARE(QCoro::waitFor(LocalErrorLog::load()).size(), 2);
        QCOMPARE(screen->entries().size(), 2);
        // The first dialog has to be gone before the button is pressed again, or the next search
        // could find the old dialog's confirm button.
        QTRY_VERIFY(!nav.findChild<QPushButton *>(u"LocalErrorLogClearCancel"_s));

        screen->findChild<QPushButton *>(u"LocalErrorLogClear"_s)->click();
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav.findChild<QPushButton *>(u"LocalErrorLogClearConfirm"_s)));
        yes->click();
        QTRY_COMPARE(cleared.count(), 2);
        QVERIFY(QCoro::waitFor(LocalErrorLog::load()).isEmpty());
        QVERIFY(screen->entries().isEmpty());
        QCOMPARE(bridge.snacks.last(), u"היומן נמחק"_s);
        // With no entries left there is nothing to clear, so the button is disabled.
        QVERIFY(!screen->findChild<QPushButton *>(u"LocalErrorLogClear"_s)->isEnabled());
    }
};

NUVELA_TEST_MAIN(TstLocalErrorLogScreen)
#include "tst_local_error_log_screen.moc"

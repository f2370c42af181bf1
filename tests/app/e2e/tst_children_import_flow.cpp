// The children report, the spreadsheet import and the form parity table end
// to end: the role router against the local backend. The demo owner opens
// "דוח ילדים" from "דוחות" and filters it by a class; the owner of daycare 2
// (whose layout has no drawer nodes) imports the sample CSV from the fixed
// drawer's "📥 ייבוא מאקסל", giving its one unmatched field a column; a
// support administrator acting for daycare 1 opens the parity table.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/children/children_report_screen.h"
#include "screens/owner/children/excel_import_screen.h"
#include "screens/owner/children/form_parity_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "widgets/frame/navigator.h"

#include "support/fake_file_picker.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

const QString kSample =
    QStringLiteral(NUVELA_TEST_SOURCE_DIR "/../tools/local_backend/seed/children_import_sample.csv");

// A copy of the sample whose last-name caption reads "משפחה", which the
// server does not know; empty when it could not be written.
QString sampleWithUnknownCaption(const QTemporaryDir &dir)
{
    QFile in(kSample);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(in.readAll());
    text.replace(text.indexOf(u"שם משפחה"_s), 8, u"משפחה"_s);
    const QString path = dir.filePath(u"kids.csv"_s);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        return {};
    return path;
}

} // namespace

class TstChildrenImportFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *page() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        QTest::qWait(200);
        saveShot(window->root.get(), u"children_import_flow_"_s + name);
    }
    static qsizetype shownCards(QWidget *root)
    {
        qsizetype count = 0;
        for (QWidget *card : root->findChildren<QWidget *>(u"ChildrenReportChild"_s))
            count += card->isVisibleTo(root);
        return count;
    }
    void restart()
    {
        // Each flow signs in afresh.
        if (router && auth()->token())
            (void)runTask(auth()->logout());
        stopRouter();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
    }
    void init() { restart(); }
    void cleanupTestCase() { stopAll(); }

    void ownerFiltersTheChildrenReport()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty(), 15000);
        const qsizetype everyone = scope->owner()->children().size();
        home->findChild<QToolButton *>(u"OwnerTabButton_reports"_s)->click();
        ReportLinkCard *link = nullptr;
        for (ReportLinkCard *card : home->findChildren<ReportLinkCard *>())
            if (card->title() == u"דוח ילדים")
                link = card;
        QVERIFY(link);
        link->tap();
        QTRY_VERIFY_WITH_TIMEOUT(page<ChildrenReportScreen>(), 10000);
        QPointer<ChildrenReportScreen> report = page<ChildrenReportScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(report->classPicker()->count() > 1 && !scope->owner()->isLoading(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shownCards(report) > 0, 15000);
        shoot(u"1_report"_s);

        // One class only.
        const int at = report->classPicker()->findText(u"כיתת החצבים"_s);
        QVERIFY(at > 0);
        QSignalSpy loaded(report.data(), &ChildrenReportScreen::loadEnded);
        report->classPicker()->setCurrentIndex(at);
        report->classPicker()->activated(at);
        QVERIFY(loaded.wait(15000));
        // The first load may still end before the class's own one.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty() && scope->owner()->children().size() < everyone
                                     && !scope->owner()->isLoading(),
                                 15000);
        const QList<Child> shown = scope->owner()->children();
        QVERIFY(!shown.isEmpty() && shown.size() < everyone);
        for (const Child &child : shown)
            QCOMPARE(child.className.value_or(QString()), u"כיתת החצבים"_s);
        QCOMPARE(shownCards(report), shown.size());
        shoot(u"2_filtered"_s);

        // Closing it leaves the shared list whole again.
        navigator->pop();
        QTRY_COMPARE_WITH_TIMEOUT(scope->owner()->children().size(), everyone, 15000);
    }

    void northOwnerImportsTheSampleSheet()
    {
        FakeFilePicker picker; // answers every file dialog with the project's sample
        picker.answer = kSample;
        auto *home = signInHome<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        // Daycare 2's layout has no drawer nodes: the fixed drawer has the row.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"📥 ייבוא מאקסל"_s), 15000);
        home->drawer()->itemLabelled(u"📥 ייבוא מאקסל"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<ExcelImportScreen>(), 10000);
        QPointer<ExcelImportScreen> screen = page<ExcelImportScreen>();
        shoot(u"3_import"_s);

        // The project's sample, as a new owner imports it: the preview, then every row.
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<ExcelPreviewDialog>(), 15000);
        QCOMPARE(page<ExcelPreviewDialog>()->findChildren<QLabel *>(u"ExcelPreviewRow"_s).size(), 3);
        page<ExcelPreviewDialog>()->findChild<QPushButton *>(u"ExcelPreviewConfirm"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->resultLabel()->text(), u"הצלחות: 3, כשלונות: 0"_s, 15000);
        QCOMPARE(lastSnack(), u"הייבוא הושלם"_s);

        // A sheet whose "משפחה" is no caption the server knows: without the
        // flexible switch every row is refused, and the screen says so.
        QTemporaryDir dir;
        picker.answer = sampleWithUnknownCaption(dir);
        QVERIFY(!picker.answer->isEmpty());
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<ExcelPreviewDialog>(), 15000);
        page<ExcelPreviewDialog>()->findChild<QPushButton *>(u"ExcelPreviewConfirm"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->resultLabel()->text().startsWith(u"הצלחות: 0, כשלונות: 3"_s), 15000);
        QVERIFY2(screen->resultLabel()->text().contains(u"שורה 2: חסר שם משפחה"_s),
                 qPrintable(screen->resultLabel()->text()));
        QCOMPARE(lastSnack(), u"לא יובאו שורות: 3 שורות נדחו. הפירוט במסך."_s);
        shoot(u"3b_refused"_s);

        // Flexibly, the owner gives the last name its column.
        screen->flexibleSwitch()->setChecked(true);
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<ExcelColumnMappingDialog>(), 15000);
        auto *mapping = page<ExcelColumnMappingDialog>();
        QComboBox *lastName = mapping->pickerFor(u"last_name"_s);
        QVERIFY(lastName);
        QCOMPARE(mapping->findChildren<QComboBox *>().size(), 1);
        lastName->setCurrentIndex(lastName->findData(1));
        shoot(u"4_mapping"_s);
        mapping->continueButton()->click();

        // With that column given nothing is left unrecognised: the rows.
        QTRY_VERIFY_WITH_TIMEOUT(page<ExcelPreviewDialog>(), 15000);
        QCOMPARE(page<ExcelPreviewDialog>()->findChildren<QLabel *>(u"ExcelPreviewRow"_s).size(), 3);
        shoot(u"5_preview"_s);
        page<ExcelPreviewDialog>()->findChild<QPushButton *>(u"ExcelPreviewConfirm"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->resultLabel()->text(), u"הצלחות: 3, כשלונות: 0"_s, 15000);
        QCOMPARE(lastSnack(), u"הייבוא הושלם"_s);
        shoot(u"6_imported"_s);

        const QJsonArray children = backend->send("GET", u"/owner/children"_s, {}, auth()->token().value_or(QString()))
                                        .json()
                                        .value(u"children"_s)
                                        .toArray();
        QStringList names;
        for (const QJsonValue &child : children)
            names << child[u"first_name"].toString() + u' ' + child[u"last_name"].toString();
        QVERIFY2(names.contains(u"יואב סלע"_s) && names.contains(u"תמר אופיר"_s), qPrintable(names.join(u", ")));
    }

    void supportAdministratorOpensTheParityTable()
    {
        QVERIFY(signIn(u"0509876543"_s, u"support_admin"_s).isEmpty());
        const auto assumed = runTask(auth()->supportAssumeDaycare(1));
        QVERIFY(assumed.ok());
        auto *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        const QString row = u"📋 השוואת שדות טפסים (פיתוח)"_s;
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(row), 15000);
        home->drawer()->itemLabelled(row)->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<FormParityScreen>(), 10000);
        QCOMPARE(page<FormParityScreen>()->findChildren<QWidget *>(u"FormParityRow"_s).size(), 37);
        shoot(u"7_parity"_s);
    }
};

NUVELA_TEST_MAIN(TstChildrenImportFlow)
#include "tst_children_import_flow.moc"

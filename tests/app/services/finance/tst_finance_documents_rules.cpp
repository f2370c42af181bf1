// The finance documents tab's rules without widgets: the list request its
// filters make, the reading of a list reply, a document card's lines, the
// tools' running totals and closing texts, the sync card's texts and
// stages; and the tags' and connections' readers.

#include "services/finance/finance_connections_rules.h"
#include "services/finance/finance_documents_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace docs = nuvela::finance_docs;
namespace links = nuvela::finance_links;

namespace {

// Feeds small JSON replies and hand-set filters to the finance_docs and finance_links functions
// and compares the values and Hebrew texts they return. docsObject turns a literal into the reply
// object; text that is not a JSON object gives an empty one, so a typo in a literal shows up as
// missing fields, not as a parse error. State lives in structs the caller owns: the tab and pager
// functions change Filters and listQuery reads it, while a tool's run struct collects its batches
// before the closing text is made. The order of calls inside such a slot therefore matters.
QJsonObject docsObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// A slot ending in _data fills the table for the slot with the same name before it; Qt Test pairs
// them by name, so rename both together.
class TstFinanceDocumentsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listQueryFollowsTheFilters()
    {
        // The finance month is passed in beside the filters and supplies the month and year that
        // the filters leave open.
        const QDate march(2025, 3, 1);
        docs::Filters filters;
        QVERIFY(docs::changeTab(filters, u"credit"_s));
        QVERIFY(docs::changeCreditSubTab(filters, u"credit-from-vendors"_s));
        docs::ListQuery query = docs::listQuery(filters, march);
        QCOMPARE(query.creditSubTab, std::optional<QString>(u"credit-from-vendors"_s));
        QCOMPARE(query.month, u"3"_s);
        QCOMPARE(query.year, u"2025"_s);
        QVERIFY(!query.payrollSubTab);

        // Another tab drops the sub-tab, which starts again at "all-credits".
        filters.page = 4;
        // The page was set to 4 just above, so the 1 in the next query shows that changing the tab
        // also goes back to the first page.
        QVERIFY(docs::changeTab(filters, u"expense"_s));
        query = docs::listQuery(filters, march);
        QVERIFY(!query.creditSubTab);
        QCOMPARE(filters.creditSubTab, u"all-credits"_s);
        QCOMPARE(query.page, 1);
        // Choosing the tab that is already shown reports no change.
        QVERIFY(!docs::changeTab(filters, u"expense"_s));

        // The panel open with only a year: that year and the finance month.
        filters.advancedOpen = true;
        filters.advancedYear = u"2024"_s;
        query = docs::listQuery(filters, march);
        QCOMPARE(query.year, u"2024"_s);
        QCOMPARE(query.month, u"3"_s);
        // A source alone is not sent; with the year it is.
        filters.source = u"email"_s;
        // The year 2024 is still set from the step above, which is why the source goes out here.
        // Once the year is reset the source stays in the filters but is left out of the query.
        QCOMPARE(docs::listQuery(filters, march).source, std::optional<QString>(u"email"_s));
        filters.advancedYear.reset();
        QVERIFY(!docs::listQuery(filters, march).source);
        // Closing the panel drops every advanced filter.
        filters.advancedYear = u"2024"_s;
        // The year is set again before the panel closes, so the return to 2025 comes from the
        // closed panel and not from a missing year.
        filters.advancedOpen = false;
        query = docs::listQuery(filters, march);
        QCOMPARE(query.year, u"2025"_s);
        QVERIFY(!query.source);

        // A search of spaces is none; one of text is trimmed.
        filters.searchText = u"   "_s;
        QVERIFY(!docs::listQuery(filters, march).search);
        filters.searchText = u"  חשמל "_s;
        QCOMPARE(docs::listQuery(filters, march).search, std::optional<QString>(u"חשמל"_s));

        // The pager never leaves 1 … total pages.
        filters.page = 1;
        // goPage takes a step and the page total, and returns whether the page moved: from 1 a
        // step back is refused, two steps forward reach 3, and the next is refused.
        QVERIFY(!docs::goPage(filters, -1, 3));
        QVERIFY(docs::goPage(filters, 1, 3));
        QVERIFY(docs::goPage(filters, 1, 3));
        QVERIFY(!docs::goPage(filters, 1, 3));
        QCOMPARE(filters.page, 3);
    }

    void listReplies()
    {
        const docs::ListPage page = docs::readListReply(docsObject(
            R"({"documents":[{"id":1},"x"],"total":21.9,"total_pages":3,"counts":{"all":21,"income":null},
                "sync_status":{"enabled":true}})"));
        QCOMPARE(page.documents.size(), 2);
        // The text "x" keeps its place as an empty object, so the list stays as long as the one in
        // the reply.
        QVERIFY(page.documents.at(1).isEmpty());
        // A fractional total is cut, not rounded: 21.9 gives 21.
        QCOMPARE(page.total, 21);
        QCOMPARE(page.page, 1);
        QCOMPARE(page.totalPages, 3);
        // The default of -1 tells a null count read as 0 from a key that was dropped.
        QCOMPARE(page.counts->value(u"income"_s, -1), 0);
        QVERIFY(page.syncStatus);
        // Without counts the previous ones stay; without a status the card goes.
        const docs::ListPage bare = docs::readListReply(docsObject(R"({"documents":null})"));
        // A null document list is accepted as empty, unlike the object in the same place below,
        // which throws. Numeric text is refused there too: neither "5" as the total nor "3" as a
        // count is converted.
        QVERIFY(!bare.counts);
        QVERIFY(!bare.syncStatus);
        QCOMPARE(bare.totalPages, 1);
        // Values of the wrong kind fail the load.
        for (const char *bad : {R"({"documents":{}})", R"({"total":"5"})", R"({"counts":{"all":"3"}})"})
            QVERIFY_THROWS_EXCEPTION(std::exception, docs::readListReply(docsObject(bad)));
        // A known count is shown even when it is 0; without a count the chip has no brackets at
        // all.
        QCOMPARE(docs::chipText(docs::categoryTabs().at(2), {{u"income"_s, 0}}), u"📥 הכנסות (0)"_s);
        QCOMPARE(docs::chipText(docs::categoryTabs().at(0), {}), u"📋 הכל"_s);
    }

    void cardLines_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("suspicious");
        // The status is matched whatever its case, and the number 1 counts as a set flag.
        QTest::newRow("grouped amount, ISO date, paid in capitals")
            << R"({"amount":1250.5,"document_date":"2025-03-07","payment_status":"PAID","has_issues":1})"
            << u"1,250.5 ILS"_s << u"07/03/2025"_s << u"שולם"_s << true;
        // 99.999 rounds to 100.00 at two places and loses its zeros. The date cannot be read, so
        // its first ten characters are shown. The text "1" counts as a set flag.
        QTest::newRow("text amount, unreadable date cut, cancelled")
            << R"({"amount":"99.999","currency":"USD","document_date":"07-03-2025 xyzab","payment_status":"canceled","has_issues":"1"})"
            << u"100 USD"_s << u"07-03-2025"_s << u"בוטל"_s << true;
        // An amount of 0 shows nothing, created_at stands in for the missing document date, and an
        // empty status reads as pending. Unlike "1", the text "true" does not set the flag.
        QTest::newRow("no amount, created_at, empty status, flag as text true")
            << R"({"amount":0,"created_at":"2025-01-02T10:00:00","payment_status":"","has_issues":"true"})" << QString()
            << u"02/01/2025"_s << u"ממתין"_s << false;
        // A negative amount is hidden like a zero one, and an unreadable date shorter than ten
        // characters is shown whole.
        QTest::newRow("negative and unreadable amounts, short text date")
            << R"({"amount":-5,"document_date":"soon"})" << QString() << u"soon"_s << u"ממתין"_s << false;
        QTest::newRow("no date at all") << R"({"amount":"abc"})" << QString() << QString() << u"ממתין"_s << false;
    }
    void cardLines()
    {
        QFETCH(QString, json);
        const QJsonObject doc = QJsonDocument::fromJson(json.toUtf8()).object();
        // QTEST compares the result with the named column of the current row, so the expected
        // values need no QFETCH.
        QTEST(docs::amountText(doc), "amount");
        QTEST(docs::dateText(doc), "date");
        QTEST(docs::paymentBadge(doc).text, "payment");
        QTEST(docs::isSuspicious(doc), "suspicious");
    }

    void cardTexts()
    {
        QCOMPARE(docs::title(docsObject(R"({"subject":"חשבונית"})")), u"חשבונית"_s);
        // Empty strings count as missing, so with neither a vendor nor a subject the generic word
        // for a document is used.
        QCOMPARE(docs::title(docsObject(R"({"vendor_name":"","subject":""})")), u"מסמך"_s);
        // The type is recognised here despite its capitals and the space between the words.
        QCOMPARE(docs::typeIcon(docsObject(R"({"document_type":"Bank Statement"})")), u"🏦"_s);
        QCOMPARE(docs::typeIcon(docsObject(R"({"document_type":"invoice"})")), u"📎"_s);
        QVERIFY(docs::isExpense(docsObject(R"({"income_type":"הוצאה"})")));
        QVERIFY(!docs::isExpense(docsObject(R"({})")));
        // Flagged without a stated kind of issue, the document gets the general word for
        // suspicious.
        QCOMPARE(docs::issueType(docsObject(R"({"has_issues":true})")), u"חשוד"_s);
        QCOMPARE(docs::detailsLine(docsObject(R"({"document_number":"A-1","source":"email"})")),
                 u"מס׳ A-1  •  מקור: email"_s);
        // An empty source is left out together with its label, and the line ends up empty.
        QCOMPARE(docs::detailsLine(docsObject(R"({"source":""})")), QString());
        QCOMPARE(docs::groupedNumber(1234567.891), u"1,234,567.89"_s);

        // Failed text recognition does not turn the upload into an error: the text says it was
        // uploaded without OCR, and a warning is set.
        const docs::SnackText noOcr = docs::uploadOutcome(docsObject(R"({"ocr_failed":true})"));
        QCOMPARE(noOcr.text, u"הועלה ללא OCR"_s);
        QVERIFY(noOcr.warning);
        // The reply's own message is shown when there is one; the next line has none and gets the
        // default text.
        QCOMPARE(docs::uploadOutcome(docsObject(R"({"message":"נשמר"})")).text, u"נשמר"_s);
        QCOMPARE(docs::uploadOutcome(docsObject(R"({})")).text, u"הועלה בהצלחה"_s);
    }

    void toolRuns()
    {
        docs::AiRun ai;
        docs::ToolProgress shown = docs::addAiBatch(
            ai, docsObject(R"({"processed":5,"success_count":4,"errors":1,"total_processed":5,"total_pending":7})"));
        QCOMPARE(shown.processed, 5);
        // The pending number counts what is still to come, so the total is 5 processed + 7 pending
        // = 12.
        QCOMPARE(shown.total, 12);
        QCOMPARE(ai.offset, 5);
        // Another batch follows when this one processed something and has_more is the boolean
        // true. Stopping at 0 processed keeps a reply that still promises more from repeating the
        // loop without progress.
        QVERIFY(!docs::aiGoesOn(docsObject(R"({"processed":0,"has_more":true})")));
        QVERIFY(!docs::aiGoesOn(docsObject(R"({"processed":3,"has_more":"true"})")));
        QVERIFY(docs::aiGoesOn(docsObject(R"({"processed":3,"has_more":true})")));
        QCOMPARE(docs::aiClosing(ai).text, u"עיבוד AI הסתיים — 4 הצלחות, 1 שגיאות"_s);
        // One error among five documents is enough for a warning.
        QVERIFY(docs::aiClosing(ai).warning);
        // Counts must be numbers; numeric text throws instead of being converted.
        QVERIFY_THROWS_EXCEPTION(std::exception, docs::addAiBatch(ai, docsObject(R"({"success_count":"4"})")));

        // The suspicious offsets grow by each batch's count; 5 fixed of 7 is ✓5 ✗2.
        docs::SuspiciousRun fix;
        // The run adds up both batches: 5 + 2 = 7 processed and 4 + 1 = 5 fixed, which leaves 7 -
        // 5 = 2 shown as errors.
        docs::addSuspiciousBatch(fix, docsObject(R"({"processed":5,"fixed":4,"remaining":2})"));
        QCOMPARE(fix.offset, 5);
        shown = docs::addSuspiciousBatch(fix, docsObject(R"({"processed":2,"fixed":1,"remaining":0})"));
        QCOMPARE(fix.offset, 7);
        QCOMPARE(shown.success, 5);
        QCOMPARE(shown.errors, 2);
        QCOMPARE(docs::suspiciousClosing(fix).text, u"תיקון חשודים הסתיים — 5 תוקנו מתוך 7"_s);
        // Documents left unfixed do not make the closing a warning, but a run in which nothing was
        // processed does.
        QVERIFY(!docs::suspiciousClosing(fix).warning);
        QVERIFY(docs::suspiciousClosing(docs::SuspiciousRun()).warning);

        docs::OcrRun ocr;
        shown = docs::addOcrBatch(ocr, docsObject(R"({"updated_count":3,"total_processed":50,"total_documents":120})"));
        // The next offset comes from total_processed, 50, and not from the 3 documents that were
        // updated.
        QCOMPARE(ocr.offset, 50);
        QCOMPARE(shown.total, 120);
        QCOMPARE(docs::ocrClosing(ocr), u"עיבוד OCR הסתיים — 3 מסמכים עודכנו"_s);

        const docs::CleanupClosing nothing = docs::cleanupClosing(docsObject(R"({"total_cleaned":0})"));
        QCOMPARE(nothing.text, u"נוקו 0 מסמכים"_s);
        // The flag lets a caller tell an empty cleanup apart without reading the text, which is
        // still given.
        QVERIFY(nothing.nothing);

        QCOMPARE(docs::progressFraction({0, 0, 0, 0, {}}), 0.0);
        QCOMPARE(docs::progressFraction({9, 4, 0, 0, {}}), 1.0);
        QCOMPARE(docs::progressText({}), u"מעבד..."_s);
    }

    void syncCard()
    {
        docs::SyncStatus status = docs::readSyncStatus(docsObject(R"({"connected_accounts":0})"));
        QCOMPARE(docs::syncTitle(status), u"אין חשבונות מחוברים"_s);
        QCOMPARE(docs::syncSubtitle(status), u"סנכרון אחרון: אף פעם"_s);
        status = docs::readSyncStatus(
            docsObject(R"({"enabled":"true","connected_accounts":2.7,"last_sync_at":" 2025-03-07 14:05:00 "})"));
        // The text "true" does not count as enabled; the flag has to be a boolean.
        QVERIFY(!status.active());
        // 2.7 accounts are cut to 2, and the spaces around the timestamp do not prevent it from
        // being read.
        QCOMPARE(docs::syncTitle(status), u"2 חשבונות מחוברים"_s);
        QCOMPARE(docs::syncSubtitle(status), u"סנכרון אחרון: 07/03/2025 14:05"_s);
        // The offset is ignored: the clock time is shown as written, 14:05. links::formatDate,
        // tested further down, applies it.
        QCOMPARE(docs::formatHebDateTime(u"2025-03-07T14:05:00+02:00"_s), u"07/03/2025 14:05"_s);
        QCOMPARE(docs::formatHebDateTime(u"אתמול"_s), u"אתמול"_s);

        const docs::SyncStatus running = docs::readSyncStatus(docsObject(R"({"running":true})"));
        // A running sync takes the title even though this reply names no connected accounts.
        QCOMPARE(docs::syncTitle(running), u"סנכרון פעיל כעת"_s);
        // With no progress object the status alone decides what the panel shows.
        QCOMPARE(docs::syncPanel(std::nullopt, running).emoji, u"🤖"_s);
        const struct {
            int percent;
            const char16_t *stage;
        } stages[] = {{32, u"מחפש מסמכים במייל..."}, {33, u"קופץ ממייל למייל..."}, {66, u"מוצא מסמכים ושומר..."}};
        // 32 and 33 stand on the two sides of the first stage's end, and 66 already belongs to the
        // third stage.
        for (const auto &row : stages) {
            const QJsonObject progress{{u"is_running"_s, true}, {u"progress_percent"_s, row.percent}};
            QCOMPARE(docs::syncPanel(progress, docs::SyncStatus()).stage, QString::fromUtf16(row.stage));
        }
        const docs::SyncPanel idle = docs::syncPanel(QJsonObject{{u"progress_percent"_s, 140}}, docs::SyncStatus());
        // 140 percent is held at 100. Since is_running is absent, the stage is the waiting text
        // whatever the percentage.
        QCOMPARE(idle.percent, 100);
        QCOMPARE(idle.stage, u"בהמתנה"_s);
        const docs::SyncProgress accounts = docs::readSyncProgress(docsObject(R"({"accounts":[{"email":"a@x"},3]})"));
        // The bare number 3 still makes an account, with default values, so the list keeps the
        // reply's length.
        QCOMPARE(accounts.accounts.size(), 2);
        QCOMPARE(accounts.accounts.at(1).status, u"idle"_s);

        // A refusal without a reason gets a default one after the error label.
        QCOMPARE(docs::toggleOutcome(docsObject(R"({"success":false})")).text, u"שגיאה: כשל בהפעלה"_s);
        QCOMPARE(docs::toggleOutcome(docsObject(R"({"success":true,"state":"running"})")).text, u"סנכרון הופעל"_s);
        // The number 1 is not taken for true, so this reply is a failure even though its state
        // says running.
        QCOMPARE(docs::toggleOutcome(docsObject(R"({"success":1,"state":"running"})")).success, false);
    }

    void tagColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        // Six digits get full opacity, FF, in front. With eight digits the first pair is the
        // opacity, as 80 is in 80D32F2F.
        QTest::newRow("six digits") << u"#388E3C"_s << quint32(0xFF388E3C);
        QTest::newRow("without the sign") << u"388e3c"_s << quint32(0xFF388E3C);
        QTest::newRow("eight digits") << u"80D32F2F"_s << quint32(0x80D32F2F);
        // The short form is not expanded. A wrong length and wrong digits have different fallback
        // greys, so the two rows expect different values.
        QTest::newRow("three digits") << u"#FFF"_s << quint32(0xFF9E9E9E);
        QTest::newRow("not hexadecimal") << u"#GGGGGG"_s << quint32(0xFF999999);
    }
    void tagColours()
    {
        QFETCH(QString, text);
        QTEST(links::parseHexColor(text), "argb");
    }

    void tagReaders()
    {
        QCOMPARE(links::tagId(docsObject(R"({"id":"12"})")), 12);
        // An id that cannot be read gives 0, not an exception.
        QCOMPARE(links::tagId(docsObject(R"({"id":"x"})")), 0);
        // A description takes the line before the usage count. The count may come as text, and a
        // count of 0 gives no line.
        QCOMPARE(links::tagSubtitle(docsObject(R"({"description":"d","usage_count":4})")), u"d"_s);
        QCOMPARE(links::tagSubtitle(docsObject(R"({"usage_count":"4"})")), u"נעשה שימוש 4 פעמים"_s);
        QCOMPARE(links::tagSubtitle(docsObject(R"({"usage_count":0})")), QString());
        QCOMPARE(links::deleteQuestion(docsObject(R"({})")), u"למחוק את התגית \"תגית\"?"_s);
        // The caller's fallback comes back unchanged when the tag has no colour.
        QCOMPARE(links::tagColor(docsObject(R"({})"), u"#999999"_s), u"#999999"_s);
        // An element that is not an object fails the whole list, while a missing list is an empty
        // one.
        QVERIFY_THROWS_EXCEPTION(std::exception, links::readTags(docsObject(R"({"tags":[1]})")));
        QCOMPARE(links::readTags(docsObject(R"({})")).size(), 0);
    }

    void connectionReaders()
    {
        QCOMPARE(links::formatDate(QJsonValue()), u"—"_s);
        // Here the offset is applied: 14:05 at +02:00 is shown as 12:05, the same moment in UTC.
        // The next row has no offset and keeps its clock time.
        QCOMPARE(links::formatDate(u"2025-03-07T14:05:00+02:00"_s), u"07/03/2025 12:05"_s);
        QCOMPARE(links::formatDate(u"2025-03-07 14:05:00"_s), u"07/03/2025 14:05"_s);
        QCOMPARE(links::formatDate(u"2025-03-07T14:05:00Z"_s), u"07/03/2025 14:05"_s);
        QCOMPARE(links::formatDate(u"לא ידוע"_s), u"לא ידוע"_s);

        const QList<QJsonObject> accounts =
            links::mapList(docsObject(R"({"a":[{"email":"a@x"},{"address":"b@x","provider":"GMAIL","id":"3"},{},7,
                                       {"email":"c@x","provider":"Outlook","sync_enabled":"1","id":0}]})")
                               .value(u"a"_s));
        // Five elements go in; the empty object and the number 7 are dropped, and the rest keep
        // their order.
        QCOMPARE(accounts.size(), 3);
        const links::EmailAccount first = links::readEmailAccount(accounts.at(0));
        // An account that names no provider is taken for Gmail.
        QCOMPARE(first.provider, u"Gmail"_s);
        QCOMPARE(first.lastSync, u"—"_s);
        QCOMPARE(first.id, 0);
        // The address key stands in when email is missing, and the id may be numeric text.
        QCOMPARE(links::readEmailAccount(accounts.at(1)).address, u"b@x"_s);
        QCOMPARE(links::readEmailAccount(accounts.at(1)).id, 3);
        // The text "1" does not switch the sync on.
        QVERIFY(!links::readEmailAccount(accounts.at(2)).syncEnabled);
        const QMap<QString, int> counts = links::providerCounts(accounts);
        // Names are counted in lower case: "GMAIL" and the account without a provider make 2.
        QCOMPARE(counts.value(u"gmail"_s), 2);
        QCOMPARE(counts.value(u"outlook"_s), 1);
        QCOMPARE(links::providers().size(), 6);
        // The position matters: IMAP is expected for the fifth provider, so a new entry before it
        // shifts this index.
        QCOMPARE(links::providers().at(4).method, u"IMAP"_s);

        // The number 1 marks the primary connection and the text "1" does not, unlike
        // docs::isSuspicious, which accepts both.
        QVERIFY(!links::readCloudConnection(docsObject(R"({"is_primary":"1"})")).primary);
        QVERIFY(links::readCloudConnection(docsObject(R"({"is_primary":1})")).primary);
        // A phone number alone is not enough; an office name that is not empty makes the
        // accountant configured.
        QVERIFY(!links::accountantConfigured(docsObject(R"({"a":{"office_name":"","phone":"03"}})").value(u"a"_s)));
        const QJsonValue office = docsObject(R"({"a":{"office_name":"משרד"}})").value(u"a"_s);
        QVERIFY(links::accountantConfigured(office));
        // A single field is filled in, so there is a single row.
        QCOMPARE(links::accountantRows(office).size(), 1);
        QVERIFY(!links::accountantConfigured(QJsonArray{1}));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFinanceDocumentsRules)
#include "tst_finance_documents_rules.moc"

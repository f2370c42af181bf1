#pragma once

// What the finance documents tab derives without widgets: its category
// tabs, sub-tabs and filter options, the list request its filters make,
// the reading of a list reply, a document card's lines, the upload's
// outcome, the maintenance tools' progress and closing texts, and the
// mail-sync card and progress panel.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace nuvela::finance_docs {

struct Option {
    QString key; // the value sent; empty for "all"
    QString label;
};

struct CategoryTab {
    QString key;
    QString emoji;
    QString label;
    quint32 color;
};

// "all", "expense", "income", "credit", "orders", "payroll", "suspicious".
const QList<CategoryTab> &categoryTabs();
const QList<Option> &creditSubTabs();
const QList<Option> &payrollSubTabs();
// The first of each is the empty value ("כל המקורות", "כל החודשים").
const QList<Option> &sourceOptions();
const QList<Option> &monthOptions();
// "כל השנים", then four years before `currentYear` to one after it.
QList<Option> yearOptions(int currentYear);
// A chip's text: the emoji, the label and, when counted, "(count)".
QString chipText(const CategoryTab &tab, const QMap<QString, int> &counts);

// The tab's filters, as the owner set them.
struct Filters {
    QString tab = QStringLiteral("all");
    QString creditSubTab = QStringLiteral("all-credits");
    QString payrollSubTab = QStringLiteral("all-payroll");
    int page = 1;
    QString searchText;
    bool advancedOpen = false;
    std::optional<QString> advancedMonth; // "1" … "12"
    std::optional<QString> advancedYear;
    std::optional<QString> source;
};

// A new category tab: false when it is the selected one. The page goes
// back to 1, and each sub-tab to its "all" unless its tab is chosen.
bool changeTab(Filters &filters, const QString &key);
// A new sub-tab: false when it is the selected one; page 1.
bool changeCreditSubTab(Filters &filters, const QString &key);
bool changePayrollSubTab(Filters &filters, const QString &key);
// A step of the pager: false when it would leave 1 … totalPages.
bool goPage(Filters &filters, int step, int totalPages);

struct ListQuery {
    QString tab;
    int page = 1;
    QString month;
    QString year;
    std::optional<QString> search;
    std::optional<QString> source;
    std::optional<QString> creditSubTab;
    std::optional<QString> payrollSubTab;
};
// The list request of the filters for the finance month `period`: the
// advanced month, year and source only while the panel is open and a month
// or a year is chosen; otherwise the period's month and year.
ListQuery listQuery(const Filters &filters, const QDate &period);

struct ListPage {
    QList<QJsonObject> documents;
    int total = 0;
    int page = 1;
    int totalPages = 1;
    std::optional<QMap<QString, int>> counts; // none: keep the previous ones
    std::optional<QJsonObject> syncStatus;
};
// A list reply; throws when `documents` is no list or a count is no number.
ListPage readListReply(const QJsonObject &reply);

// ---- A document's card ----

QString typeIcon(const QJsonObject &doc);
bool isExpense(const QJsonObject &doc);
// `vendor_name`, else `subject`, else "מסמך".
QString title(const QJsonObject &doc);
// "1,250.5 ILS"; empty when the amount is 0, negative or unreadable.
QString amountText(const QJsonObject &doc);
// The "#,##0.##" form of a number ("1,250.5").
QString groupedNumber(double value);
// `document_date`, else `created_at`: dd/MM/yyyy, else its first 10
// characters when longer, else as sent.
QString dateText(const QJsonObject &doc);
struct Badge {
    QString text;
    quint32 color;
};
Badge paymentBadge(const QJsonObject &doc);
// `has_issues` true, 1 or "1".
bool isSuspicious(const QJsonObject &doc);
QString issueType(const QJsonObject &doc);
// "מס׳ {number}" and "מקור: {source}", each when not empty; empty for neither.
QString detailsLine(const QJsonObject &doc);

struct SnackText {
    QString text;
    bool warning = false; // orange instead of green
};
// The upload's snack bar: the reply's `message`, else by `ocr_failed`.
SnackText uploadOutcome(const QJsonObject &reply);

// ---- Maintenance tools ----

// A count of a batch reply: a number truncated, 0 when absent; throws when
// it is anything else.
int replyCount(const QJsonObject &reply, const QString &key);
// `has_more` exactly true.
bool hasMore(const QJsonObject &reply);
// `message` as text; none when it is no text.
std::optional<QString> replyMessage(const QJsonObject &reply);

struct ToolProgress {
    int processed = 0;
    int total = 0;
    int success = 0;
    int errors = 0;
    std::optional<QString> message;
};
// The bar's value: processed / total held in 0 … 1, 0 for a total below 1.
double progressFraction(const ToolProgress &progress);
// The message, else "מעבד...".
QString progressText(const ToolProgress &progress);

struct ToolInfo {
    QString key; // "ai", "ocr", "cleanup", "suspicious"
    QString label;
    quint32 color;
    QString icon;
};
const QList<ToolInfo> &tools();
// The clean-up dialog's actions (key, text).
const QList<Option> &cleanupActions();

// The AI batches' running totals.
struct AiRun {
    int successes = 0;
    int errors = 0;
    int offset = 0;
};
// Adds a processing reply to the run; the progress it shows. Throws when a count is no number.
ToolProgress addAiBatch(AiRun &run, const QJsonObject &reply);
// Whether the loop goes on after the reply: more remain and the batch did something.
bool aiGoesOn(const QJsonObject &reply);
SnackText aiClosing(const AiRun &run);

struct OcrRun {
    int updated = 0;
    int offset = 0;
};
ToolProgress addOcrBatch(OcrRun &run, const QJsonObject &reply);
QString ocrClosing(const OcrRun &run);

struct SuspiciousRun {
    int processed = 0;
    int fixed = 0;
    int offset = 0;
};
ToolProgress addSuspiciousBatch(SuspiciousRun &run, const QJsonObject &reply);
bool suspiciousGoesOn(const QJsonObject &reply);
SnackText suspiciousClosing(const SuspiciousRun &run);

// The clean-up's closing text; `blue` when nothing was cleaned.
struct CleanupClosing {
    QString text;
    bool nothing = false;
};
CleanupClosing cleanupClosing(const QJsonObject &reply);

// ---- Mail sync ----

struct SyncStatus {
    bool enabled = false;
    bool running = false;
    int connectedAccounts = 0;
    QString lastSyncAt; // trimmed; empty when none
    bool active() const { return enabled || running; }
};
SyncStatus readSyncStatus(const QJsonObject &status);
QString syncTitle(const SyncStatus &status);
// "סנכרון אחרון: {time}", or "אף פעם".
QString syncSubtitle(const SyncStatus &status);
// "07/03/2025 14:05" from "2025-03-07 14:05:00", as written (no zone
// conversion); text that does not parse as it is.
QString formatHebDateTime(const QString &text);

struct SyncAccount {
    QString email;
    QString status; // "idle" when absent
    int percent = 0;
};
struct SyncProgress {
    bool isRunning = false;
    int percent = 0;
    int messagesProcessed = 0;
    int documentsCreated = 0;
    int totalDocuments = 0;
    QList<SyncAccount> accounts;
};
SyncProgress readSyncProgress(const QJsonObject &reply);

struct SyncPanel {
    bool running = false;
    int percent = 0; // held in 0 … 100
    QString emoji;
    QString stage;
};
// The panel's stage from the last progress reply, or before the first one
// from the card's status.
SyncPanel syncPanel(const std::optional<QJsonObject> &progress, const SyncStatus &status);

// The toggle's outcome.
struct ToggleOutcome {
    bool success = false;
    QString state; // "running", "stopped", …
    QString text; // the snack bar's text
};
ToggleOutcome toggleOutcome(const QJsonObject &reply);

} // namespace nuvela::finance_docs

// The documents tab's maintenance tools: AI classification, OCR again and
// the repair of suspicious documents as loops of small batches, one request
// at a time while the backend says more remain, and the clean-up chosen in a
// dialog. While one runs the others are disabled, and its own button does
// nothing more; a run that ends well reloads the list before the tools come
// back.

#include "screens/owner/finance/documents/finance_documents_tab.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace docs = finance_docs;

namespace {

using BatchRequest = std::function<QCoro::Task<QJsonObject>()>;
// Takes in a batch's reply: the progress to show and whether the loop goes on.
using BatchStep = std::function<std::pair<docs::ToolProgress, bool>(const QJsonObject &)>;

// The running tool's button stays enabled, so it keeps its own colour while the disabled ones turn
// grey; the hourglass takes the place of its icon.
QPushButton *docToolButton(const docs::ToolInfo &tool, bool active, bool enabled, QWidget *parent)
{
    auto *button = new QPushButton(tool.label, parent);
    button->setObjectName(u"FinanceDocumentsTool_"_s + tool.key);
    button->setProperty("active", active);
    button->setEnabled(enabled);
    if (!active)
        button->setIcon(appIcon(tool.icon, Qt::white));
    else
        button->setText(u"⏳ "_s + tool.label);
    const QString color = QColor::fromRgba(tool.color).name(QColor::HexRgb);
    AppTheme::setStyle(button,
                       u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                       u" padding: 8px 14px; font-weight: 600; font-size: @fs(13); }"
                       u" QPushButton:disabled { background: #BDBDBD; }"_s.arg(color));
    return button;
}

} // namespace

// True when a tool other than `key` runs: during "ai" it is true for "ocr" and false for "ai", and
// with nothing running it is false for both.
bool FinanceDocumentsTab::toolBusy(const QString &key) const
{
    return m_runningTool && *m_runningTool != key;
}

// The test and the claim of m_runningTool have no suspension between them, so two runs cannot both
// get through. A true also vouches for the token: the callers dereference token() right after it,
// before their first co_await.
bool FinanceDocumentsTab::beginTool(const QString &key, const QString &message)
{
    if (!token() || m_runningTool)
        return false;
    m_runningTool = key;
    docs::ToolProgress start;
    start.message = message;
    m_toolProgress = start;
    renderTools();
    return true;
}

// m_runningTool is kept through the reload, so beginTool refuses a new run until the load has
// ended. The reload suspends, so the tab is tested again before its members are touched. With
// false the list is left as it was.
QCoro::Task<> FinanceDocumentsTab::endTool(bool succeeded)
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (succeeded)
        co_await load();
    if (!self)
        co_return;
    m_runningTool.reset();
    m_toolProgress.reset();
    renderTools();
}

namespace {

// The batches of one run: each waits for the previous reply and goes on
// while `step` says so, the tab is shown and the run is still `key`'s.
// False when the tab went away on the way.
QCoro::Task<bool> docRunBatches(QPointer<FinanceDocumentsTab> tab, QString key, BatchRequest request, BatchStep step,
                                std::function<void(const docs::ToolProgress &)> show)
{
    bool more = true;
    while (more && tab && tab->runningTool() == key) {
        const QJsonObject reply = co_await request();
        // `show` holds a bare `this` of the tab, so a reply that comes after the tab is gone must
        // stop here, before the step and the display.
        if (!tab)
            co_return false;
        const auto [progress, goesOn] = step(reply);
        show(progress);
        more = goesOn;
    }
    co_return bool(tab);
}

} // namespace

// Asks first how many documents wait, then runs the batches, says how they went and hands over to
// endTool. Each exit after a successful beginTool goes through endTool, except where the tab is
// gone and has no members left to reset; a new exit must keep to that, or the other tools stay
// disabled.
QCoro::Task<> FinanceDocumentsTab::runAiBatch()
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (!beginTool(u"ai"_s, u"בודק כמה מסמכים ממתינים לעיבוד AI..."_s))
        co_return;
    const QString session = *token();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    bool succeeded = false;
    try {
        // This first call passes true and offset 0, and only its total_pending is used; the
        // batches pass false and the run's offset.
        const QJsonObject count = co_await api->ownerProcessAiBatch(session, true, 0);
        if (!self)
            co_return;
        if (docs::replyCount(count, u"total_pending"_s) == 0) {
            UiBridge::snack(u"אין מסמכים שדורשים עיבוד AI"_s, SnackKind::accent);
            co_await endTool(false);
            co_return;
        }
        // Shared because both lambdas, copied into std::function parameters, must see the same
        // tally: the step adds the reply to it and the request reads its offset afresh for the
        // next batch.
        auto run = std::make_shared<docs::AiRun>();
        const bool shown = co_await docRunBatches(
            self, u"ai"_s, [api, session, run] { return api->ownerProcessAiBatch(session, false, run->offset); },
            [run](const QJsonObject &reply) {
                const docs::ToolProgress progress = docs::addAiBatch(*run, reply);
                return std::make_pair(progress, docs::aiGoesOn(reply));
            },
            [this](const docs::ToolProgress &progress) {
                m_toolProgress = progress;
                renderTools();
            });
        // False means the tab is gone, so there is neither a message nor an endTool.
        if (!shown)
            co_return;
        const docs::SnackText closing = docs::aiClosing(*run);
        UiBridge::snack(closing.text, closing.warning ? SnackKind::declined : SnackKind::success);
        succeeded = true;
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בעיבוד AI: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // Stands after the try block because C++ allows no co_await in a handler; the flag carries the
    // outcome here, and stays false when any batch threw.
    co_await endTool(succeeded);
}

// Same shape as runAiBatch but without a count first: the first batch goes out at once, from the
// offset a new OcrRun has, and hasMore decides on the next one. The closing message is shown as a
// success.
QCoro::Task<> FinanceDocumentsTab::runOcrBatch()
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (!beginTool(u"ocr"_s, u"מתחיל עיבוד OCR מחדש..."_s))
        co_return;
    const QString session = *token();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    bool succeeded = false;
    try {
        auto run = std::make_shared<docs::OcrRun>();
        const bool shown = co_await docRunBatches(
            self, u"ocr"_s, [api, session, run] { return api->ownerReprocessOcrBatch(session, run->offset); },
            [run](const QJsonObject &reply) {
                const docs::ToolProgress progress = docs::addOcrBatch(*run, reply);
                return std::make_pair(progress, docs::hasMore(reply));
            },
            [this](const docs::ToolProgress &progress) {
                m_toolProgress = progress;
                renderTools();
            });
        if (!shown)
            co_return;
        UiBridge::snack(docs::ocrClosing(*run), SnackKind::success);
        succeeded = true;
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה ב־OCR: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    co_await endTool(succeeded);
}

// The same loop with its own rule for going on, suspiciousGoesOn. The closing text can carry a
// warning, which turns the message from success to declined without making the run a failure: the
// list is still reloaded.
QCoro::Task<> FinanceDocumentsTab::runFixSuspicious()
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (!beginTool(u"suspicious"_s, u"מתחיל תיקון מסמכים חשודים..."_s))
        co_return;
    const QString session = *token();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    bool succeeded = false;
    try {
        auto run = std::make_shared<docs::SuspiciousRun>();
        const bool shown = co_await docRunBatches(
            self, u"suspicious"_s, [api, session, run] { return api->ownerFixSuspiciousBatch(session, run->offset); },
            [run](const QJsonObject &reply) {
                const docs::ToolProgress progress = docs::addSuspiciousBatch(*run, reply);
                return std::make_pair(progress, docs::suspiciousGoesOn(reply));
            },
            [this](const docs::ToolProgress &progress) {
                m_toolProgress = progress;
                renderTools();
            });
        if (!shown)
            co_return;
        const docs::SnackText closing = docs::suspiciousClosing(*run);
        UiBridge::snack(closing.text, closing.warning ? SnackKind::declined : SnackKind::success);
        succeeded = true;
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בתיקון חשודים: "_s + friendlyErrorMessage(std::current_exception()),
                        SnackKind::failure);
    }
    co_await endTool(succeeded);
}

// Only asks; runCleanup does the work. No tool is marked as running while the dialog is open, so
// beginTool tests the token and the other tools once more after the choice.
QCoro::Task<> FinanceDocumentsTab::confirmCleanup()
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (m_runningTool || !token())
        co_return;
    auto *dialog = new DismissibleModalCard(u"ניקוי מסמכים"_s, QString());
    dialog->setObjectName(u"FinanceDocumentsCleanupDialog"_s);
    const QPointer<DismissibleModalCard> guard(dialog);
    for (const docs::Option &action : docs::cleanupActions()) {
        auto *option = new QPushButton(action.label, dialog->box());
        option->setObjectName(u"FinanceDocumentsCleanup_"_s + action.key);
        option->setProperty("buttonStyle", u"text"_s);
        AppTheme::setStyle(option,
                           u"QPushButton { text-align: left; padding: 10px 8px; font-size: @fs(15);"
                           u" color: @text; border: none; background: transparent; }"_s);
        const QString key = action.key;
        connect(option, &QPushButton::clicked, dialog, [guard, key] {
            if (guard)
                guard->finish(key);
        });
        dialog->body()->addWidget(option);
    }
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setObjectName(u"FinanceDocumentsCleanupCancel"_s);
    AppTheme::setStyle(cancel,
                       u"QPushButton { color: @secondaryText; border: none; background: transparent;"
                       u" padding: 8px; font-size: @fs(14); }"_s);
    connect(cancel, &QPushButton::clicked, dialog, [guard] {
        if (guard)
            guard->finish();
    });
    dialog->actions()->addWidget(cancel);
    const QVariant chosen = co_await openPopup(this, dialog, u"/owner/finance/documents/cleanup"_s);
    // Cancel finishes without a value; an invalid or empty result means no action was chosen, and
    // nothing is sent. The tab is tested first, as it may have gone while the dialog was open.
    if (!self || !chosen.isValid() || chosen.toString().isEmpty())
        co_return;
    co_await runCleanup(chosen.toString());
}

// A single request instead of a loop, so the progress keeps its starting message until the reply.
// A reply with nothing cleaned up changes only the kind of message; the list is reloaded all the
// same.
QCoro::Task<> FinanceDocumentsTab::runCleanup(QString action)
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (!beginTool(u"cleanup"_s, u"מנקה מסמכים..."_s))
        co_return;
    const QString session = *token();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    bool succeeded = false;
    try {
        const QJsonObject reply = co_await api->ownerCleanupDocuments(session, action);
        if (!self)
            co_return;
        const docs::CleanupClosing closing = docs::cleanupClosing(reply);
        UiBridge::snack(closing.text, closing.nothing ? SnackKind::accent : SnackKind::success);
        succeeded = true;
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בניקוי: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    co_await endTool(succeeded);
}

// Rebuilds the strip from scratch, so it must run after each change of m_runningTool or
// m_toolProgress; beginTool, endTool and the batch callbacks see to that.
void FinanceDocumentsTab::renderTools()
{
    page_parts::clearLayout(m_toolsSlot);
    QWidget *area = m_toolsSlot->parentWidget();
    auto *strip = new QWidget(area);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::s);
    for (const docs::ToolInfo &tool : docs::tools()) {
        const bool active = m_runningTool == tool.key;
        QPushButton *button = docToolButton(tool, active, !toolBusy(tool.key), strip);
        const QString key = tool.key;
        // The tasks are not awaited: a QCoro task starts at once and runs on when its handle is
        // dropped, so each tool has to catch its own request errors.
        connect(button, &QPushButton::clicked, this, [this, key] {
            // A key besides the three named goes to the suspicious repair, so a new tool in
            // docs::tools() needs its own branch here.
            if (key == u"ai")
                runAiBatch();
            else if (key == u"ocr")
                runOcrBatch();
            else if (key == u"cleanup")
                confirmCleanup();
            else
                runFixSuspicious();
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea(area);
    scroll->setObjectName(u"FinanceDocumentsTools"_s);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The buttons' height plus 14 pixels, which leaves room for the horizontal scroll bar: a strip
    // of 36 gives 50.
    scroll->setFixedHeight(strip->sizeHint().height() + 14);
    m_toolsSlot->addWidget(scroll);
    if (m_toolProgress)
        m_toolsSlot->addWidget(buildToolProgress(area));
}

// Needs m_toolProgress to be set, as it is dereferenced without a test; renderTools checks it
// before the call.
QWidget *FinanceDocumentsTab::buildToolProgress(QWidget *parent)
{
    const docs::ToolProgress &progress = *m_toolProgress;
    auto *view = new QWidget(parent);
    view->setObjectName(u"FinanceDocumentsToolProgress"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *text = new QLabel(docs::progressText(progress), view);
    text->setObjectName(u"FinanceDocumentsToolText"_s);
    text->setWordWrap(true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 4);
    AppTheme::setStyle(text, u"color: @text; font-size: @fs(13);"_s);
    row->addWidget(text, 1);
    // The tick also appears when there are only errors: 0 and 3 show ✓0 and ✗3, 5 and 0 show ✓5
    // alone, and 0 and 0 show neither.
    if (progress.success > 0 || progress.errors > 0) {
        auto *ok = new QLabel(u"✓%1"_s.arg(progress.success), view);
        ok->setObjectName(u"FinanceDocumentsToolSuccess"_s);
        AppTheme::setStyle(ok, u"color: #2E7D32; font-weight: 700;"_s);
        row->addWidget(ok);
        if (progress.errors > 0) {
            auto *bad = new QLabel(u"✗%1"_s.arg(progress.errors), view);
            bad->setObjectName(u"FinanceDocumentsToolErrors"_s);
            AppTheme::setStyle(bad, u"color: #D32F2F; font-weight: 700;"_s);
            row->addWidget(bad);
        }
    }
    column->addLayout(row);
    auto *bar = new QProgressBar(view);
    bar->setObjectName(u"FinanceDocumentsToolBar"_s);
    bar->setRange(0, 1000);
    // The bar counts in thousandths, so a fraction of 0.375 sets 375; the cast cuts off the rest.
    bar->setValue(int(docs::progressFraction(progress) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    column->addWidget(bar);
    return view;
}

} // namespace nuvela

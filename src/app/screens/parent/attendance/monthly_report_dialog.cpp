/*
 * Lets a parent pick one child, ask the backend whether that child's monthly report is ready, and
 * send the PDF to the print dialog. check() leaves either a report address or a message behind,
 * and openReport() downloads from the stored address. Both set a shared busy flag around their
 * requests, and render() turns flag, address and message into one of four pages, so it has to run
 * after each change to them. Both are coroutines that the dialog may not outlive, so they test a
 * guarded pointer before touching members after a wait. showMonthlyReportDialog() is the entry
 * point and opens nothing for a parent without children.
 */
#include "screens/parent/attendance/monthly_report_dialog.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "services/parent/parent_tabs_rules.h"
#include "services/platform/pdf_printer.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

// Builds the card once; later changes only switch the page of m_state and the visibility of the
// check button. The first child is preselected, so check() works without touching the box. With an
// empty list m_selected stays unset and check() returns at once.
MonthlyReportDialog::MonthlyReportDialog(AuthProvider *auth, QList<Child> children, std::shared_ptr<ApiService> api,
                                         QWidget *parent)
    : ModalCard(u"דוח חודשי"_s, u"chart"_s, parent),
      m_auth(auth),
      m_children(std::move(children)),
      m_api(std::move(api))
{
    setObjectName(u"MonthlyReportDialog"_s);
    setDirection(this, Direction::rightToLeft);
    if (!m_children.isEmpty())
        m_selected = m_children.constFirst().id;

    auto *fieldLabel = new QLabel(u"בחר ילד"_s, box());
    AppTheme::setStyle(fieldLabel, u"color: @secondaryText; font-size: @fs(12);"_s);
    body()->addWidget(fieldLabel);
    m_childBox = new QComboBox(box());
    m_childBox->setObjectName(u"MonthlyReportChild"_s);
    m_childBox->setAccessibleName(u"בחר ילד"_s);
    // The id travels as item data, which lets selectChild() find an entry by id and the handler
    // below read it back without relying on list positions.
    for (const Child &child : std::as_const(m_children))
        m_childBox->addItem(child.firstName + u' ' + child.lastName, child.id);
    // activated fires for a user's choice only, not for setCurrentIndex(), which is why
    // selectChild() sets m_selected itself.
    connect(m_childBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_selected = m_childBox->itemData(index).toLongLong();
    });
    body()->addWidget(m_childBox);

    // The order of the addWidget() calls is a contract with render(), which selects pages by
    // number: 0 spinner, 1 prompt, 2 message, 3 ready report. A page inserted in between shifts
    // those numbers.
    m_state = new QStackedWidget(box());
    m_state->setObjectName(u"MonthlyReportState"_s);
    m_state->addWidget(parent_pages::spinnerPage(u"MonthlyReportSpinner"_s));
    auto *prompt = new QLabel(u"לחץ \"בדוק\" כדי לחפש דוח חודשי זמין"_s);
    prompt->setObjectName(u"MonthlyReportPrompt"_s);
    prompt->setWordWrap(true);
    AppTheme::setStyle(prompt, u"color: @text; font-size: @fs(14);"_s);
    m_state->addWidget(prompt);
    m_messageLabel = new QLabel;
    m_messageLabel->setObjectName(u"MonthlyReportMessage"_s);
    m_messageLabel->setWordWrap(true);
    AppTheme::setStyle(m_messageLabel, u"color: @errorStrong; font-size: @fs(14);"_s);
    m_state->addWidget(m_messageLabel);
    auto *ready = new QWidget;
    auto *readyColumn = new QVBoxLayout(ready);
    readyColumn->setContentsMargins(0, 0, 0, 0);
    auto *readyRow = new QHBoxLayout;
    auto *tick = new QLabel(ready);
    tick->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(28, 28));
    readyRow->addWidget(tick);
    auto *readyText = new QLabel(u"הדוח מוכן!"_s, ready);
    readyText->setObjectName(u"MonthlyReportReady"_s);
    AppTheme::setStyle(readyText, u"color: @successDark; font-size: @fs(15); font-weight: bold;"_s);
    readyRow->addWidget(readyText, 1);
    readyColumn->addLayout(readyRow);
    auto *open = new CustomButton(u"פתח דוח"_s, ready);
    open->setObjectName(u"MonthlyReportOpen"_s);
    open->setIcon(appIcon(u"document"_s, Qt::white));
    connect(open, &QPushButton::clicked, this, [this] { openReport(); });
    readyColumn->addWidget(open);
    m_state->addWidget(ready);
    body()->addWidget(m_state);

    auto *close = new QPushButton(u"סגור"_s, box());
    close->setObjectName(u"MonthlyReportClose"_s);
    close->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(close,
                       u"QPushButton { background: transparent; color: @main; border: none; "
                       u"font-weight: bold; padding: 8px 12px; }"_s);
    connect(close, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, {});
    });
    m_checkButton = new CustomButton(u"בדוק"_s, box());
    m_checkButton->setObjectName(u"MonthlyReportCheck"_s);
    connect(m_checkButton, &QPushButton::clicked, this, [this] { check(); });
    actions()->addWidget(close);
    actions()->addWidget(m_checkButton);
    render();
}

MonthlyReportDialog::~MonthlyReportDialog() = default;

// Chooses a child from code. An id that is not in the box changes nothing, so the box and
// m_selected stay in step.
void MonthlyReportDialog::selectChild(qint64 childId)
{
    const int index = m_childBox->findData(childId);
    if (index < 0)
        return;
    m_childBox->setCurrentIndex(index);
    m_selected = childId;
}

// Asks for the report of the selected child and ends in one of three ways: an address, a message
// from the reply, or a friendly error text. Without a child or a token it returns before the busy
// state, and checkEnded() is not emitted.
QCoro::Task<> MonthlyReportDialog::check()
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!m_selected || !token)
        co_return;
    QPointer<MonthlyReportDialog> self(this);
    // The local copy keeps the service alive through the request even if the dialog and its m_api
    // are destroyed meanwhile.
    std::shared_ptr<ApiService> api = m_api;
    m_busy = true;
    m_message.reset();
    render();
    // Results are gathered in locals, because the members may no longer exist when the reply
    // arrives.
    std::optional<QString> address;
    std::optional<QString> message;
    try {
        const QJsonObject reply = co_await api->getParentMonthlyReport(*token, *m_selected);
        if (parent_tabs::reportAvailable(reply)) {
            // An available report whose pdf_url is not a string leaves both results empty, and
            // render() then falls back to the prompt page.
            const QJsonValue url = reply.value(u"pdf_url"_s);
            if (url.isString())
                address = url.toString();
        } else {
            const QJsonValue text = reply.value(u"message"_s);
            message = text.isString() ? text.toString() : u"אין דוח זמין"_s;
        }
    } catch (const std::exception &e) {
        message = friendlyErrorMessage(e);
    }
    // From here on members are written, so a dialog closed during the request ends the coroutine
    // here, without a signal.
    if (!self)
        co_return;
    m_address = address;
    m_message = message;
    m_busy = false;
    render();
    Q_EMIT checkEnded();
}

// Downloads the PDF from the stored address and prints it. It needs an address and a token, and
// ignores a second click while a check or download is running.
QCoro::Task<> MonthlyReportDialog::openReport()
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!m_address || !token || m_busy)
        co_return;
    QPointer<MonthlyReportDialog> self(this);
    std::shared_ptr<ApiService> api = m_api;
    m_busy = true;
    render();
    try {
        const QByteArray pdf = co_await api->downloadPdfBytes(*token, *m_address);
        if (!self)
            co_return;
        // Busy ends with the download, before printing, so the ready page with its open button is
        // back while the print dialog is up.
        m_busy = false;
        render();
        // An empty body counts as a failed download even though the request itself did not throw;
        // nothing is sent to the printer.
        if (pdf.isEmpty()) {
            UiBridge::snack(u"הדוח התקבל ריק. נסה שוב."_s, SnackKind::failure);
        } else {
            // The dialog stays behind the print dialog, so the report can be opened again.
            co_await PdfPrinter::instance().printPdf(this, pdf, u"דוח חודשי"_s);
        }
    } catch (const std::exception &e) {
        // Reached from the download as well as from printing; clearing the flag again is harmless
        // in the second case.
        if (!self)
            co_return;
        m_busy = false;
        render();
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(e), SnackKind::failure);
    }
    if (self)
        Q_EMIT openEnded();
}

// Busy wins over an address, and an address wins over a message. With none of them set the prompt
// is shown.
void MonthlyReportDialog::render()
{
    if (m_busy)
        m_state->setCurrentIndex(0);
    else if (m_address)
        m_state->setCurrentIndex(3);
    else if (m_message) {
        m_messageLabel->setText(*m_message);
        m_state->setCurrentIndex(2);
    } else
        m_state->setCurrentIndex(1);
    // The check button is offered only on the prompt and message pages, so a negative answer can
    // be checked again.
    m_checkButton->setVisible(!m_address && !m_busy);
}

// A null provider is treated like an empty list: the snack bar appears and no dialog is created.
QCoro::Task<> showMonthlyReportDialog(QWidget *context, AuthProvider *auth, ChildrenProvider *children)
{
    const QList<Child> list = children ? children->children() : QList<Child>();
    if (list.isEmpty()) {
        UiBridge::snack(u"אין ילדים רשומים"_s, SnackKind::declined, 4s);
        co_return;
    }
    auto *dialog = new MonthlyReportDialog(auth, list, AppScope::apiFor(context));
    co_await openPopup(context, dialog, u"/parent/monthly-report"_s);
}

} // namespace nuvela

#include "moc_monthly_report_dialog.cpp"

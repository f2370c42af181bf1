/*
 * Shows one staff member's documents as cards and sends new ones picked in a bottom sheet. The
 * first show queues load(), which leaves its outcome in m_documents and m_error; render() then
 * chooses one of four stack pages from those two and m_loading. openUploadSheet() waits for the
 * sheet's answer, a DocumentUploadChoice inside a QVariant, and passes it to upload(), which loads
 * the list again after a successful reply. The screen or the sheet can be destroyed while a
 * coroutine is suspended, so each coroutine keeps a QPointer to its widget and tests it before
 * touching members again.
 */
#include "screens/owner/staff/employee_documents_screen.h"

#include "providers/owner_provider.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_records_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/platform/image_picker.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace sr = staff_records;

namespace {

// Only forward slashes count: "/tmp/a/scan.jpg" gives "scan.jpg", and a path without a slash comes
// back whole.
QString lastPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The fallback key is read when the first is absent or JSON null. An empty string counts as
// present, so it does not fall back. A value safeString() cannot turn into text ends as an empty
// string.
QString valueText(const QJsonObject &doc, const QString &key, const QString &fallback)
{
    QJsonValue value = doc.value(key);
    if (value.isUndefined() || value.isNull())
        value = doc.value(fallback);
    return safeString(value).value_or(QString());
}

// Same fallback rule as valueText(), but the raw JSON value is kept, because the date helpers take
// it unconverted.
QJsonValue valueOf(const QJsonObject &doc, const QString &key, const QString &fallback)
{
    const QJsonValue value = doc.value(key);
    return value.isUndefined() || value.isNull() ? doc.value(fallback) : value;
}

// The caller passes the time in, so the cards of one render() are judged against the same moment.
QWidget *documentCard(const QJsonObject &doc, const QDateTime &now)
{
    auto *card = new QFrame;
    card->setObjectName(u"EmployeeDocumentCard"_s);
    // The selector names the object because QLabel derives from QFrame: a bare QFrame rule would
    // draw the border and background on the labels inside as well.
    AppTheme::setStyle(card,
                       u"QFrame#EmployeeDocumentCard { background: @surface; border: 1px solid @border; "
                       u"border-radius: 16px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"document_text"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::Space::xxs);
    const QString type = valueText(doc, u"document_type"_s, u"type"_s);
    // A document without a type gets an empty title instead of a label lookup on an empty key.
    auto *title = new QLabel(type.isEmpty() ? QString() : sr::documentTypeLabel(type), card);
    title->setObjectName(u"EmployeeDocumentTitle"_s);
    // AlignAbsolute keeps the title on the physical right; without it Qt mirrors AlignRight to the
    // left in a right-to-left layout.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    column->addWidget(title);
    // Read once, since both the expiry line and the expiring-soon mark depend on it.
    const QJsonValue expiry = valueOf(doc, u"expiry_date"_s, u"expires_at"_s);
    QStringList lines{u"הועלה: "_s + sr::displayDate(valueOf(doc, u"upload_date"_s, u"created_at"_s)),
                      u"תפוגה: "_s + sr::displayDate(expiry)};
    if (const QString status = safeString(doc.value(u"status"_s)).value_or(QString()); !status.isEmpty())
        lines << u"סטטוס: "_s + status;
    auto *details = new QLabel(lines.join(u'\n'), card);
    details->setObjectName(u"EmployeeDocumentLines"_s);
    AppTheme::setStyle(details, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(details);
    if (sr::expiringSoon(expiry, now)) {
        auto *soon = new QLabel(u"פג תוקף בקרוב"_s, card);
        soon->setObjectName(u"EmployeeDocumentExpiringSoon"_s);
        AppTheme::setStyle(soon, u"color: @statusAmber; font-weight: 600; font-size: @fs(13);"_s);
        column->addWidget(soon);
    }
    row->addLayout(column, 1);
    return card;
}

QString outlinedButtonStyle()
{
    return u"QPushButton { background: @surface; color: @mainDeep; border: 1px solid @main; border-radius: 12px; "
           u"padding: 10px; font-size: @fs(14); }"_s;
}

} // namespace

// Each control writes into m_choice as it is used, and the upload button answers with a copy of
// it.
DocumentUploadSheet::DocumentUploadSheet(QWidget *parent) : BottomSheet(0.0, parent)
{
    setObjectName(u"DocumentUploadSheet"_s);
    ScreenA11y::body(panel(), u"העלאת מסמך"_s);
    m_choice.type = u"certificate"_s;
    auto *heading = new QLabel(u"העלאת מסמך"_s, panel());
    heading->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(heading, u"font-weight: bold;"_s);
    content()->addWidget(heading);

    auto *typeLabel = new QLabel(u"סוג מסמך"_s, panel());
    AppTheme::setStyle(typeLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    content()->addWidget(typeLabel);
    m_type = new QComboBox(panel());
    m_type->setObjectName(u"DocumentUploadType"_s);
    m_type->setAccessibleName(u"סוג מסמך"_s);
    page_parts::styleDropDown(m_type);
    // The label is what the user sees; the key travels as item data and is what ends up in
    // m_choice.type.
    for (const auto &[key, label] : sr::documentTypes())
        m_type->addItem(label, key);
    // Connected after the rows are in: adding the first row to an empty combo box makes it current
    // and emits this signal. The type preset above therefore stands until the row changes.
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this] { m_choice.type = m_type->currentData().toString(); });
    content()->addWidget(m_type);

    m_file = new QPushButton(u"בחירת קובץ (תמונה)"_s, panel());
    m_file->setObjectName(u"DocumentUploadFile"_s);
    AppTheme::setStyle(m_file, outlinedButtonStyle());
    // The returned task is dropped here. A QCoro task starts at once and keeps running without an
    // owner.
    connect(m_file, &QPushButton::clicked, this, [this] { pickFile(); });
    content()->addWidget(m_file);

    m_expiry = new QPushButton(u"תאריך תפוגה (אופציונלי)"_s, panel());
    m_expiry->setObjectName(u"DocumentUploadExpiry"_s);
    AppTheme::setStyle(m_expiry, outlinedButtonStyle());
    connect(m_expiry, &QPushButton::clicked, this, [this] { pickExpiry(); });
    content()->addWidget(m_expiry);

    m_upload = new QPushButton(u"העלה"_s, panel());
    m_upload->setObjectName(u"DocumentUploadSend"_s);
    m_upload->setMinimumHeight(44);
    // Only pickFile() enables this button, so an answer from the sheet carries a file path.
    m_upload->setEnabled(false);
    AppTheme::setStyle(m_upload,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; "
                       u"font-weight: bold; font-size: @fs(15); } QPushButton:disabled { background: "
                       u"@border; color: @disabledText; }"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] { finish(QVariant::fromValue(m_choice)); });
    content()->addWidget(m_upload);
}

// Cancelling, a failed picker and an empty path all leave the earlier choice and the button as
// they were.
QCoro::Task<> DocumentUploadSheet::pickFile()
{
    const QPointer<DocumentUploadSheet> self(this);
    std::optional<PickedImage> picked;
    // The click handler drops the task, so an exception leaving this coroutine would reach nobody.
    // Caught here, it leaves picked empty and is treated like a cancel.
    try {
        picked = co_await ImagePicker::instance().pick(this, ImageSource::gallery, {});
    } catch (const std::exception &error) {
        qCWarning(lcOwner).noquote() << u"[employeeDocuments/pick] picture picker failed — nothing chosen: "_s
                + QString::fromUtf8(error.what());
    }
    if (!self || !picked || picked->path.isEmpty())
        co_return;
    m_choice.filePath = picked->path;
    m_file->setText(lastPart(picked->path));
    m_upload->setEnabled(true);
}

// The calendar opens 180 days ahead and accepts today up to 7300 days on, about twenty years. With
// today at 1 January 2025 it opens on 30 June 2025. A cancel keeps the date chosen before.
QCoro::Task<> DocumentUploadSheet::pickExpiry()
{
    const QPointer<DocumentUploadSheet> self(this);
    const QDate today = Clock::instance().now().date();
    const std::optional<QDate> day = co_await pickDate(this, today.addDays(180), today, today.addDays(7300));
    if (!self || !day)
        co_return;
    m_choice.expiry = *day;
    m_expiry->setText(day->toString(u"dd/MM/yyyy"_s));
}

EmployeeDocumentsScreen::EmployeeDocumentsScreen(Employee employee, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_employee(std::move(employee)),
      m_owner(owner)
{
    setObjectName(u"EmployeeDocumentsScreen"_s);
    // A name of spaces only is trimmed to nothing, and the title then uses the general word.
    const QString name = m_employee.fullName().trimmed();
    const QString title = u"מסמכים - "_s + (name.isEmpty() ? u"עובד"_s : name);
    auto *column = page_parts::pageColumn(this, title);
    auto *bar = new NuvelaAppBar(title, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    // The order of these addWidget() calls fixes the page numbers render() uses: 0 loading, 1
    // error, 2 empty, 3 list. A page inserted between them shifts the numbers.
    m_stack->addWidget(page_parts::loadingView(u"טוען מסמכים"_s));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"EmployeeDocumentsError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @destructive; font-size: @fs(15); padding: 24px;"_s);
    m_stack->addWidget(m_errorLabel);
    m_stack->addWidget(page_parts::emptyView(u"folder_open"_s, u"אין מסמכים"_s));
    m_stack->addWidget(page_parts::scrollingList(u"EmployeeDocumentsList"_s, 900, &m_list));
    // The space at the bottom lets the last card scroll clear of the floating button, which is 56
    // px high and sits a margin above the edge.
    m_list->setContentsMargins(0, 0, 0, 88);
    column->addWidget(m_stack, 1);

    // A child of the screen outside any layout, so resizeEvent() has to place it.
    m_add = new QPushButton(this);
    m_add->setObjectName(u"EmployeeDocumentsAdd"_s);
    m_add->setToolTip(u"העלאת מסמך"_s);
    m_add->setAccessibleName(u"העלאת מסמך"_s);
    m_add->setIcon(appIcon(u"document_upload"_s, Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add, u"QPushButton { background: @main; border: none; border-radius: 28px; }"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { openUploadSheet(); });
    // The key is ignored during a load, so it does not start a second request beside the first.
    page_parts::onRefreshKey(this, [this] {
        if (!m_loading)
            load();
    });
    render();
}

// std::exchange returns the old flag, so only the first show loads. The zero timer puts the load
// off until control is back in the event loop, and having this as context cancels it if the screen
// is destroyed first.
void EmployeeDocumentsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

// Keeps the button in the bottom left corner for right-to-left and the bottom right otherwise.
// Were the margin 16, a 400 px wide left-to-right screen would give x = 400 - 16 - 56 = 328.
// raise() keeps it above the stack.
void EmployeeDocumentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = AppTheme::Space::l;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - m_add->width();
    m_add->move(x, height() - margin - m_add->height());
    m_add->raise();
}

// A load that ends with the screen still alive clears m_loading, renders and emits loadEnded(), on
// success and on failure alike.
QCoro::Task<> EmployeeDocumentsScreen::load()
{
    const QPointer<EmployeeDocumentsScreen> self(this);
    // An id of 0 cannot name a record, so no request is sent.
    if (m_employee.id == 0) {
        m_loading = false;
        m_error = u"מזהה עובד לא תקין"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    render();
    OwnerProvider::Reply reply;
    if (m_owner)
        reply = co_await m_owner->getEmployeeDocuments(m_employee.id);
    if (!self)
        co_return;
    // Cleared on failure too: render() shows the error page only when there are no documents, so
    // old cards would hide the error.
    m_documents.clear();
    if (reply) {
        QJsonValue list = reply->value(u"documents"_s);
        if (list.isUndefined() || list.isNull())
            list = reply->value(u"data"_s);
        // A list member that is not a list shows as no documents.
        m_documents = safeObjectList(list);
    } else if (m_owner && m_owner->error()) {
        // The provider is tested again in this branch because it may have been destroyed during
        // the await.
        m_error = *m_owner->error();
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// The tests run in order of precedence: loading, then error, then empty, then the list.
void EmployeeDocumentsScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error && m_documents.isEmpty()) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    if (m_documents.isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    // The list is rebuilt from nothing; clearing also takes out the stretch added last time, which
    // would otherwise sit above the new cards.
    page_parts::clearLayout(m_list);
    const QDateTime now = Clock::instance().now();
    for (const QJsonObject &doc : std::as_const(m_documents))
        m_list->addWidget(documentCard(doc, now));
    m_list->addStretch();
    m_stack->setCurrentIndex(3);
}

QCoro::Task<> EmployeeDocumentsScreen::openUploadSheet()
{
    const QPointer<EmployeeDocumentsScreen> self(this);
    const QVariant answer =
        co_await BottomSheet::open(this, new DocumentUploadSheet, u"/owner/employee/documents/upload"_s);
    // Any answer that is not a choice, such as an invalid QVariant, ends here without an upload.
    if (!self || !answer.canConvert<DocumentUploadChoice>())
        co_return;
    co_await upload(answer.value<DocumentUploadChoice>());
}

// The choice is taken by value so that it lives in the coroutine frame across the await.
QCoro::Task<> EmployeeDocumentsScreen::upload(DocumentUploadChoice choice)
{
    const QPointer<EmployeeDocumentsScreen> self(this);
    if (!m_owner || choice.filePath.isEmpty())
        co_return;
    // The date goes out as year-month-day text, 5 March 2026 as "2026-03-05"; without a date the
    // optional stays empty.
    std::optional<QString> expiry;
    if (choice.expiry)
        expiry = choice.expiry->toString(u"yyyy-MM-dd"_s);
    const OwnerProvider::Reply reply =
        co_await m_owner->uploadEmployeeDocument(m_employee.id, choice.filePath, choice.type, expiry);
    if (!self)
        co_return;
    // Only a successful upload reloads the list; after a failure the cards stay as they are.
    if (reply) {
        UiBridge::snack(u"הקובץ הועלה"_s, SnackKind::info, 4s);
        co_await load();
    } else if (m_owner && m_owner->error()) {
        UiBridge::snack(*m_owner->error(), SnackKind::failure, 4s);
    }
}

} // namespace nuvela

#include "moc_employee_documents_screen.cpp"

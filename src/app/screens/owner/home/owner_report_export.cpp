/*
 * Takes the owner from the choice of a report to a file handed to the share sheet, as a chain of
 * coroutines: the report sheet leads to the format sheet, then to the request, then to saving and
 * sharing. Two of the four reports leave the chain at the first sheet and open their own screens
 * instead. The home can be destroyed while a step waits, so each step holds it in a QPointer and
 * tests that before showing a message. Closing a sheet without a choice ends the chain silently.
 */
#include "screens/owner/home/owner_report_export.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "services/api_service.h"
#include "services/owner/owner_dashboard_rules.h"
#include "services/shell/private_export_file.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/pickers/share_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_report_export {

namespace {

// One row of a sheet: `name` becomes the row's object name and is not shown, `title` is the text
// the owner reads.
struct Choice {
    QString name;
    QString iconKey;
    QString title;
};

// A sheet with a title and one row per choice; the index chosen, or none
// when the sheet was closed.
QCoro::Task<std::optional<int>> choose(QWidget *context, QString objectName, QString title, QList<Choice> choices)
{
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(objectName);
    auto *heading = new QLabel(title, sheet->panel());
    heading->setObjectName(u"ExportSheetTitle"_s);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
    sheet->content()->addWidget(heading);
    for (int i = 0; i < choices.size(); ++i) {
        SheetListRow::Options options;
        options.icon = appIcon(choices.at(i).iconKey, QColor::fromRgba(AppTheme::kMain));
        // A right-to-left mark keeps a Latin label ("Excel (.xlsx)") on the reading side.
        options.title = QChar(0x200F) + choices.at(i).title;
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(choices.at(i).name);
        // The row's position in `choices` is the result of the sheet, so a caller must read the
        // answer against the same list in the same order.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(i); });
        sheet->content()->addWidget(row);
    }
    const QVariant answer = co_await BottomSheet::open(context, sheet, u"/owner/export"_s);
    // An invalid answer means no row was tapped. It has to be tested before toInt(), which turns
    // an invalid QVariant into 0, the index of the first row.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt();
}

// Picks the icon of a format row; a value other than pdf and doc falls through to the chart icon,
// so a new format gets a row without a change here.
QString formatIcon(const QString &format)
{
    if (format == u"pdf")
        return u"document"_s;
    if (format == u"doc")
        return u"document_text"_s;
    return u"chart_square"_s;
}

} // namespace

QCoro::Task<> showExportDialog(OwnerHomeScreen *home)
{
    const QPointer<OwnerHomeScreen> h(home);
    QList<Choice> choices;
    choices.append({u"ExportAttendance"_s, u"document_text"_s, u"דוח נוכחות"_s});
    choices.append({u"ExportEmployees"_s, u"people"_s, u"דוח עובדים"_s});
    choices.append({u"ExportChildren"_s, u"profile_2user"_s, u"דוח ילדים חודשי"_s});
    choices.append({u"ExportFinancial"_s, u"money"_s, u"דוח כספי"_s});
    const std::optional<int> chosen = co_await choose(home, u"ExportReportSheet"_s, u"ייצוא דוח"_s, std::move(choices));
    if (!h || !chosen)
        co_return;
    // The cases are positions in the list above: 0 attendance, 1 employees, 2 children, 3
    // financial. Moving a row there means renumbering here. The first two go on to the format
    // sheet, the other two open a screen.
    switch (*chosen) {
    case 0:
        co_await pickExportFormat(h, u"attendance"_s);
        break;
    case 1:
        co_await pickExportFormat(h, u"employees"_s);
        break;
    case 2:
        owner_reports::showChildrenReportScreen(h);
        break;
    case 3:
        owner_reports::showFinancialReportScreen(h);
        break;
    default:
        break;
    }
}

QCoro::Task<> pickExportFormat(OwnerHomeScreen *home, QString kind)
{
    const QPointer<OwnerHomeScreen> h(home);
    // Kept for the whole coroutine, because the answer of the sheet is an index into it: the rows
    // are built in this order, so a tap on the second row gives 1 and formats.at(1) is requested.
    const QList<owner_dashboard::ExportFormat> formats = owner_dashboard::exportFormats(kind);
    QList<Choice> choices;
    for (const owner_dashboard::ExportFormat &format : formats)
        choices.append({u"ExportFormat_"_s + format.value, formatIcon(format.value), format.label});
    const std::optional<int> chosen =
        co_await choose(home, u"ExportFormatSheet"_s, owner_dashboard::exportFormatSheetTitle(kind), choices);
    if (!h || !chosen)
        co_return;
    co_await exportReport(h, kind, formats.at(*chosen).value);
}

QCoro::Task<> exportReport(OwnerHomeScreen *home, QString kind, QString format)
{
    const QPointer<OwnerHomeScreen> h(home);
    // Read once before the request, so that the attendance range or the employees month and year
    // are worked out from a single day.
    const QDate today = Clock::instance().now().date();
    const QPointer<OwnerProvider> owner(home->owner());
    UiBridge *bridge = UiBridge::instance();
    // The 60 seconds are an upper limit; hideProgress takes the message down as soon as the
    // request has ended.
    if (bridge)
        bridge->showSnackBar(u"מכין את הדוח…"_s, SnackKind::info, std::chrono::seconds(60));
    // Looks the bridge up again instead of capturing the pointer from above, since this runs after
    // the wait and the bridge may have changed or gone by then.
    const auto hideProgress = [] {
        if (UiBridge *b = UiBridge::instance())
            b->removeCurrentSnackBar();
    };
    // Stays empty for a kind other than attendance and employees, which then ends in the general
    // failure message at the bottom.
    std::optional<QJsonObject> reply;
    try {
        // A missing provider is treated like a missing token: both throw into the catch below and
        // so get the same clean-up and message as a failed request.
        const std::optional<QString> token = owner ? owner->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(home);
        if (kind == u"attendance") {
            const owner_dashboard::DateRange range = owner_dashboard::attendanceExportRange(today);
            reply = co_await api->ownerExportAttendanceReport(*token, range.start, range.end, std::nullopt, format);
        } else if (kind == u"employees") {
            reply = co_await api->ownerExportEmployeesReport(*token, today.month(), today.year(), format);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Must come before the error message: hideProgress removes whatever snack bar is current,
        // so in the other order it could remove the error.
        hideProgress();
        if (h)
            UiBridge::snack(u"שגיאה בייצוא הדוח: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    hideProgress();
    // Compares with a JSON true, so a missing field, the text "true" or the number 1 counts as
    // failure.
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        co_await saveAndShareExportPayload(h, *reply);
        co_return;
    }
    if (h)
        UiBridge::snack(u"הדוח לא נוצר. נסה שוב."_s, SnackKind::failure);
}

// Turns the reply into a file, writes it to the private export folder and shares it from there.
// Each of the three steps can fail, and each has its own exit with a message that is dropped when
// the home is gone.
QCoro::Task<> saveAndShareExportPayload(OwnerHomeScreen *home, QJsonObject reply)
{
    const QPointer<OwnerHomeScreen> h(home);
    const std::optional<owner_dashboard::ExportFile> file = owner_dashboard::exportFileFromReply(reply);
    if (!file) {
        if (h)
            UiBridge::snack(u"הקובץ ריק או לא נתמך"_s, SnackKind::failure);
        co_return;
    }
    const auto written = writePrivateFile(privateExportFolder(), file->fileName, file->bytes);
    // The write returns a variant: a QString is the error text, a WrittenFile carries the path.
    // The error is ruled out here, which is what makes the std::get below valid.
    if (const QString *error = std::get_if<QString>(&written)) {
        if (h)
            UiBridge::snack(u"לא ניתן לשמור את הדוח: "_s + friendlyErrorMessage(*error), SnackKind::failure);
        co_return;
    }
    const QString path = std::get<WrittenFile>(written).path;
    SharePayload payload{path, file->fileName, file->mimeType, file->fileName, {}};
    const bool shared = co_await shareFile(h, std::move(payload));
    // The home is tested again because it may have been closed while the share was open.
    if (!shared && h)
        UiBridge::snack(u"לא ניתן לשמור את הדוח: "_s + friendlyErrorMessage(u"השיתוף נכשל"_s), SnackKind::failure);
}

} // namespace nuvela::owner_report_export

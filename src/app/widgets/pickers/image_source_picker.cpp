/*
 * Asks where a picture should come from and then runs the platform picker for that source. The
 * sheet finishes with the chosen source as a number, which pickImageSource turns back into the
 * enum, records as a breadcrumb and passes to ImagePicker with suitable limits. Cancelling and
 * failure both end in an empty answer, but a failure is also logged and shown to the user.
 */
#include "widgets/pickers/image_source_picker.h"

#include "services/shell/app_log_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/platform/image_picker.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

SheetListRow *sourceRow(QWidget *parent, const QString &name, const QString &icon, const QString &title,
                        const QString &subtitle)
{
    SheetListRow::Options options;
    options.icon = appIcon(icon, QColor::fromRgb(AppTheme::kMain));
    options.title = title;
    options.subtitle = subtitle;
    auto *row = new SheetListRow(options, parent);
    row->setObjectName(name);
    return row;
}

// Builds the sheet without opening it. A source row finishes it with a value and the cancel row
// without one, which is how the caller tells a choice from a cancel.
BottomSheet *sourceSheet()
{
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ImageSourceSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    QWidget *host = sheet->panel();
    auto *heading = new QLabel(u"בחירת תמונה"_s, host);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    sheet->content()->addWidget(heading);
    const struct {
        ImageSource source;
        const char16_t *name;
        const char16_t *icon;
        const char16_t *title;
        const char16_t *subtitle;
    } rows[] = {
        {ImageSource::camera, u"ImageSourceCamera", u"camera", u"צילום במצלמה", u"פתח את המצלמה ותצלם תמונה חדשה"},
        {ImageSource::gallery, u"ImageSourceGallery", u"gallery", u"גלריית תמונות", u"בחירה מהאלבום של המכשיר"},
        {ImageSource::files, u"ImageSourceFiles", u"folder_open", u"קבצים שבמכשיר",
         u"בחירת קובץ תמונה כולל GIF מהאחסון"},
    };
    // To offer another source, add an entry to the table above; its object name, icon and texts
    // all come from there.
    for (const auto &row : rows) {
        SheetListRow *button = sourceRow(host, QString::fromUtf16(row.name), QString::fromUtf16(row.icon),
                                         QString::fromUtf16(row.title), QString::fromUtf16(row.subtitle));
        // The sheet's answer is a QVariant, so the source travels as an int and is cast back in
        // pickImageSource.
        const int source = int(row.source);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, source] { sheet->finish(source); });
        sheet->content()->addWidget(button);
    }
    auto *line = new QFrame(host);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @border;"_s);
    sheet->content()->addWidget(line);
    SheetListRow::Options cancelOptions;
    cancelOptions.icon = appIcon(u"close"_s, QColor::fromRgb(AppTheme::kSecondaryText));
    cancelOptions.title = u"ביטול"_s;
    auto *cancel = new SheetListRow(cancelOptions, host);
    cancel->setObjectName(u"ImageSourceCancel"_s);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(); });
    sheet->content()->addWidget(cancel);
    return sheet;
}

} // namespace

QCoro::Task<std::optional<QString>> pickImageSource(QWidget *context, int maxWidth, int imageQuality)
{
    // The calling screen can close during either wait below, so it is checked after both of them.
    QPointer<QWidget> caller(context);
    const QVariant choice = co_await BottomSheet::open(context, sourceSheet(), u"/image-source"_s);
    // Validity is tested rather than the number, because a source whose enum value is 0 would
    // otherwise look like a cancel.
    if (!choice.isValid() || !caller)
        co_return std::nullopt;
    const auto source = ImageSource(choice.toInt());
    const QString name = imageSourceName(source);
    AppLogService::instance().addBreadcrumb(u"user_action"_s,
                                            {{u"kind"_s, u"pick_image_source"_s}, {u"choice"_s, name}});
    ImagePickLimits limits;
    // Camera and gallery images are requested within the given width, the shared height limit and
    // the given quality. For a device file the limits stay at their defaults, so `maxWidth` and
    // `imageQuality` have no effect on it.
    if (source != ImageSource::files) {
        limits.maxWidth = maxWidth;
        limits.maxHeight = kImagePickMaxHeight;
        limits.quality = imageQuality;
    }
    try {
        const std::optional<PickedImage> picked = co_await ImagePicker::instance().pick(context, source, limits);
        // A cancelled picker, an empty path and a closed calling screen all give the same silent
        // empty answer.
        if (!picked || picked->path.isEmpty() || !caller)
            co_return std::nullopt;
        co_return picked->path;
    } catch (...) {
        // The exception stops here: callers see no path instead of an error, and the log entry
        // keeps the source name with the error text.
        const QString error = errorText(std::current_exception());
        AppLogService::instance().log(u"error"_s, u"image_source_picker"_s,
                                      u"pickImage failed for "_s + name + u": "_s + error, {{u"stack"_s, error}});
        if (UiBridge *bridge = UiBridge::instance())
            bridge->showSnackBar(u"לא הצלחנו לטעון את התמונה. נסה שוב או בחר תמונה אחרת."_s, SnackKind::info,
                                 kImagePickFailureDuration);
    }
    co_return std::nullopt;
}

} // namespace nuvela

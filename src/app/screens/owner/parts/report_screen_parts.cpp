/*
 * Supplies the frame of the owner's report pages and the handling around their data. appBar()
 * wires the back and export buttons to the page, loadError() reduces the outcome of a load to one
 * text or none, and openExportAddress() passes a finished export on to the browser. The others
 * style cards and colours.
 */
#include "screens/owner/parts/report_screen_parts.h"

#include "providers/owner_provider.h"
#include "services/platform/url_launcher.h"
#include "services/work_hours/work_hours_tools.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QToolButton>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::report_parts {

namespace {

QToolButton *barButton(QWidget *bar, const QString &objectName, const QString &label, const QString &icon)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ReportAppBar appBar(QWidget *page, const QString &title, const QString &name, std::function<void()> onExport)
{
    auto *bar = new NuvelaAppBar(title, page);
    QToolButton *back = barButton(bar, name + u"Back"_s, u"חזרה"_s, u"arrow_forward"_s);
    // The navigator is looked up at the click, so the bar can be built before the page is in one;
    // without a navigator the click does nothing.
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (Navigator *navigator = Navigator::of(page))
            navigator->popPage(page);
    });
    bar->setLeading(back);
    QToolButton *exportButton = barButton(bar, name + u"Export"_s, u"ייצוא"_s, u"document_upload"_s);
    QObject::connect(exportButton, &QToolButton::clicked, page, std::move(onExport));
    bar->addAction(exportButton);
    return {bar, exportButton};
}

std::optional<QString> loadError(const std::exception_ptr &failure, bool replied, const OwnerProvider *owner)
{
    // An exception outranks a missing reply, so the provider's error is consulted only when
    // nothing was thrown.
    if (failure)
        return friendlyErrorMessage(failure);
    if (!replied)
        return owner && owner->error() ? *owner->error() : u"שגיאה בטעינת הדוח"_s;
    return std::nullopt;
}

QFrame *whiteCard(const QString &objectName, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border off the widgets inside, so the object name must be usable
    // as a style sheet id.
    AppTheme::setStyle(
        card, u"#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(objectName));
    return card;
}

QString tint(QRgb color, double alpha)
{
    // The colour's own alpha is ignored: 0xff102030 at 0.5 gives "rgba(16, 32, 48, 0.5)".
    return u"rgba(%1, %2, %3, %4)"_s.arg(qRed(color)).arg(qGreen(color)).arg(qBlue(color)).arg(alpha);
}

void openExportAddress(const QString &url)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. An address that
    // fails either test below is dropped without a message.
    const QUrl address(url, QUrl::StrictMode);
    if (work_hours_tools::isOpenableExportUrl(address) && UrlLauncher::instance().canOpen(address))
        UrlLauncher::instance().open(address);
}

} // namespace nuvela::report_parts

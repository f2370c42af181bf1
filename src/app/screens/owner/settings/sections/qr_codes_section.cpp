// The body of the card "🔲 קודי QR לכניסה ויציאה": the way to the backend's
// printing page of the daycare's door codes. The page's address carries the
// session token in its query, so it is fetched by the program's own client
// and shown in the program's own view, never handed to a browser; the
// address itself is neither shown nor logged.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/settings/qr_print_page.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

QCoro::Task<> openQrPrintPage(QPointer<QPushButton> button, QString token, std::optional<qint64> daycareId)
{
    button->setEnabled(false);
    std::optional<QByteArray> page;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(button.data());
        ApiService &api = *client;
        page = co_await api.getOwnerQrCodesPrintPage(token, daycareId, Clock::instance().nowMs());
    } catch (const std::exception &) {
        page.reset();
    }
    if (!button)
        co_return;
    button->setEnabled(true);
    Navigator *navigator = Navigator::of(button);
    if (!page || page->isEmpty() || !navigator) {
        UiBridge::snack(u"לא ניתן לפתוח את הדף"_s, SnackKind::info);
        co_return;
    }
    navigator->push(new QrPrintPage(QString::fromUtf8(*page)), RouteSettings(u"QrPrintPage"_s));
}

} // namespace

QWidget *qrCodes(SettingsSectionContext &context)
{
    auto *body = new QWidget;
    body->setObjectName(u"QrCodesSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *about = new QLabel(
        u"הדפסת קודי QR להדבקה ליד דלת הכניסה והיציאה. אפשר לבחור קוד אחד למעון, קוד נפרד לכל כיתה, או קוד נפרד להורים ולעובדים. שינוי המצב מבטל את הקודים הישנים אוטומטית."_s,
        body);
    about->setWordWrap(true);
    AppTheme::setStyle(about, u"color: #616161; font-size: @fs(13);"_s);
    column->addWidget(about);

    // The session as it is when the card is built.
    AuthProvider *auth = AppScope::current() ? AppScope::current()->auth() : nullptr;
    const QString token = auth && auth->token() ? *auth->token() : QString();
    const std::optional<qint64> daycareId = auth ? auth->daycareId() : std::nullopt;
    auto *open = new CustomButton(u"פתח דף הדפסת QR"_s, body);
    open->setObjectName(u"QrPrintOpen"_s);
    open->setIcon(appIcon(u"qr_scan"_s, Qt::white));
    open->setEnabled(!token.isEmpty());
    column->addWidget(open);
    auto *hint = new QLabel(u"נפתח בתוך האפליקציה · בחר פריסה והקש Print מהמערכת"_s, body);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    AppTheme::setStyle(hint, u"color: #757575; font-size: @fs(11);"_s);
    column->addWidget(hint);
    QObject::connect(open, &QPushButton::clicked, open, [button = QPointer<QPushButton>(open), token, daycareId] {
        if (!token.isEmpty())
            openQrPrintPage(button, token, daycareId);
    });
    Q_UNUSED(context);
    return body;
}

} // namespace nuvela::settings_section

/*
 * Offers a parent the choice between daycares and carries the session over to the chosen one.
 * Construction puts up a hidden button and queues load(), whose reply fills m_daycares and decides
 * through refresh() whether the button shows. A click runs openSheet(), which waits for an id from
 * the sheet and passes a new one to switchTo(). The three coroutines each hold a QPointer to the
 * widget and test it after a wait, because the widget can be destroyed while a request or the
 * sheet is pending.
 */
#include "screens/parent/home/parent_daycare_switcher.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Builds the sheet without showing it; openSheet() hands it to BottomSheet::open(). The list is
// read only while the rows are made, so a later change of m_daycares leaves an open sheet as it
// is. With daycares 4 and 9 and a currentId of 4, row 4 gets the tick and the "פעיל" mark, and row
// 9 the home icon.
BottomSheet *choiceSheet(const QList<parent_daycares::DaycareChoice> &daycares, qint64 currentId)
{
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentDaycareSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    QWidget *host = sheet->panel();
    const QColor accent = QColor::fromRgb(AppTheme::kMain);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(host);
    icon->setPixmap(appIcon(u"switch_daycare"_s, accent).pixmap(24, 24));
    header->addWidget(icon);
    auto *title = new QLabel(u"בחר/י גן"_s, host);
    title->setObjectName(u"ParentDaycareSheetTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    header->addWidget(title, 1);
    sheet->content()->addLayout(header);
    for (const parent_daycares::DaycareChoice &daycare : daycares) {
        const bool current = daycare.id == currentId;
        SheetListRow::Options options;
        options.icon =
            current ? appIcon(u"tick_circle"_s, accent) : appIcon(u"home"_s, QColor::fromRgb(AppTheme::kMuted));
        options.title = daycare.title;
        options.subtitle = daycare.childrenLine.value_or(QString());
        options.titleColor = current ? accent : QColor::fromRgb(AppTheme::kText);
        options.boldTitle = current;
        options.trailing = current ? u"פעיל"_s : QString();
        auto *row = new SheetListRow(options, host);
        row->setObjectName(u"ParentDaycare_"_s + QString::number(daycare.id));
        // The current row gets no click handler, so a tap on it does not finish the sheet. Another
        // row finishes it with its own id, which becomes the answer openSheet() waits for.
        if (current) {
            row->setCursor(Qt::ArrowCursor);
            row->setProperty("current", true);
        } else {
            const qint64 id = daycare.id;
            QObject::connect(row, &QPushButton::clicked, sheet, [sheet, id] { sheet->finish(id); });
        }
        sheet->content()->addWidget(row);
    }
    return sheet;
}

} // namespace

ParentDaycareSwitcherAppBarAction::ParentDaycareSwitcherAppBarAction(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"ParentDaycareSwitcher"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(u"ParentDaycareSwitchButton"_s);
    m_button->setIcon(appIcon(u"switch_daycare"_s, QColor::fromRgb(AppTheme::kText)));
    m_button->setIconSize(QSize(24, 24));
    m_button->setAutoRaise(true);
    m_button->setToolTip(u"החלפת גן"_s);
    m_button->setAccessibleName(u"החלפת גן"_s);
    row->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { openSheet(); });
    // m_loading starts as true, so this hides the action until load() has ended.
    refresh();
    // The list is asked for after the first frame.
    QTimer::singleShot(0, this, [this] { load(); });
}

void ParentDaycareSwitcherAppBarAction::refresh()
{
    // While loading, or with fewer than two daycares, the action takes no room.
    setVisible(!m_loading && parent_daycares::offersSwitch(m_daycares));
}

QCoro::Task<> ParentDaycareSwitcherAppBarAction::load()
{
    QPointer<ParentDaycareSwitcherAppBarAction> self(this);
    // Without a provider, a token or a parent user no request is sent: m_daycares stays unset,
    // which keeps the action hidden, and loadEnded() still tells listeners that the wait is over.
    if (!m_auth || !m_auth->token() || m_auth->userType() != UserType::parent) {
        m_loading = false;
        refresh();
        Q_EMIT loadEnded();
        co_return;
    }
    const QString token = *m_auth->token();
    // The shared pointer lives in the coroutine's frame, so the service outlasts the wait even if
    // the widget does not.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    const std::optional<QJsonObject> reply = co_await api->getParentDaycares(token);
    if (!self)
        co_return;
    m_daycares = parent_daycares::fromReply(reply);
    m_loading = false;
    refresh();
    // Comes after refresh(), so a listener finds the visibility already settled.
    Q_EMIT loadEnded();
}

QCoro::Task<> ParentDaycareSwitcherAppBarAction::openSheet()
{
    QPointer<ParentDaycareSwitcherAppBarAction> self(this);
    if (!m_daycares)
        co_return;
    // 0 stands for "no current daycare"; no row is then marked unless a daycare has that id.
    const qint64 currentId = m_auth ? m_auth->daycareId().value_or(0) : 0;
    const QVariant answer =
        co_await BottomSheet::open(this, choiceSheet(*m_daycares, currentId), u"/parent/daycares"_s);
    // An invalid answer means that the sheet ended without a choice.
    if (!self || !answer.isValid() || answer.toLongLong() == currentId)
        co_return;
    co_await switchTo(answer.toLongLong());
}

QCoro::Task<> ParentDaycareSwitcherAppBarAction::switchTo(qint64 daycareId)
{
    QPointer<ParentDaycareSwitcherAppBarAction> self(this);
    // Held apart from m_auth, which can't be read once the widget has gone.
    QPointer<AuthProvider> auth(m_auth);
    if (!auth || !auth->token())
        co_return;
    const QString token = *auth->token();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->switchParentDaycare(token, daycareId);
        const parent_daycares::SwitchResult result = parent_daycares::switchResultOf(reply);
        // The session is touched only after the reply reports the switch, and only while both the
        // widget and the provider still exist.
        if (result.switched && self && auth) {
            co_await auth->applyDaycareSwitch(daycareId, result.daycareName, result.parentId);
            // Applying the switch is a second wait, so the widget has to be tested again before
            // the message.
            if (self)
                UiBridge::snack(u"עברת לגן "_s + result.daycareName);
        }
    } catch (...) {
        // Reached by a failure of the request as well as of applying its result. The log line is
        // written even when the widget has gone; the message needs it alive.
        const QString text = errorText(std::current_exception());
        qCWarning(lcParentHome).noquote()
            << u"[parentHome/daycareSwitch] the switch failed - the session stays: "_s + text;
        if (self)
            UiBridge::snack(u"המעבר נכשל: "_s + friendlyErrorMessage(text), SnackKind::failure);
    }
    if (self)
        Q_EMIT switchEnded();
}

} // namespace nuvela

#include "moc_parent_daycare_switcher.cpp"

/*
 * Shows the details and classes of the staff member's daycare, fetched with the session's token.
 * load() writes the outcome into the loading flag, the error text, the daycare object and the
 * class array, and render() turns those fields into one of three stacked pages: loading, error or
 * list. So a change of state sets the fields first and calls render() after. The list is rebuilt
 * from nothing on each successful load, and a refresh starts load() again only from the list page.
 */
#include "screens/employee/self_service/employee_daycare_info_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/staff/staff_personal_pages.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/bidi_text.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/daycare_logo_box.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace sp = staff_personal;

namespace {

// One line of the details card: the caption, the key of the value in the daycare object, and the
// icon's name. The pointers refer to string literals, which live as long as the program.
struct DetailRow {
    const char16_t *label;
    const char16_t *key;
    const char16_t *icon;
};

// The order here is the order on the screen. A row whose value comes back empty is left out, so an
// entry can be added without any further check.
constexpr DetailRow kDetailRows[] = {
    {u"כתובת", u"address", u"home"}, {u"עיר", u"city", u"global"},   {u"מנהל/ת המעון", u"manager_name", u"person"},
    {u"טלפון", u"phone", u"phone"},  {u"דוא\"ל", u"email", u"mail"}, {u"שעות פעילות", u"hours", u"clock"},
};

// Mouse events pass through the icon, so inside a link row a click on it goes to the button
// beneath.
QLabel *iconLabel(const QString &name, QWidget *parent, int side = 22)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon(name, QColor::fromRgb(AppTheme::kMain)).pixmap(side, side));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

// The name serves both as object name and in the style's selector. A bare QFrame selector would
// also match the labels inside, since QLabel is a QFrame, and would draw a border round each of
// them. The name therefore has to be usable in a selector, without spaces.
QFrame *daycareInfoCard(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    AppTheme::setStyle(
        frame, u"QFrame#"_s + name + u" { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    return frame;
}

} // namespace

EmployeeDaycareInfoScreen::EmployeeDaycareInfoScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"EmployeeDaycareInfoScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"פרטי המעון"_s);
    outer->addWidget(new NuvelaAppBar(u"פרטי המעון"_s, this));

    m_stack = new QStackedWidget(this);
    // The order of the addWidget() calls fixes the page numbers that render() and the refresh
    // handler use: 0 loading, 1 error, 2 list. The stack takes ownership of pages created without
    // a parent.
    m_stack->addWidget(page_parts::loadingView(u"טוען פרטי מעון"_s));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"DaycareInfoError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    AppTheme::setStyle(m_errorLabel, u"color: @secondaryText; font-size: @fs(15);"_s);
    m_stack->addWidget(m_errorLabel);
    // Also fills in m_list, the layout that render() adds to, so it has to come before the first
    // render().
    m_stack->addWidget(page_parts::scrollingList(u"DaycareInfoList"_s, 720, &m_list));
    outer->addWidget(m_stack, 1);
    // The pull of the list; the error view cannot be pulled.
    page_parts::onRefreshKey(this, [this] {
        // Page 2 is current only when no load is running, so a refresh cannot start a second
        // request beside the first.
        if (m_stack->currentIndex() == 2)
            load();
    });
    render();
    // Runs inside the constructor up to its first wait and calls render() on the way, so the
    // stack, the error label and the list must exist by now. The returned task is not kept; the
    // coroutine goes on by itself.
    load();
}

// The captions now on the list page, for example only the phone and hours ones when the other
// values are empty. While the loading or error page is current the stack hides the list, and the
// result is empty.
QStringList EmployeeDaycareInfoScreen::detailLabels() const
{
    QStringList out;
    // Rows of an earlier load are hidden until they go.
    for (QLabel *label : findChildren<QLabel *>(u"DaycareInfoDetailLabel"_s)) {
        if (label->isVisibleTo(this))
            out.append(label->text());
    }
    return out;
}

QList<QPushButton *> EmployeeDaycareInfoScreen::linkRows() const
{
    QList<QPushButton *> out;
    for (QPushButton *row : findChildren<QPushButton *>(u"DaycareInfoLink"_s)) {
        // Asks whether the row would show if this screen were shown, so the answer is right even
        // before the screen itself is on display.
        if (row->isVisibleTo(this))
            out.append(row);
    }
    return out;
}

// Loading wins over an error, and an error over data. Both early returns leave the list untouched,
// so its old rows stay behind the other page until the next successful load replaces them.
void EmployeeDaycareInfoScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    page_parts::clearLayout(m_list);
    // Daycare and classes are independent: either may be missing and the other still shows. With
    // neither, the list page appears without content.
    if (m_daycare)
        buildDaycareSection(*m_daycare);
    if (!m_classes.isEmpty()) {
        QWidget *parent = m_list->parentWidget();
        auto *heading = new QLabel(u"כיתות"_s, parent);
        heading->setObjectName(u"DaycareInfoClassesHeading"_s);
        AppTheme::setStyle(heading, u"color: @heading; font-weight: 600; font-size: @fs(18);"_s);
        m_list->addWidget(heading);
        QFrame *box = daycareInfoCard(parent, u"DaycareInfoClasses"_s);
        auto *rows = new QVBoxLayout(box);
        rows->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
        // as_const keeps the loop from detaching, and so copying, the shared array.
        for (const QJsonValue &entry : std::as_const(m_classes)) {
            auto *row = new QHBoxLayout;
            row->addWidget(iconLabel(u"people"_s, box));
            auto *name = new QLabel(sp::className(entry), box);
            name->setObjectName(u"DaycareInfoClassName"_s);
            AppTheme::setStyle(name, u"color: @text; font-size: @fs(15);"_s);
            row->addWidget(name, 1);
            rows->addLayout(row);
        }
        m_list->addWidget(box);
    }
    // Comes after all sections: it takes up the spare height and keeps the content at the top.
    m_list->addStretch();
    m_stack->setCurrentIndex(2);
}

// Appends to m_list in reading order: logo, name, details card, mission, public information,
// links. Apart from the logo box, a part with an empty text is left out together with its widgets,
// so no gap remains.
void EmployeeDaycareInfoScreen::buildDaycareSection(const QJsonObject &daycare)
{
    QWidget *parent = m_list->parentWidget();
    // Wrapped in an optional for infoText(), through which every value below is read. The lambda
    // refers to this local, so it must not be kept beyond this method.
    const std::optional<QJsonObject> source(daycare);
    const auto text = [&source](const QString &key) { return sp::infoText(source, key); };

    m_list->addWidget(
        new DaycareLogoBox(text(u"logo_url"_s), DaycareLogoBox::kWidth, DaycareLogoBox::kHeight, {}, parent), 0,
        Qt::AlignHCenter);
    if (const QString name = text(u"name"_s); !name.isEmpty()) {
        auto *heading = new QLabel(name, parent);
        heading->setObjectName(u"DaycareInfoName"_s);
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
        AppTheme::setStyle(heading, u"color: @heading; font-weight: bold; font-size: @fs(24);"_s);
        m_list->addWidget(heading);
    }

    // Created before it is known whether any row has a value, because the row widgets need it as
    // their parent.
    QFrame *details = daycareInfoCard(parent, u"DaycareInfoDetails"_s);
    auto *rows = new QVBoxLayout(details);
    rows->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    rows->setSpacing(AppTheme::Space::m);
    const auto addIf = [&](const DetailRow &row) {
        const QString value = text(QString::fromUtf16(row.key));
        if (value.isEmpty())
            return;
        auto *line = new QHBoxLayout;
        line->setSpacing(AppTheme::Space::m);
        line->addWidget(iconLabel(QString::fromUtf16(row.icon), details), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(AppTheme::Space::xxs);
        auto *label = new QLabel(QString::fromUtf16(row.label), details);
        label->setObjectName(u"DaycareInfoDetailLabel"_s);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
        // A value that can be selected is laid out as a document, not by the
        // style: its ranges of hours get their marks here.
        auto *shown = new QLabel(bidi::withRunsAsWritten(value), details);
        shown->setObjectName(u"DaycareInfoDetailValue"_s);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        AppTheme::setStyle(shown, u"color: @text; font-size: @fs(15);"_s);
        column->addWidget(label);
        column->addWidget(shown);
        line->addLayout(column, 1);
        rows->addLayout(line);
    };
    for (const DetailRow &row : kDetailRows)
        addIf(row);
    // The count is the number of rows that had a value. With none the card never enters the
    // layout, and it is deleted so that it does not linger as a child of the list.
    if (rows->count() > 0)
        m_list->addWidget(details);
    else
        details->deleteLater();

    if (const QString mission = text(u"mission"_s); !mission.isEmpty()) {
        auto *paragraph = new QLabel(mission, parent);
        paragraph->setObjectName(u"DaycareInfoMission"_s);
        paragraph->setWordWrap(true);
        AppTheme::setStyle(paragraph, u"color: @text; font-size: @fs(16);"_s);
        m_list->addWidget(paragraph);
    }
    if (const QString info = text(u"public_info"_s); !info.isEmpty()) {
        auto *paragraph = new QLabel(info, parent);
        paragraph->setObjectName(u"DaycareInfoPublic"_s);
        paragraph->setWordWrap(true);
        AppTheme::setStyle(paragraph, u"color: @text; font-size: @fs(14);"_s);
        m_list->addWidget(paragraph);
    }

    const auto addLink = [&](const QString &title, const QString &address) {
        if (address.isEmpty())
            return;
        auto *row = new QPushButton(parent);
        row->setObjectName(u"DaycareInfoLink"_s);
        // The button has no text of its own, only labels laid over it, so assistive tools need the
        // title given here.
        row->setAccessibleName(title);
        row->setCursor(Qt::PointingHandCursor);
        // A button's size hint comes from its own text and icon, not from a layout placed in it.
        // Without a minimum the two lines of text could be squeezed.
        row->setMinimumHeight(60);
        AppTheme::setStyle(row,
                           u"QPushButton#DaycareInfoLink { background: @surface; border: 1px solid @border; "
                           u"border-radius: 12px; } QPushButton#DaycareInfoLink:hover { background: @hoverTint; }"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
        line->addWidget(iconLabel(u"global"_s, row));
        auto *column = new QVBoxLayout;
        column->setSpacing(AppTheme::Space::xxs);
        auto *name = new QLabel(title, row);
        // The transparent background lets the row's hover tint show through behind the text.
        AppTheme::setStyle(name, u"color: @text; font-weight: 600; font-size: @fs(15); background: transparent;"_s);
        auto *where = new QLabel(address, row);
        where->setObjectName(u"DaycareInfoLinkAddress"_s);
        AppTheme::setStyle(where, u"color: @secondaryText; font-size: @fs(12); background: transparent;"_s);
        for (QLabel *label : {name, where}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        line->addLayout(column, 1);
        line->addWidget(iconLabel(u"open_in_new"_s, row, 18));
        // The address is captured by value: the parameter is a reference that is gone long before
        // anyone clicks.
        connect(row, &QPushButton::clicked, this, [address] { sp::openWebLink(address); });
        m_list->addWidget(row);
    };
    addLink(u"מדיניות / מידע נוסף"_s, text(u"policy_url"_s));
    addLink(u"אתר המעון"_s, text(u"store_url"_s));
}

// Ends in one of three ways: no session, a reply stored, or an error text. Each one clears the
// loading flag before the last render(), or the loading page would stay. After a failed reload the
// earlier daycare and classes remain in their fields, but the error page is shown instead.
QCoro::Task<> EmployeeDaycareInfoScreen::load()
{
    // The screen can be destroyed while the reply is awaited. Only this local pointer may be
    // consulted after the wait, in the normal path and in the handler alike, until it has proved
    // that the members still exist.
    QPointer<EmployeeDaycareInfoScreen> self(this);
    if (!m_auth || !m_auth->token()) {
        m_loading = false;
        m_error = u"אין התחברות"_s;
        render();
        co_return;
    }
    // Copied before the wait, so a sign-out or a new token in the meantime does not affect the
    // running request.
    const QString token = *m_auth->token();
    m_loading = true;
    m_error.clear();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getDaycareInfo(token);
        if (!self)
            co_return;
        const QJsonValue daycare = reply.value(u"daycare"_s);
        const QJsonValue classes = reply.value(u"classes"_s);
        // A missing, null or wrongly typed value counts as absent: the daycare becomes nullopt and
        // the classes an empty array. Data of an earlier load are thus replaced and never mixed
        // with the new reply.
        m_daycare = daycare.isObject() ? std::optional<QJsonObject>(daycare.toObject()) : std::nullopt;
        m_classes = classes.isArray() ? classes.toArray() : QJsonArray();
    } catch (...) {
        if (!self)
            co_return;
        // current_exception() refers to the failure only inside the handler, so the text is made
        // here and the drawing is left to the shared end below.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
}

} // namespace nuvela

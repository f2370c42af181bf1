/*
 * Looks people up by a typed query and shows the matches as a list of tiles under the search row.
 * search() checks the text, records the state, awaits the service and stores the outcome;
 * rebuild() then redraws the body from m_error, m_searching, m_results, m_count and m_lastQuery.
 * Both the Return key and the button lead to search(). As Return still works during a search,
 * m_serial decides which answer may be applied.
 */
#include "screens/admin/user_search_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Missing and null both become an empty string, so the tile can decide with isEmpty() whether to
// draw a line. A number is given as its text, 7 as "7".
QString searchText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull() ? QString() : value.toVariant().toString();
}

// The match is exact and case-sensitive, so "Owner" gets the grey meant for unknown roles.
QColor roleColor(const QString &role)
{
    if (role == u"parent"_s)
        return QColor(0x19, 0x76, 0xD2);
    if (role == u"employee"_s)
        return QColor(0x2E, 0x7D, 0x32);
    if (role == u"owner"_s)
        return QColor(0x7B, 0x1F, 0xA2);
    return QColor(0x75, 0x75, 0x75);
}

// Follows the same role names as roleColor. A new role needs a branch in both, or it falls back to
// the general person icon or the grey.
QString roleIcon(const QString &role)
{
    if (role == u"parent"_s)
        return u"family"_s;
    if (role == u"employee"_s)
        return u"work"_s;
    if (role == u"owner"_s)
        return u"manager"_s;
    return u"person"_s;
}

} // namespace

namespace user_search {

// A count of 12 gives 12 and the text "15" gives 15. A missing or null count is read as "0" and
// gives 0, so resultCount is the answer just for values that do not parse as an int: "many" with
// five results gives 5.
int countOf(const QJsonValue &count, int resultCount)
{
    if (count.isDouble())
        return int(count.toDouble());
    bool ok = false;
    const int number = (count.isUndefined() || count.isNull() ? u"0"_s : count.toVariant().toString()).toInt(&ok);
    return ok ? number : resultCount;
}

} // namespace user_search

UserSearchTab::UserSearchTab(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"UserSearchTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    // The bottom margin is zero here and set on the scrolled body instead, so the list runs to the
    // tab's lower edge and still ends with a gap.
    outer->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, 0);
    outer->setSpacing(AppTheme::Space::m);
    auto *row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"UserSearchField"_s);
    m_field->setPlaceholderText(u"שם, אימייל או טלפון (3+ תווים)"_s);
    m_field->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    AppTheme::setStyle(
        m_field, u"QLineEdit { border: 1px solid @border; border-radius: 6px; padding: 6px; background: @surface; }"_s);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { search(); });
    row->addWidget(m_field, 1);
    m_button = new QPushButton(appIcon(u"search"_s, Qt::white), u"חפש"_s, this);
    m_button->setObjectName(u"UserSearchButton"_s);
    AppTheme::setStyle(
        m_button,
        u"QPushButton { background: @main; color: white; border: none; border-radius: 8px; padding: 8px 14px; }"
        u" QPushButton:disabled { background: @muted; }"_s);
    connect(m_button, &QPushButton::clicked, this, [this] { search(); });
    row->addWidget(m_button);
    outer->addLayout(row);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    m_body = new QVBoxLayout(page);
    m_body->setContentsMargins(0, 0, 0, AppTheme::Space::l);
    m_body->setSpacing(0);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    // rebuild() uses m_button and m_body, so it comes after both are made. With no query recorded
    // yet the body stays blank.
    rebuild();
}

// The provider passed in wins while it is alive; otherwise the scope around this widget is asked,
// then the current one. Callers must expect null.
AuthProvider *UserSearchTab::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

QCoro::Task<> UserSearchTab::search()
{
    const QPointer<UserSearchTab> self(this);
    const QString query = m_field->text().trimmed();
    // The length is taken after trimming, so "  ab " counts as 2 and is refused. No request is
    // sent and m_serial is not advanced, but searchEnded is still emitted, so a listener hears of
    // this outcome too.
    if (query.size() < 3) {
        m_error = u"נדרשים לפחות 3 תווים לחיפוש"_s;
        rebuild();
        Q_EMIT searchEnded();
        co_return;
    }
    // Taken after the length check, so a refused query does not cancel a search that is still
    // waiting for its answer.
    const quint64 serial = ++m_serial;
    m_searching = true;
    m_error.reset();
    // Remembers the text that was sent, because the field can be edited while the answer is on its
    // way and the messages quote this query.
    m_lastQuery = query;
    rebuild();
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        // No usable token is reported through the same catch as a failed request, before anything
        // is sent.
        AuthProvider *a = auth();
        if (!a || !a->token() || a->token()->isEmpty())
            throw AppException(u"אין הקשר התחברות"_s);
        // The local shared pointer keeps the service alive across the wait below.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.adminSearchUser(*a->token(), query);
    } catch (const std::exception &error) {
        // Kept in a local until the check below has shown that the tab still exists and that this
        // search is the newest.
        failure = nuvela::friendlyErrorMessage(error);
    }
    // An older search that answers after a newer one began changes nothing.
    if (!self || serial != m_serial)
        co_return;
    m_searching = false;
    if (failure) {
        m_error = failure;
    } else {
        QList<QJsonObject> results;
        // A reply whose `results` is not a list yields an empty array, and entries that are not
        // objects are skipped.
        for (const QJsonValue &item : reply.value(u"results"_s).toArray())
            if (item.isObject())
                results.append(item.toObject());
        m_results = results;
        // The count comes from the reply and may differ from the tiles shown: a count of 40 with
        // 20 results gives a summary of 40 above 20 tiles.
        m_count = user_search::countOf(reply.value(u"count"_s), int(results.size()));
    }
    rebuild();
    Q_EMIT searchEnded();
}

// The error card is drawn independently of what follows it. Below it comes at most one of the
// ring, the "nothing found" line or the result list, and the ring goes first, so old results are
// hidden while a search runs.
void UserSearchTab::rebuild()
{
    m_button->setEnabled(!m_searching);
    page_parts::clearLayout(m_body);
    QWidget *page = m_body->parentWidget();
    if (m_error) {
        auto *card = new QFrame(page);
        card->setObjectName(u"UserSearchError"_s);
        card->setStyleSheet(u"#UserSearchError { background: #FFEBEE; border-radius: 10px; }"_s);
        auto *box = new QVBoxLayout(card);
        QLabel *text = layouts::wrappedLabel(*m_error, u"color: #B71C1C; font-size: @fs(14);"_s, card);
        text->setObjectName(u"UserSearchErrorText"_s);
        box->addWidget(text);
        m_body->addWidget(card);
        m_body->addSpacing(AppTheme::Space::m);
    }
    if (m_searching) {
        auto *ring = new ProgressRing(32, 3, page);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        m_body->addSpacing(40);
        m_body->addWidget(ring, 0, Qt::AlignCenter);
    } else if (!m_lastQuery.isEmpty() && m_results.isEmpty() && !m_error) {
        // Reached just when a query was recorded and no error is held, so a failed search is not
        // presented as one without matches.
        auto *none = new QLabel(u"לא נמצאו תוצאות עבור \""_s + m_lastQuery + u"\""_s, page);
        none->setObjectName(u"UserSearchNone"_s);
        none->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(none, u"color: @secondaryText; font-size: @fs(14); padding: 24px;"_s);
        m_body->addWidget(none);
    } else if (!m_results.isEmpty()) {
        auto *summary = new QLabel(QString::number(m_count) + u" תוצאות עבור \""_s + m_lastQuery + u"\""_s, page);
        summary->setObjectName(u"UserSearchSummary"_s);
        AppTheme::setStyle(summary, u"color: @secondaryText; font-size: @fs(12); padding-bottom: 6px;"_s);
        m_body->addWidget(summary);
        // std::as_const keeps the loop from detaching the shared list, which would copy it.
        for (const QJsonObject &user : std::as_const(m_results))
            m_body->addWidget(resultTile(user, page));
    }
    m_body->addStretch(1);
}

// Builds one person's row from whatever fields are present. A missing name gets a placeholder,
// while an absent context, phone, e-mail or daycare simply leaves its line or label out.
QWidget *UserSearchTab::resultTile(const QJsonObject &user, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"UserSearchResult"_s);
    AppTheme::setStyle(tile, u"#UserSearchResult { border: none; border-bottom: 1px solid @divider; }"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, AppTheme::Space::s, 0, AppTheme::Space::s);
    const QString role = searchText(user, u"role"_s);
    const QColor color = roleColor(role);
    auto *badge = new QLabel(tile);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(roleIcon(role), color).pixmap(22, 22));
    // The role's colour at alpha 38 of 255, about 15 percent, tints the badge behind its icon; an
    // owner gets rgba(123, 31, 162, 38). The radius is half of the fixed 40 pixel side, which
    // makes a circle.
    badge->setStyleSheet(u"background: rgba(%1, %2, %3, 38); border-radius: 20px;"_s.arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = searchText(user, u"name"_s);
    auto *title = new QLabel(name.isEmpty() ? u"(ללא שם)"_s : name, tile);
    title->setObjectName(u"UserSearchResultName"_s);
    AppTheme::setStyle(title, u"color: @heading; font-size: @fs(15); font-weight: 600;"_s);
    texts->addWidget(title);
    const QString context = searchText(user, u"context"_s);
    if (!context.isEmpty())
        texts->addWidget(layouts::wrappedLabel(context, u"color: @text; font-size: @fs(13);"_s, tile));
    auto *contacts = new QHBoxLayout;
    contacts->setSpacing(8);
    const QString phone = searchText(user, u"phone"_s);
    const QString email = searchText(user, u"email"_s);
    if (!phone.isEmpty())
        contacts->addWidget(new QLabel(u"📞 "_s + phone, tile));
    if (!email.isEmpty())
        contacts->addWidget(new QLabel(u"✉ "_s + email, tile));
    // Takes the spare width, so the phone and e-mail stay together at the row's start.
    contacts->addStretch(1);
    texts->addLayout(contacts);
    const QJsonValue daycare = user.value(u"daycare_id"_s);
    // A numeric 0 counts as no daycare. The id may also be text, which is shown as it stands, so
    // 17 and "17" both end in "#17".
    const bool zero = daycare.isDouble() && daycare.toDouble() == 0;
    if (!daycare.isUndefined() && !daycare.isNull() && !zero) {
        auto *line = new QLabel(u"מעון #"_s + daycare.toVariant().toString(), tile);
        line->setObjectName(u"UserSearchResultDaycare"_s);
        AppTheme::setStyle(line, u"color: @mainDeep; font-size: @fs(12);"_s);
        texts->addWidget(line);
    }
    // The text column takes the remaining width beside the fixed badge.
    row->addLayout(texts, 1);
    return tile;
}

} // namespace nuvela

#include "moc_user_search_tab.cpp"

/*
 * Shows a list of weeks, each as a card with a date and two child tiles, fetched as soon as the
 * screen is built. load() sets the loading flag, the error and the weeks, calling render() before
 * the request and again after it. render() picks one of four stacked pages from that state and
 * rebuilds the cards through weekCard() and kidTile(). Each tile holds a KidPicture, which fetches
 * its own photo apart from the screen's load and repaints when it arrives.
 */
#include "screens/employee/self_service/employee_shabbat_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/staff/staff_personal_pages.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace sp = staff_personal;

namespace {

constexpr int kPictureRadius = 30;

// A token the theme does not know falls back to the muted colour, so a tile or chip still gets a
// valid one.
QColor shabbatTokenColor(const QString &name)
{
    return QColor::fromRgb(AppTheme::color(name).value_or(AppTheme::kMuted));
}

// Writes a colour in style sheet form with the alpha as a fraction: red 10, green 20, blue 30 at
// 0.2 becomes "rgba(10, 20, 30, 0.2)". QColor::name() gives no alpha by default, hence this helper
// for the tints.
QString staffShabbatRgba(QColor color, qreal alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// The child's round picture: the photo once it has loaded, the person icon
// in the tile's colour otherwise.
class KidPicture final : public QWidget {
public:
    // Takes the photo from one of two places: a picture already in the cache is used at once, with
    // no reply to hold, and otherwise a fetch starts and the icon is painted meanwhile. An address
    // that loadsRotaPhoto() turns down starts nothing and keeps the icon for good.
    KidPicture(const QString &url, QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
    {
        setObjectName(u"ShabbatKidPicture"_s);
        setFixedSize(2 * kPictureRadius, 2 * kPictureRadius);
        if (!sp::loadsRotaPhoto(url))
            return;
        if (const QPixmap held = NetworkImageCache::cached(url); !held.isNull()) {
            m_photo = held;
            return;
        }
        // The callback holds a guarded pointer rather than a bare this, so that it does nothing
        // once the picture is gone.
        QPointer<KidPicture> self(this);
        m_reply = NetworkImageCache::fetch(url, this, [self](const QPixmap &picture) {
            if (!self)
                return;
            self->m_photo = picture;
            // The widget has probably been painted with the icon by now, so it has to ask for a
            // repaint. A null picture would simply paint the icon again.
            self->update();
        });
    }
    ~KidPicture() override
    {
        // Stops a download whose picture nobody will see. The QPointer turns null by itself when
        // the reply object is deleted, so a finished and deleted reply is not touched.
        if (m_reply)
            m_reply->abort();
    }
    bool showsPhoto() const { return !m_photo.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(0, 0, width(), height());
        if (!m_photo.isNull()) {
            NetworkImageCache::paintRound(painter, circle, m_photo);
            return;
        }
        // A quarter-strength disc of the tile's colour lies behind the icon in the full colour.
        // The widget is 60 pixels wide, so a margin of 14 on each side leaves 32 for the icon.
        QColor tint = m_color;
        tint.setAlphaF(0.25);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(circle);
        appIcon(u"person"_s, m_color).paint(&painter, rect().adjusted(14, 14, -14, -14));
    }

private:
    QColor m_color;
    QPixmap m_photo;
    QPointer<QNetworkReply> m_reply;
};

} // namespace

// Adds the pages in the order render() selects them by number: 0 loading, 1 error with the retry
// button, 2 empty, 3 the weeks. A page inserted between them shifts those numbers.
EmployeeShabbatScreen::EmployeeShabbatScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"EmployeeShabbatScreen"_s);
    auto *outer = page_parts::pageColumn(this, u"אבא ואמא של שבת"_s);
    auto *bar = new NuvelaAppBar(u"אבא ואמא של שבת"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    outer->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען לוח אבא ואמא של שבת"_s));

    auto *error = new QWidget;
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl,
                                    AppTheme::Space::xxl);
    auto *warning = new QLabel(error);
    warning->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kDeclinedOrange)).pixmap(64, 64));
    warning->setAlignment(Qt::AlignCenter);
    m_errorLabel = new QLabel(error);
    m_errorLabel->setObjectName(u"ShabbatError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @text; font-size: @fs(15);"_s);
    m_retry = new QPushButton(u"נסה שוב"_s, error);
    m_retry->setObjectName(u"ShabbatRetry"_s);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumHeight(40);
    AppTheme::setStyle(m_retry,
                       u"QPushButton { background: transparent; color: @main; border: 1px solid @main; "
                       u"border-radius: 8px; padding: 0 24px; font-size: @fs(14); }"_s);
    // Needs no check for a load under way, since load() leaves the error page before its request
    // starts.
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addStretch();
    errorColumn->addWidget(warning);
    errorColumn->addWidget(m_errorLabel);
    errorColumn->addSpacing(AppTheme::Space::m);
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_stack->addWidget(error);

    auto *empty = page_parts::emptyView(
        u"calendar"_s, u"אין כרגע זוג מתוזמן לכיתה שלך.\nכשהמנהלת תפעיל את המערכת, השבועות הקרובים יופיעו כאן."_s);
    empty->setObjectName(u"ShabbatEmpty"_s);
    m_stack->addWidget(empty);
    m_stack->addWidget(page_parts::scrollingList(u"ShabbatWeeks"_s, 720, &m_list));
    outer->addWidget(m_stack, 1);
    // The key works on whichever page is shown, so it is ignored while a load is running;
    // otherwise two requests could overlap.
    page_parts::onRefreshKey(this, [this] {
        if (!m_loading)
            load();
    });
    // These two come last because both use the stack and the labels built above. load() runs
    // inside the constructor up to its first wait, and without a session it even finishes here and
    // shows its error.
    render();
    load();
}

// The tests go from loading to error to empty, and the first that holds decides the page. After a
// failed reload the former weeks are still in m_weeks, but the error is tested earlier and hides
// them.
void EmployeeShabbatScreen::render()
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
    if (m_weeks.isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    // Removes the cards and the stretch of the last render, so that a reload does not add to them.
    page_parts::clearLayout(m_list);
    QWidget *parent = m_list->parentWidget();
    // Position alone marks the current week: index 0 gets the highlighted card, whatever its date
    // says.
    for (qsizetype i = 0; i < m_weeks.size(); ++i)
        m_list->addWidget(weekCard(m_weeks.at(i), i == 0, parent));
    m_list->addStretch();
    m_stack->setCurrentIndex(3);
}

// Returns a card already parented to the given widget; the caller still has to put it into the
// layout. The flag for the first week changes the border, shadow, icon and date text, while the
// contents are built the same way.
QWidget *EmployeeShabbatScreen::weekCard(const QJsonObject &week, bool first, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(first ? u"ShabbatCurrentWeek"_s : u"ShabbatWeek"_s);
    // The selectors repeat the object name set just above, and the two must change together or the
    // card loses its border and background. Naming the object also keeps the border off the labels
    // inside.
    AppTheme::setStyle(card,
                       first ? u"QFrame#ShabbatCurrentWeek { background: @surface; border: 2px solid @main; "
                               u"border-radius: 14px; }"_s
                             : u"QFrame#ShabbatWeek { background: @surface; border: 1px solid @border; "
                               u"border-radius: 14px; }"_s);
    // The card takes ownership of the effect. The first week's wider and darker shadow, blur 18
    // against 6, lifts it above the rest.
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(first ? 18 : 6);
    shadow->setOffset(0, first ? 4 : 1);
    shadow->setColor(QColor(0, 0, 0, first ? 50 : 25));
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(first ? appIcon(u"star"_s, QColor::fromRgb(AppTheme::kRotaCurrentStar)).pixmap(22, 22)
                          : appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
    header->addWidget(icon);
    const QString date = sp::rotaDate(sp::rotaText(week, u"ceremony_date"_s));
    auto *dateLabel = new QLabel(first ? u"השבוע · "_s + date : date, card);
    dateLabel->setObjectName(u"ShabbatWeekDate"_s);
    AppTheme::setStyle(dateLabel,
                       first ? u"color: @rotaCurrentDate; font-weight: bold; font-size: @fs(15);"_s
                             : u"color: @heading; font-weight: 600; font-size: @fs(15);"_s);
    header->addWidget(dateLabel, 1);
    // Without a class name there is no pill, and the date label, which has the stretch, fills the
    // rest of the row.
    if (const QString cls = sp::rotaText(week, u"class_name"_s); !cls.isEmpty()) {
        auto *pill = new QLabel(cls, card);
        pill->setObjectName(u"ShabbatWeekClass"_s);
        AppTheme::setStyle(pill,
                           u"background: @mainTint; color: @secondaryText; border-radius: 10px; "
                           u"padding: 2px 10px; font-size: @fs(12);"_s);
        header->addWidget(pill);
    }
    column->addLayout(header);
    auto *line = new QFrame(card);
    line->setFixedHeight(1);
    AppTheme::setStyle(line, u"background: @divider; border: none;"_s);
    column->addWidget(line);

    auto *kids = new QHBoxLayout;
    kids->setSpacing(AppTheme::Space::m);
    // Both tiles get stretch 1, so the spare width is shared evenly between them. A child missing
    // from the week still gets a tile, as kidTile() accepts empty texts.
    kids->addWidget(kidTile(u"rotaBoy"_s, u"אבא של שבת"_s, sp::rotaText(week, u"boy_name"_s),
                            sp::rotaText(week, u"boy_photo_url"_s), sp::rotaText(week, u"boy_status"_s), card),
                    1);
    kids->addWidget(kidTile(u"rotaGirl"_s, u"אמא של שבת"_s, sp::rotaText(week, u"girl_name"_s),
                            sp::rotaText(week, u"girl_photo_url"_s), sp::rotaText(week, u"girl_status"_s), card),
                    1);
    column->addLayout(kids);
    return card;
}

QWidget *EmployeeShabbatScreen::kidTile(const QString &colorToken, const QString &label, const QString &name,
                                        const QString &photoUrl, const QString &status, QWidget *parent)
{
    const QColor color = shabbatTokenColor(colorToken);
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"ShabbatKidTile"_s);
    // One colour serves twice: at 0.18 strength as the background and in full, as "#rrggbb", for
    // the border.
    AppTheme::setStyle(tile,
                       u"QFrame#ShabbatKidTile { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           staffShabbatRgba(color, 0.18), color.name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);
    column->addWidget(new KidPicture(photoUrl, color, tile), 0, Qt::AlignHCenter);
    auto *role = new QLabel(label, tile);
    role->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(role, u"color: @secondaryText; font-size: @fs(12); background: transparent; border: none;"_s);
    column->addWidget(role);
    // An empty name becomes a dash in the placeholder colour, so the tile keeps its line and does
    // not look like a real name.
    auto *who = new QLabel(name.isEmpty() ? u"—"_s : name, tile);
    who->setObjectName(u"ShabbatKidName"_s);
    who->setAlignment(Qt::AlignCenter);
    who->setWordWrap(true);
    AppTheme::setStyle(who,
                       name.isEmpty()
                           ? u"color: @placeholderText; font-size: @fs(15); background: transparent; border: none;"_s
                           : u"color: @heading; font-weight: bold; font-size: @fs(15); background: transparent; "
                             u"border: none;"_s);
    column->addWidget(who);
    // A status for which turnChip() returns nothing leaves the tile without a chip.
    if (const std::optional<sp::TurnChip> chip = sp::turnChip(status)) {
        const QColor chipColor = shabbatTokenColor(chip->colorToken);
        auto *pill = new QLabel(chip->text, tile);
        pill->setObjectName(u"ShabbatTurnChip"_s);
        // The two texts fill %1 and %2 in a single call, then the number fills %3, the lowest
        // placeholder left. The size is scaled here because it is passed as a plain pixel value.
        AppTheme::setStyle(
            pill,
            u"color: %1; background: %2; border: none; border-radius: 9px; padding: 1px 10px; "
            u"font-size: %3px; font-weight: 600;"_s.arg(chipColor.name(), staffShabbatRgba(chipColor, 0.2))
                .arg(AppTheme::scaledPx(12)));
        column->addWidget(pill, 0, Qt::AlignHCenter);
    }
    return tile;
}

QCoro::Task<> EmployeeShabbatScreen::load()
{
    QPointer<EmployeeShabbatScreen> self(this);
    // Without a session no request is made. The loading flag has to be cleared here too, as
    // render() tests it first and would hide the message behind the loading page.
    if (!m_auth || !m_auth->token()) {
        m_loading = false;
        m_error = u"אין הרשאה"_s;
        render();
        co_return;
    }
    // Copied into the coroutine, so the token in use does not depend on the provider while the
    // request runs.
    const QString token = *m_auth->token();
    m_loading = true;
    m_error.clear();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->employeeGetShabbatUpcoming(token);
        // The screen may have been closed during the wait; writing the weeks would then touch a
        // deleted object.
        if (!self)
            co_return;
        // Replaced on success alone, so a failed request keeps the weeks from before.
        m_weeks = sp::rotaWeeks(reply);
    } catch (...) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    // Success and failure meet here, and the error text, cleared before the request, tells
    // render() which one it was.
    m_loading = false;
    render();
}

} // namespace nuvela

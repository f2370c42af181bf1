/*
 * Draws the owner's gallery settings as one body that is a spinner, an error text, or the counters
 * with the engine cards and the digest card. rebuild() makes that body from the loading flag and
 * the settings object of the last successful load. Picking an engine or a digest time goes through
 * save(), which sends the change and then calls load(), so the page shows what the service returns
 * and not the local choice. The requests are coroutines that can outlast the widget, so they hold
 * a QPointer to it and stop when it is gone.
 */
#include "screens/owner/gallery/gallery_settings_screen.h"

#include "providers/auth_provider.h"
#include "screens/owner/gallery/gallery_page_parts.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Index 0 is Sunday and index 6 is Saturday. The same index is the day number sent with the digest
// schedule, so the order must not change.
const QStringList kDays{u"ראשון"_s, u"שני"_s, u"שלישי"_s, u"רביעי"_s, u"חמישי"_s, u"שישי"_s, u"שבת"_s};

// Turns a scalar JSON value into text: 3 gives "3" and true gives "true". Null, a missing key, an
// array or an object gives an empty string, so callers that want another fallback test contains()
// first.
QString gallerySettingText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

int wholeNumber(const QJsonObject &settings, const QString &key, int fallback)
{
    return int(safeInt(settings.value(key)).value_or(fallback));
}

QWidget *statBox(const QString &icon, const QString &label, int value)
{
    auto *box = new QFrame;
    box->setObjectName(u"GallerySettingsStat"_s);
    // The selector names the object because QLabel derives from QFrame: a bare QFrame rule would
    // also give the labels inside a background and rounded corners.
    AppTheme::setStyle(box, u"QFrame#GallerySettingsStat { background: white; border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    auto *glyph = new QLabel;
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(AppTheme::kMain)).pixmap(14, 14));
    head->addWidget(glyph);
    auto *caption = new QLabel(label);
    AppTheme::setStyle(caption, u"QLabel { color: @secondaryText; font-size: @fs(10); }"_s);
    head->addWidget(caption, 1);
    column->addLayout(head);
    auto *number = new QLabel(QString::number(value));
    number->setObjectName(u"GallerySettingsStatValue"_s);
    AppTheme::setStyle(number, u"QLabel { font-weight: bold; font-size: @fs(20); color: @text; }"_s);
    column->addWidget(number);
    return box;
}

QWidget *badge(const QString &icon, const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(u"GalleryEngineBadge"_s);
    AppTheme::setStyle(box, u"QFrame#GalleryEngineBadge { background: @page; border-radius: 8px; }"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    auto *glyph = new QLabel;
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(12, 12));
    row->addWidget(glyph);
    auto *label = new QLabel(text);
    label->setObjectName(u"GalleryEngineBadgeText"_s);
    AppTheme::setStyle(label, u"QLabel { color: @secondaryText; font-size: @fs(11); }"_s);
    row->addWidget(label);
    return box;
}

} // namespace

QString GallerySettingsScreen::dayName(int day)
{
    return kDays.value(day);
}

// Pads to two digits, so 7 becomes "07:00" and 18 becomes "18:00".
QString GallerySettingsScreen::hourLabel(int hour)
{
    return QString::number(hour).rightJustified(2, u'0') + u":00"_s;
}

GallerySettingsScreen::GallerySettingsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"GallerySettingsScreen"_s);
    m_host = gallery_parts::pageFrame(this, new NuvelaAppBar(u"הגדרות גלריה"_s), u"הגדרות גלריה"_s);
    rebuild();
    // The load starts after the constructor has returned, which lets the creator place the screen
    // and connect to loaded() first. With this as the context object, the call is dropped if the
    // screen is destroyed before.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Falls back to "manual" when there are no settings or the key is absent. A key that is present
// but null gives an empty string instead, so no engine with a key of its own is marked as current.
QString GallerySettingsScreen::currentEngine() const
{
    const QString engine = m_settings ? gallerySettingText(m_settings->value(u"face_engine"_s)) : QString();
    return m_settings && m_settings->contains(u"face_engine"_s) ? engine : u"manual"_s;
}

int GallerySettingsScreen::digestDay() const
{
    return m_settings ? wholeNumber(*m_settings, u"digest_day"_s, 0) : 0;
}

int GallerySettingsScreen::digestHour() const
{
    return m_settings ? wholeNumber(*m_settings, u"digest_hour"_s, 18) : 18;
}

// Serves both the first load and the reload after a save. A failure leaves m_settings as it was,
// so a failed first load shows the error text, while a failed reload shows the earlier settings
// again. loaded() is emitted after success and failure alike, but not when the screen is gone.
QCoro::Task<> GallerySettingsScreen::load()
{
    QPointer<GallerySettingsScreen> self(this);
    m_loading = true;
    rebuild();
    try {
        const gallery_parts::Session session = gallery_parts::session(m_auth, this);
        QJsonObject settings = co_await session.api->getGallerySettings(session.token);
        if (!self)
            co_return;
        m_settings = std::move(settings);
    } catch (...) {
        if (!self)
            co_return;
    }
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

// Asks for confirmation, then sends the new engine. The key is taken by value because the
// coroutine may still need it after the card that supplied it has been replaced.
QCoro::Task<> GallerySettingsScreen::changeEngine(QString key)
{
    QPointer<GallerySettingsScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *dialog = new ConfirmDialog(u"שינוי מנוע זיהוי פנים"_s,
                                     u"המנוע ישפיע רק על תמונות חדשות. תמונות קיימות לא ישונו.\n\nלהמשיך?"_s,
                                     u"ביטול"_s, u"אישור"_s, false);
    dialog->setObjectName(u"GalleryEngineDialog"_s);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/gallery/engine"_s));
    // An invalid QVariant converts to false, so an empty answer counts as a refusal.
    if (!self || answer.toBool() != true)
        co_return;
    const Update update = [key](ApiService &api, const QString &token) {
        return api.updateGalleryFaceEngine(token, key);
    };
    co_await save(update, u"המנוע עודכן ✓"_s);
}

QCoro::Task<> GallerySettingsScreen::saveSchedule(int day, int hour)
{
    const Update update = [day, hour](ApiService &api, const QString &token) {
        return api.updateGalleryDigestSchedule(token, day, hour);
    };
    co_await save(update, u"תזמון הדיגסט עודכן ✓"_s);
}

// The common path of both changes. The update and the message are taken by value so that they live
// in the coroutine frame through the waits. A failure ends with a snack bar and no reload, so
// m_settings stays as it was.
QCoro::Task<> GallerySettingsScreen::save(Update update, QString done)
{
    QPointer<GallerySettingsScreen> self(this);
    try {
        const gallery_parts::Session session = gallery_parts::session(m_auth, this);
        co_await update(*session.api, session.token);
        if (!self)
            co_return;
        UiBridge::snack(done, SnackKind::paleSuccess);
    } catch (const std::exception &error) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::info);
        co_return;
    }
    co_await load();
}

// Replaces the whole body, testing for loading before error and content. While a reload runs, the
// spinner therefore stands in for settings that are still held.
void GallerySettingsScreen::rebuild()
{
    if (m_body) {
        m_host->removeWidget(m_body);
        // Deletion waits for the event loop, because a card or combo box inside the old body may
        // still be handling the event that led here.
        m_body->deleteLater();
    }
    if (m_loading) {
        m_body = new QWidget;
        m_body->setObjectName(u"GallerySettingsLoading"_s);
        auto *column = new QVBoxLayout(m_body);
        column->addWidget(ScreenA11y::loading(gallery_parts::accentSpinner()), 0, Qt::AlignCenter);
    } else if (!m_settings) {
        auto *text = new QLabel(u"שגיאה בטעינת הגדרות"_s);
        text->setObjectName(u"GallerySettingsError"_s);
        text->setAlignment(Qt::AlignCenter);
        m_body = text;
    } else {
        m_body = content();
    }
    m_host->addWidget(m_body);
}

// Needs m_settings to hold a value, since it is dereferenced here without a test; rebuild() checks
// that first.
QWidget *GallerySettingsScreen::content()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"GallerySettingsContent"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *counters = new QFrame;
    counters->setObjectName(u"GallerySettingsCounters"_s);
    QColor tint = QColor::fromRgba(AppTheme::kChipSelected);
    // An alpha of 0.15 becomes 26 in hexadecimal, so the name below has the form #26rrggbb.
    // HexArgb is needed because the default format of name() leaves the alpha out.
    tint.setAlphaF(0.15);
    AppTheme::setStyle(
        counters,
        u"QFrame#GallerySettingsCounters { background: %1; border-radius: 12px; }"_s.arg(tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(counters);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(8);
    row->addWidget(statBox(u"gallery"_s, u"סך תמונות"_s, wholeNumber(*m_settings, u"total_photos"_s, 0)), 1);
    row->addWidget(statBox(u"person_off"_s, u"ללא שיוך"_s, wholeNumber(*m_settings, u"unmatched_photos"_s, 0)), 1);
    row->addWidget(
        statBox(u"notification_important"_s, u"דיווחי הורים"_s, wholeNumber(*m_settings, u"pending_corrections"_s, 0)),
        1);
    column->addWidget(counters);
    column->addSpacing(20);
    auto *heading = new QLabel(u"מנוע זיהוי פנים"_s);
    AppTheme::setStyle(heading, u"QLabel { font-weight: bold; font-size: @fs(18); color: @text; }"_s);
    column->addWidget(heading);
    column->addSpacing(4);
    auto *hint = new QLabel(u"בחר/י איך המערכת תזהה אילו ילדים מופיעים בכל תמונה."_s);
    hint->setWordWrap(true);
    AppTheme::setStyle(hint, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    column->addWidget(hint);
    column->addSpacing(12);
    const QString current = currentEngine();
    // Cards follow the order of the reply. If "engines" is absent or not an array, toArray() gives
    // an empty array and the heading stands without cards; entries that are not objects are
    // skipped.
    for (const QJsonValue &value : m_settings->value(u"engines"_s).toArray()) {
        if (value.isObject()) {
            column->addWidget(engineOption(value.toObject(), current));
            column->addSpacing(10);
        }
    }
    column->addSpacing(24);
    column->addWidget(digestSection(digestDay(), digestHour()));
    column->addStretch();
    scroll->setWidget(page);
    return scroll;
}

// Builds one engine card. The engine in use gets a thicker accent border, a tick icon and an empty
// tap action, so there is no dialog for choosing it again.
QWidget *GallerySettingsScreen::engineOption(const QJsonObject &engine, const QString &current)
{
    const QString key = gallerySettingText(engine.value(u"key"_s));
    const bool isCurrent = key == current;
    // The key is captured by value, because the JSON object it was read from is gone by the time
    // of a tap.
    auto *card = new TapFrame(
        isCurrent ? std::function<void()>() : std::function<void()>([this, key] { changeEngine(key); }), nullptr);
    if (isCurrent)
        card->setCursor(Qt::ArrowCursor);
    card->setObjectName(u"GalleryEngineOption"_s);
    card->setProperty("engineKey", key);
    card->setProperty("current", isCurrent);
    AppTheme::setStyle(card,
                       isCurrent ? u"QFrame#GalleryEngineOption { background: white; border: 2px solid @main;"
                                   u" border-radius: 12px; }"_s
                                 : u"QFrame#GalleryEngineOption { background: white; border: 1px solid @divider;"
                                   u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *glyph = new QLabel;
    glyph->setPixmap(appIcon(isCurrent ? u"tick_circle"_s : u"checkbox"_s,
                             QColor::fromRgba(isCurrent ? AppTheme::kMain : AppTheme::kMuted))
                         .pixmap(20, 20));
    head->addWidget(glyph);
    // The key stands in for a missing name. A name that is present but null gives an empty title,
    // because the test is for presence and not for text.
    const QString name = engine.contains(u"name"_s) ? gallerySettingText(engine.value(u"name"_s)) : key;
    auto *title = new QLabel(name);
    title->setObjectName(u"GalleryEngineName"_s);
    AppTheme::setStyle(title, u"QLabel { font-weight: bold; font-size: @fs(16); color: @text; }"_s);
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addSpacing(6);
    auto *desc = new QLabel(gallerySettingText(engine.value(u"desc"_s)));
    desc->setWordWrap(true);
    AppTheme::setStyle(desc, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    column->addWidget(desc);
    column->addSpacing(8);
    auto *badges = new QWidget;
    auto *flow = new FlowLayout(badges, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(badge(u"lock"_s, u"פרטיות: "_s + gallerySettingText(engine.value(u"privacy"_s))));
    // The dash appears when the cost is absent from the reply; the privacy and speed badges keep
    // their caption with nothing after it in that case.
    flow->addWidget(badge(
        u"money"_s, engine.contains(u"cost_label"_s) ? gallerySettingText(engine.value(u"cost_label"_s)) : u"—"_s));
    flow->addWidget(badge(u"flash"_s, u"מהירות: "_s + gallerySettingText(engine.value(u"speed"_s))));
    column->addWidget(badges);
    return card;
}

QWidget *GallerySettingsScreen::digestSection(int day, int hour)
{
    auto *card = new QFrame;
    card->setObjectName(u"GalleryDigestCard"_s);
    AppTheme::setStyle(card,
                       u"QFrame#GalleryDigestCard { background: white; border: 1px solid @divider;"
                       u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *glyph = new QLabel;
    glyph->setPixmap(appIcon(u"notification"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(20, 20));
    head->addWidget(glyph);
    auto *title = new QLabel(u"דיגסט שבועי להורים"_s);
    AppTheme::setStyle(title, u"QLabel { font-weight: bold; font-size: @fs(16); color: @text; }"_s);
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addSpacing(4);
    auto *text = new QLabel(u"הודעת push שבועית \"X תמונות חדשות עם [שם הילד]\". בחר/י מתי תישלח."_s);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    column->addWidget(text);
    column->addSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    const QString boxStyle = u"QComboBox { border: 1px solid @border; border-radius: 6px; padding: 6px 8px;"
                             u" font-size: @fs(14); background: white; }"_s;
    auto *days = new QComboBox;
    days->setObjectName(u"GalleryDigestDay"_s);
    days->setAccessibleName(u"יום בשבוע"_s);
    AppTheme::setStyle(days, boxStyle);
    for (int d = 0; d < 7; ++d)
        days->addItem(dayName(d), d);
    // QComboBox takes -1 as no selection. A stored day of 9 is shown as index 6, and -3 leaves the
    // box blank; the day captured below keeps its raw value.
    days->setCurrentIndex(std::clamp(day, -1, 6));
    auto *hours = new QComboBox;
    hours->setObjectName(u"GalleryDigestHour"_s);
    hours->setAccessibleName(u"שעה"_s);
    AppTheme::setStyle(hours, boxStyle);
    for (int h = 0; h < 24; ++h)
        hours->addItem(hourLabel(h), h);
    hours->setCurrentIndex(std::clamp(hour, -1, 23));
    // activated fires when the user picks an entry, even the one already shown, and not for
    // setCurrentIndex() above. The comparison drops such repeats. With a raw day of 9 shown as
    // index 6, picking 6 does send a save, since 6 differs from 9.
    connect(days, &QComboBox::activated, this, [this, day, hour, days](int index) {
        const int chosen = days->itemData(index).toInt();
        if (chosen != day)
            saveSchedule(chosen, hour);
    });
    connect(hours, &QComboBox::activated, this, [this, day, hour, hours](int index) {
        const int chosen = hours->itemData(index).toInt();
        if (chosen != hour)
            saveSchedule(day, chosen);
    });
    row->addWidget(gallery_parts::captioned(u"יום בשבוע"_s, days), 1);
    row->addWidget(gallery_parts::captioned(u"שעה"_s, hours), 1);
    column->addLayout(row);
    return card;
}

} // namespace nuvela

#include "moc_gallery_settings_screen.cpp"

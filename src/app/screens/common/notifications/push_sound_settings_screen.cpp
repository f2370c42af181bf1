/*
 * Lists the sounds the backend offers; a tap plays a sound and saves it as the choice. load()
 * fills m_catalog and m_current, and rebuild() draws the spinner, the error or the rows from the
 * members, replacing the whole content at each change of state. pickAndSave() marks the tapped id
 * as current and in progress before the request, then clears the mark and puts the former choice
 * back if the request throws. Both coroutines check a guarded pointer after their wait, as the
 * page may have been closed by then.
 */
#include "screens/common/notifications/push_sound_settings_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/audio_player.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A row that runs `onTap` when it is clicked anywhere.
class PushSoundRow : public QFrame {
public:
    std::function<void()> onTap;

protected:
    // The release reaches the pressed row even when the pointer has left it, hence the test
    // against rect(). onTap leads to a rebuild that discards this row, but through deleteLater(),
    // so the row still exists for the base call that follows.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QLabel *soundScreenLabel(const QString &text, QWidget *parent, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

PushSoundSettingsScreen::PushSoundSettingsScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_player(AudioPlayer::create(this))
{
    setObjectName(u"PushSoundSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    if (!m_auth) {
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new NuvelaAppBar(u"צליל התראות"_s));
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);
    rebuild();
    QTimer::singleShot(0, this, [this] { load(); });
}

PushSoundSettingsScreen::~PushSoundSettingsScreen()
{
    m_player->stop();
}

QCoro::Task<> PushSoundSettingsScreen::load()
{
    const QPointer<PushSoundSettingsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_loading = false;
        m_error = u"אין התחברות פעילה"_s;
        rebuild();
        co_return;
    }
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->getPushSoundPref(*token);
        if (!self)
            co_return;
        m_loading = false;
        // A missing or non-string choice counts as default, and catalog entries that aren't
        // objects are skipped. Without a catalog toArray() gives an empty array, and the page
        // shows just the introduction and the note.
        const QJsonValue current = reply.value(u"current"_s);
        m_current = current.isString() ? current.toString() : u"default"_s;
        m_catalog.clear();
        for (const QJsonValue &entry : reply.value(u"catalog"_s).toArray())
            if (entry.isObject())
                m_catalog.append(entry.toObject());
    } catch (...) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = u"שגיאה בטעינת הגדרות הצליל: "_s + friendlyErrorMessage(std::current_exception());
    }
    rebuild();
}

// The first entry with the id decides. An id that isn't in the catalog, or whose label isn't a
// string, is returned as it is; rebuild() falls back the same way.
QString PushSoundSettingsScreen::labelFor(const QString &id) const
{
    for (const QJsonObject &entry : m_catalog) {
        if (entry.value(u"id"_s).toString() != id)
            continue;
        const QJsonValue label = entry.value(u"label"_s);
        return label.isString() ? label.toString() : id;
    }
    return id;
}

// While m_picking is set further taps are ignored, so saves from this page don't overlap and
// previous is never the choice of a save still under way. The id is taken by value because the row
// that passed it can be deleted during the wait.
QCoro::Task<> PushSoundSettingsScreen::pickAndSave(QString id)
{
    if (m_picking)
        co_return;
    const QPointer<PushSoundSettingsScreen> self(this);
    const QString previous = m_current;
    // Both are set before rebuild(), which then draws the row as chosen, with a busy bar in place
    // of its play button, before the request is sent.
    m_picking = id;
    m_current = id;
    rebuild();
    m_player->stop();
    // An id of chime would play qrc:/sounds/chime.mp3, so the id doubles as the file name. Picking
    // default plays nothing and only stops the preview before it.
    if (id != u"default"_s)
        m_player->play(QUrl(u"qrc:/sounds/"_s + id + u".mp3"_s));
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_picking.reset();
        rebuild();
        co_return;
    }
    try {
        co_await AppScope::apiFor(this)->setPushSoundPref(*token, id);
        if (!self)
            co_return;
        m_picking.reset();
        UiBridge::snack(u"צליל ההתראות שונה ל-"_s + labelFor(id), SnackKind::info, std::chrono::milliseconds(2000));
    } catch (...) {
        if (!self)
            co_return;
        m_picking.reset();
        // The list goes back to the earlier choice. m_error stays unset, so rebuild() still shows
        // the rows and the snack alone reports the failure.
        m_current = previous;
        UiBridge::snack(u"שמירה נכשלה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    rebuild();
}

// The search starts at m_content and not at the page: after a rebuild the old rows, which have the
// same names, remain below the page until they are deleted.
QWidget *PushSoundSettingsScreen::rowFor(const QString &id) const
{
    return m_content ? m_content->findChild<QWidget *>(u"SoundRow_"_s + id) : nullptr;
}

// Null also for the row being saved, which has no play button meanwhile.
QToolButton *PushSoundSettingsScreen::playButtonFor(const QString &id) const
{
    QWidget *row = rowFor(id);
    return row ? row->findChild<QToolButton *>(u"SoundPlay"_s) : nullptr;
}

void PushSoundSettingsScreen::rebuild()
{
    if (m_content) {
        m_body->removeWidget(m_content);
        // Hidden at once because deleteLater() keeps the old content alive until control is back
        // in the event loop; out of the layout but still visible, it could be painted together
        // with the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_loading || m_error) {
        QWidget *shown = nullptr;
        if (m_loading) {
            auto *spinner = new QProgressBar(this);
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setMaximumWidth(160);
            shown = spinner;
        } else {
            shown = soundScreenLabel(*m_error, this, u"font-size: @fs(15);"_s);
            shown->setObjectName(u"PushSoundError"_s);
        }
        auto *box = new QWidget(this);
        auto *centre = new QVBoxLayout(box);
        centre->addStretch();
        centre->addWidget(shown, 0, Qt::AlignHCenter);
        centre->addStretch();
        m_content = box;
        m_body->addWidget(m_content);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    list->addWidget(soundScreenLabel(u"בחר/י את הצליל שיושמע בקבלת התראה. לחיצה על אפשרות תשמיע preview ותשמור."_s,
                                     content, u"color: @secondaryText; font-size: @fs(14);"_s));
    const QColor primary(AppTheme::kMain);
    for (const QJsonObject &entry : std::as_const(m_catalog)) {
        const QString id = entry.value(u"id"_s).toString();
        const QJsonValue labelValue = entry.value(u"label"_s);
        const QString label = labelValue.isString() ? labelValue.toString() : id;
        const bool chosen = id == m_current;
        auto *row = new PushSoundRow;
        row->setParent(content);
        row->setObjectName(u"SoundRow_"_s + id);
        row->setAttribute(Qt::WA_StyledBackground, true);
        row->setCursor(Qt::PointingHandCursor);
        row->setProperty("chosen", chosen);
        // The id is filled in last, after the three colour parts, so a percent sign in it can't be
        // taken for a placeholder. It has to match the object name set above. The tint's alpha is
        // 15 out of 255, about 6 percent.
        AppTheme::setStyle(
            row,
            chosen ? u"#SoundRow_%4 { background: rgba(%1, %2, %3, 15); border-radius: 10px; }"_s.arg(primary.red())
                         .arg(primary.green())
                         .arg(primary.blue())
                         .arg(id)
                   : u"#SoundRow_%1 { background: transparent; border-radius: 10px; }"_s.arg(id));
        row->onTap = [this, id] { pickAndSave(id); };
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        auto *radio = new QLabel(chosen ? u"◉"_s : u"○"_s, row);
        radio->setObjectName(u"SoundRadio"_s);
        AppTheme::setStyle(radio,
                           chosen ? u"color: @main; font-size: @fs(20);"_s : u"color: @muted; font-size: @fs(20);"_s);
        line->addWidget(radio);
        line->addWidget(soundScreenLabel(label, row, u"font-size: @fs(16); font-weight: %1;"_s.arg(chosen ? 600 : 400)),
                        1);
        if (m_picking && *m_picking == id) {
            auto *busy = new QProgressBar(row);
            busy->setObjectName(u"SoundBusy"_s);
            busy->setRange(0, 0);
            busy->setTextVisible(false);
            busy->setFixedSize(28, 6);
            line->addWidget(busy);
        } else {
            auto *play = new QToolButton(row);
            play->setObjectName(u"SoundPlay"_s);
            play->setText(u"▶"_s);
            play->setToolTip(u"השמע"_s);
            play->setAccessibleName(u"השמע"_s);
            play->setAutoRaise(true);
            // Does the same as a tap on the row. The button consumes its own clicks, so the row's
            // onTap doesn't run as well.
            connect(play, &QToolButton::clicked, this, [this, id] { pickAndSave(id); });
            line->addWidget(play);
        }
        list->addWidget(row);
    }
    auto *note =
        soundScreenLabel(u"התראות חירום (פינוי, חסר כוח אדם, ילד בשער) משתמשות בצליל מובחן ולא ניתן לכבות אותו — גם אם "
                         u"בחרת כאן צליל אחר."_s,
                         content,
                         u"QLabel { background: #FFF8E1; border: 1px solid #FFB300; border-radius: 10px; padding: 10px;"
                         " font-size: @fs(13); }"_s);
    note->setObjectName(u"PushSoundNote"_s);
    list->addSpacing(8);
    list->addWidget(note);
    list->addStretch();
    scroll->setWidget(content);
    m_content = scroll;
    m_body->addWidget(m_content);
}

} // namespace nuvela

#include "moc_push_sound_settings_screen.cpp"

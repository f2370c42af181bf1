/*
 * Builds a bottom sheet form for an unusual event and sends it to the backend as a report. The
 * members hold the state: event type, channel set, and the flags for loading children and for
 * sending. Setters and coroutines change them and then call render(), which redraws the chips and
 * enables or locks the inputs. The child list is fetched as soon as the form stands, and the form
 * can be filled in meanwhile. Both coroutines can outlive the sheet, so they hold a guarded
 * pointer and check it after waiting before they touch a member.
 */
#include "screens/employee/children/incident_report_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/children/staff_children_views.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One selectable kind of event. The key is what m_type holds and what goes out with the report,
// while the label is only shown; the colour tints the icon as long as the chip is not selected.
struct IncidentType {
    QString key;
    QString label;
    QString icon;
    QRgb color;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The list order is the chip order.
const QList<IncidentType> &incidentTypes()
{
    static const QList<IncidentType> types{
        {u"medical"_s, u"רפואי"_s, u"health"_s, AppTheme::kError},
        {u"behavioral"_s, u"התנהגותי"_s, u"smile"_s, AppTheme::kIncidentBehavioral},
        {u"safety"_s, u"בטיחותי"_s, u"shield_tick"_s, AppTheme::kIncidentSafety},
        {u"other"_s, u"אחר"_s, u"info_circle"_s, AppTheme::kMuted},
    };
    return types;
}

// One way of alerting the managers. The key is what the channel set stores and what the report
// carries, so a changed key changes the request as well as the chip.
struct Channel {
    QString key;
    QString label;
    QString icon;
};

const QList<Channel> &channelList()
{
    static const QList<Channel> channels{{u"push"_s, u"פוש"_s, u"notification"_s},
                                         {u"inapp"_s, u"באפליקציה"_s, u"message"_s},
                                         {u"whatsapp"_s, u"WhatsApp"_s, u"message_text"_s},
                                         {u"email"_s, u"מייל"_s, u"sms"_s}};
    return channels;
}

QLabel *incidentSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    return label;
}

// Empties a chip row before render() refills it. A tap on a chip leads through its handler to
// render() and so back here, while that chip may still be on the call stack; deleteLater()
// therefore puts off its destruction. Until then it would still be visible, hence hide(). The
// layout item belongs to the caller after takeAt() and is deleted at once.
void clearFlow(FlowLayout *flow)
{
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Lays out the form from top to bottom, with the send button outside the scroll area so that it
// stays in reach. render() comes after every widget exists, since it uses the chips, picker,
// description, close and send buttons without null checks.
IncidentReportSheet::IncidentReportSheet(AuthProvider *auth, QWidget *parent) : BottomSheet(0.85, parent), m_auth(auth)
{
    setObjectName(u"IncidentReportSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"דיווח אירוע חריג"_s);
    m_close = page_parts::addSheetTitle(this, u"דיווח אירוע חריג"_s, QString(), u"IncidentClose"_s);

    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(u"IncidentForm"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);

    column->addWidget(incidentSectionLabel(u"סוג האירוע:"_s, form));
    auto *types = new QWidget(form);
    m_typeChips = new FlowLayout(types);
    column->addWidget(types);

    column->addWidget(incidentSectionLabel(u"ילד קשור (אופציונלי):"_s, form));
    // Two pages share this place: index 0 is the spinner row and index 1 the picker. render()
    // chooses by these numbers, so the order of the addWidget() calls matters.
    m_childStack = new QStackedWidget(form);
    m_childStack->setObjectName(u"IncidentChildBox"_s);
    auto *loading = new QWidget;
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    auto *ring = new ProgressRing(18, 2, loading);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    ScreenA11y::loading(ring, u"טוען רשימת ילדים"_s);
    loadingRow->addWidget(ring, 0);
    loadingRow->addWidget(new QLabel(u"טוען ילדים..."_s, loading), 1);
    m_childStack->addWidget(loading);
    m_childPicker = new QComboBox;
    m_childPicker->setObjectName(u"IncidentChildPicker"_s);
    m_childPicker->setPlaceholderText(u"בחר ילד (אם רלוונטי)"_s);
    m_childPicker->setAccessibleName(u"בחר ילד (אם רלוונטי)"_s);
    page_parts::styleDropDown(m_childPicker);
    m_childStack->addWidget(m_childPicker);
    // Fixed to the styled picker's height, so the fields below do not jump when the spinner gives
    // way to the picker.
    m_childStack->setFixedHeight(m_childPicker->sizeHint().height());
    column->addWidget(m_childStack);

    column->addWidget(incidentSectionLabel(u"תיאור האירוע:"_s, form));
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(u"IncidentDescription"_s);
    m_description->setPlaceholderText(u"תאר את האירוע בפירוט..."_s);
    m_description->setAccessibleName(u"תיאור האירוע"_s);
    // Room for about six lines plus 20 pixels for padding and border: with a line spacing of 18
    // that is 6 * 18 + 20 = 128. Longer text scrolls inside the field.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 6 + 20);
    AppTheme::setStyle(m_description,
                       u"QPlainTextEdit { border: 1px solid @border; border-radius: 12px; "
                       u"padding: 6px; background: @surface; }"_s);
    column->addWidget(m_description);

    column->addWidget(incidentSectionLabel(u"דיווח יישלח לכל מנהלי המעון. ערוצי התראה:"_s, form));
    auto *channels = new QWidget(form);
    m_channelChips = new FlowLayout(channels);
    column->addWidget(channels);
    column->addStretch();
    scroll->setWidget(form);
    content()->addWidget(scroll, 1);

    m_send = new CustomButton(u"שלח דיווח"_s, panel());
    m_send->setObjectName(u"IncidentSubmit"_s);
    m_send->setColor(QColor::fromRgb(AppTheme::kErrorStrong));
    connect(m_send, &QPushButton::clicked, this, [this] { submitReport(); });
    content()->addWidget(m_send);
    render();
    // The task is not awaited: it runs up to its first wait here and goes on from the event loop
    // later.
    loadChildren();
}

QCoro::Task<> IncidentReportSheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new IncidentReportSheet(auth), u"/employee/incident"_s);
}

// The key is not checked against incidentTypes(). An unknown one would leave every chip unselected
// and still be sent as the type.
void IncidentReportSheet::setIncidentType(const QString &type)
{
    m_type = type;
    render();
}

void IncidentReportSheet::toggleChannel(const QString &key)
{
    m_channels.toggle(key);
    render();
}

// Fills the picker once the children are there. A failed fetch arrives as an empty list, not as
// nullopt, so the picker then opens with just the "no specific child" entry and the report can
// still be sent.
QCoro::Task<> IncidentReportSheet::loadChildren()
{
    QPointer<IncidentReportSheet> self(this);
    const std::optional<QList<Child>> children = co_await staff_views::fetchAllChildren(m_auth);
    if (!self || !children)
        co_return; // without a session the small spinner stays
    m_children = *children;
    m_loadingChildren = false;
    // Cleared first, so that a second call replaces the entries instead of doubling them.
    m_childPicker->clear();
    m_childPicker->addItem(u"ללא ילד ספציפי"_s, QVariant());
    for (const Child &child : std::as_const(m_children))
        m_childPicker->addItem(child.fullName(), child.id);
    m_childPicker->setCurrentIndex(-1); // the hint shows until a choice
    render();
}

// Brings the widgets in line with the members. Chips are made anew each time, so no pointer to a
// chip may be kept across a call; the object names built from the keys are the way to find them
// again.
void IncidentReportSheet::render()
{
    const bool input = !m_submitting;
    clearFlow(m_typeChips);
    for (const IncidentType &type : incidentTypes()) {
        // Stays empty while a report is being sent, so the new chips carry no handler and the
        // choice cannot be changed by a tap.
        StaffTile::TapAction tap;
        if (input)
            tap = [this, key = type.key] { setIncidentType(key); };
        const QColor color = QColor::fromRgb(type.color);
        const bool selected = type.key == m_type;
        auto *chip = new IncidentTypeChip(type.label, appIcon(type.icon, selected ? QColor(Qt::white) : color), color,
                                          selected, tap);
        chip->setObjectName(u"IncidentType_"_s + type.key);
        m_typeChips->addWidget(chip);
    }
    clearFlow(m_channelChips);
    for (const Channel &channel : channelList()) {
        StaffTile::TapAction tap;
        if (input)
            tap = [this, key = channel.key] { toggleChannel(key); };
        const bool chosen = m_channels.contains(channel.key);
        const QIcon icon = appIcon(channel.icon, chosen ? QColor(Qt::white) : QColor::fromRgb(AppTheme::kText));
        auto *chip = new FilterChip(channel.label, icon, chosen, tap);
        chip->setObjectName(u"IncidentChannel_"_s + channel.key);
        m_channelChips->addWidget(chip);
    }
    m_childStack->setCurrentIndex(m_loadingChildren ? 0 : 1);
    m_childPicker->setEnabled(input);
    m_description->setReadOnly(!input);
    m_description->setEnabled(input);
    m_close->setEnabled(input);
    m_send->setLoading(m_submitting);
}

// Sends the report once. The checks run before anything is locked: a second call during sending
// ends silently, a blank description ends with a message, and a missing session ends silently.
QCoro::Task<> IncidentReportSheet::submitReport()
{
    QPointer<IncidentReportSheet> self(this);
    const QString description = m_description->toPlainText().trimmed();
    if (m_submitting)
        co_return;
    if (description.isEmpty()) {
        UiBridge::snack(u"חובה למלא תיאור האירוע"_s, SnackKind::failure);
        co_return;
    }
    if (!m_auth || !m_auth->token())
        co_return;
    // Copied before the wait, so the success message names the channels that were sent and needs
    // nothing from the sheet, which may be gone by then.
    const QStringList channels = m_channels.keys();
    std::optional<qint64> childId;
    // With nothing chosen, or with the "no specific child" entry, the data is an invalid QVariant
    // and childId stays empty. A child with id 57 gives 57; zero and negative ids count as no
    // child.
    if (const QVariant id = m_childPicker->currentData(); id.isValid() && id.toLongLong() > 0)
        childId = id.toLongLong();
    m_submitting = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->submitIncidentReport(*m_auth->token(), channels, childId, description, m_type);
    } catch (...) {
        // The text is made inside the handler because current_exception() is only set there. The
        // inputs are then unlocked with the entered text intact, so the user can try again.
        const QString text = u"שגיאה בשליחת הדיווח: "_s + friendlyErrorMessage(std::current_exception());
        if (self) {
            m_submitting = false;
            render();
        }
        UiBridge::snack(text, SnackKind::failure);
        co_return;
    }
    // m_submitting stays true on success, so the form is not unlocked again before it finishes.
    // The message is shown even if the sheet was destroyed during the wait.
    if (self)
        finish();
    UiBridge::snack(staff_self_service::incidentSentMessage(channels), SnackKind::success);
}

} // namespace nuvela

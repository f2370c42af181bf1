/*
 * Collects a leave category, a first and last day and a note, and sends them as one request. The
 * choices live in m_category, m_first and m_last, and the setters end in render(), which brings
 * the widgets into line with them; the note lives only in its text field. The date boxes await a
 * picker and pass its result to the setters, while the allowed ranges and the reasons to refuse
 * come from staff_hours. submit() locks the form through m_submitting while the call is out,
 * closes the sheet on success and unlocks it on failure.
 */
#include "screens/employee/self_service/leave_request_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *leaveHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    return label;
}

// Makes the box without text; render() writes the date or the prompt into it.
QPushButton *leaveDateBox(const QString &name, QWidget *parent)
{
    auto *box = new QPushButton(parent);
    box->setObjectName(name);
    box->setIcon(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)));
    box->setMinimumHeight(AppTheme::scaledPx(44));
    AppTheme::setStyle(box,
                       u"QPushButton { background: @surface; border: 1px solid @border; border-radius: 12px;"
                       u" padding: 8px; text-align: @leading; color: @text; }"_s);
    return box;
}

QDate leaveToday()
{
    return Clock::instance().now().date();
}

} // namespace

// Builds the widgets once and leaves the chips, date texts and note heading blank. The closing
// render() fills them in, so it has to come after all the widgets it touches exist.
LeaveRequestSheet::LeaveRequestSheet(AuthProvider *auth, QWidget *parent) : BottomSheet(0.8, parent), m_auth(auth)
{
    setObjectName(u"LeaveRequestSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"בקשת חופשה"_s);
    page_parts::addSheetTitle(this, u"בקשת חופשה"_s, QString(), u"LeaveClose"_s);

    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(u"LeaveForm"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);

    column->addWidget(leaveHeading(u"סוג בקשת החופשה:"_s, form));
    auto *chips = new QWidget(form);
    m_chips = new FlowLayout(chips);
    column->addWidget(chips);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(AppTheme::Space::m);
    // One pass for each box, the first day before the last, so both cells are built alike. The
    // conditional at the end stores the button in the matching member.
    for (const bool first : {true, false}) {
        auto *cell = new QVBoxLayout;
        cell->addWidget(leaveHeading(first ? u"מתאריך:"_s : u"עד תאריך:"_s, form));
        QPushButton *box = leaveDateBox(first ? u"LeaveFirstDay"_s : u"LeaveLastDay"_s, form);
        cell->addWidget(box);
        dates->addLayout(cell, 1);
        (first ? m_firstBox : m_lastBox) = box;
    }
    connect(m_firstBox, &QPushButton::clicked, this, [this] { selectFirstDay(); });
    connect(m_lastBox, &QPushButton::clicked, this, [this] { selectLastDay(); });
    column->addLayout(dates);

    m_reasonHeading = leaveHeading(QString(), form);
    m_reasonHeading->setObjectName(u"LeaveReasonHeading"_s);
    column->addWidget(m_reasonHeading);
    m_reason = new QPlainTextEdit(form);
    m_reason->setObjectName(u"LeaveReason"_s);
    m_reason->setAccessibleName(u"הערות לבקשת חופשה"_s);
    // Room for three lines of the current font plus 20 pixels: 74 with a line of 18.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 3 + 20);
    AppTheme::setStyle(m_reason,
                       u"QPlainTextEdit { border: none; border-radius: 12px; padding: 6px; background: @surface; }"_s);
    column->addWidget(m_reason);
    column->addStretch();
    scroll->setWidget(form);
    content()->addWidget(scroll, 1);

    m_send = new CustomButton(u"שלח בקשה"_s, panel());
    m_send->setObjectName(u"LeaveSubmit"_s);
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    // Added beside the scroll area and not inside the form, so the button stays in view while the
    // form scrolls.
    content()->addWidget(m_send);
    render();
}

QCoro::Task<> LeaveRequestSheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new LeaveRequestSheet(auth), u"/employee/leave-request"_s);
}

// Stores the key of the category that the lookup returns, not the key passed in, because render()
// marks a chip as selected by comparing these keys.
void LeaveRequestSheet::setCategory(const QString &key)
{
    m_category = staff_hours::leaveCategory(key).key;
    render();
}

// A new first day can also change the last one, so m_last goes through lastDayAfterNewFirst()
// before the redraw. setLastDay() leaves the first day alone.
void LeaveRequestSheet::setFirstDay(const QDate &day)
{
    m_first = day;
    m_last = staff_hours::lastDayAfterNewFirst(day, m_last);
    render();
}

void LeaveRequestSheet::setLastDay(const QDate &day)
{
    m_last = day;
    render();
}

// m_submitting is tested before the picker opens and again after it closes, so dates cannot change
// under a request being sent. Closing the picker without a day keeps the earlier choice.
QCoro::Task<> LeaveRequestSheet::selectFirstDay()
{
    QPointer<LeaveRequestSheet> self(this);
    if (m_submitting)
        co_return;
    const staff_hours::DateRange range = staff_hours::firstDayRange(leaveToday(), m_first);
    const std::optional<QDate> day = co_await pickDate(this, range.initial, range.earliest, range.latest);
    if (self && day && !m_submitting)
        setFirstDay(*day);
}

QCoro::Task<> LeaveRequestSheet::selectLastDay()
{
    QPointer<LeaveRequestSheet> self(this);
    if (m_submitting)
        co_return;
    // Unlike the range for the first day, this one also depends on m_first, so it has to be worked
    // out afresh at each opening.
    const staff_hours::DateRange range = staff_hours::lastDayRange(leaveToday(), m_first, m_last);
    const std::optional<QDate> day = co_await pickDate(this, range.initial, range.earliest, range.latest);
    if (self && day && !m_submitting)
        setLastDay(*day);
}

QCoro::Task<> LeaveRequestSheet::submit()
{
    QPointer<LeaveRequestSheet> self(this);
    if (m_submitting)
        co_return;
    const staff_hours::LeaveCategory &category = staff_hours::leaveCategory(m_category);
    const QString text = m_reason->toPlainText();
    // Must stay ahead of the request: m_first and m_last are read below without a test, which
    // relies on leaveRefusal() turning down a missing day.
    if (const std::optional<QString> refusal = staff_hours::leaveRefusal(m_first, m_last, category, text)) {
        UiBridge::snack(*refusal, SnackKind::failure);
        co_return;
    }
    if (!m_auth || !m_auth->token())
        co_return;
    // Set before the await, so a second press returns at once. The render() that follows takes the
    // action off the chips, makes the note read-only and shows the button as loading.
    m_submitting = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The last day goes in ahead of the leave type and the first day comes at the end. Both
        // are strings, so swapping them would still compile.
        co_await api->submitLeaveRequest(*m_auth->token(), m_last->toString(u"yyyy-MM-dd"_s), category.leaveType,
                                         staff_hours::leaveReason(category, text), m_first->toString(u"yyyy-MM-dd"_s));
    } catch (...) {
        const QString message = u"שגיאה בשליחת הבקשה: "_s + friendlyErrorMessage(std::current_exception());
        // Unlocks the form with its choices and note intact, so the request can be sent again. The
        // message is shown even if the sheet is already gone.
        if (self) {
            m_submitting = false;
            render();
        }
        UiBridge::snack(message, SnackKind::failure);
        co_return;
    }
    // Only closing needs the sheet. The request has gone through either way, so success is
    // reported in both cases.
    if (self)
        finish();
    UiBridge::snack(u"בקשת החופשה נשלחה בהצלחה"_s, SnackKind::success);
}

// Throws the chips away and builds them anew, but updates the other widgets in place, so the text
// typed into m_reason survives a redraw.
void LeaveRequestSheet::render()
{
    page_parts::clearLayout(m_chips);
    for (const staff_hours::LeaveCategory &category : staff_hours::leaveCategories()) {
        // Left empty during sending, which gives the chips no action. Otherwise the lambda holds
        // its own copy of the key, since it runs long after this loop has ended.
        StaffTile::TapAction tap;
        if (!m_submitting)
            tap = [this, key = category.key] { setCategory(key); };
        const bool selected = category.key == m_category;
        auto *chip = new LeaveTypeChip(
            category.label, appIcon(category.icon, selected ? QColor(Qt::white) : QColor::fromRgba(AppTheme::kText)),
            selected, tap);
        chip->setObjectName(u"LeaveCategory_"_s + category.key);
        m_chips->addWidget(chip);
    }
    // Without a day both boxes show the same prompt, so the accessible name has to say which of
    // the two it is. With 5 March chosen, the text starts with 05/03 and the name puts "start
    // date" or "end date" in front, in Hebrew.
    const auto showDate = [](QPushButton *box, const std::optional<QDate> &day, const QString &chosen,
                             const QString &choose) {
        box->setText(day ? day->toString(u"dd/MM/yyyy"_s) : u"בחר תאריך"_s);
        box->setAccessibleName(day ? chosen + day->toString(u"dd/MM/yyyy"_s) : choose);
    };
    showDate(m_firstBox, m_first, u"תאריך התחלה, "_s, u"בחר תאריך התחלה"_s);
    showDate(m_lastBox, m_last, u"תאריך סיום, "_s, u"בחר תאריך סיום"_s);
    // Changes only the wording around the note. The check itself happens in submit(), where
    // leaveRefusal() gets the category and the text.
    const bool other = m_category == u"other";
    m_reasonHeading->setText(other ? u"פרט את הסיבה (חובה):"_s : u"הערות (אופציונלי):"_s);
    m_reason->setPlaceholderText(other ? u"הזן את סיבת בקשת החופשה..."_s : u"הערות נוספות (לא חובה)..."_s);
    m_reason->setReadOnly(m_submitting);
    m_send->setLoading(m_submitting);
    // One missing day is enough to disable sending: with m_first set and m_last empty the flag is
    // still true.
    m_send->setDisabledFlag(!m_first || !m_last);
}

} // namespace nuvela

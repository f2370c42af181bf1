/*
 * Lists an owner's vacation calendars as cards, offers a recommended one above them, and starts
 * the writes that make or fill a calendar. load() reads both from the server into m_calendars and
 * m_template, and render() rebuilds the page from them. The flags m_loading, m_applying,
 * m_creating and m_importing record what is under way, and refreshActions() turns them into
 * enabled or disabled buttons. The actions are coroutines that can outlive the screen, so they
 * keep a QPointer to it and test it after a wait before touching a member.
 */
#include "screens/common/calendars/vacation_calendars_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/common/calendars/vacation_calendar_detail_screen.h"
#include "screens/common/calendars/vacation_import_sheet.h"
#include "services/api_service.h"
#include "services/calendars/vacation_calendar_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace vc = vacation_calendar;

namespace {

using layouts::wrappedLabel;

const QString kImportTip = u"ייבוא לוח חופשות מקובץ או תמונה (AI)"_s;

// "לאן לייבא את האירועים?": closes with a calendar's id, or -1 for a new one.
class ImportTargetSheet : public BottomSheet {
public:
    // Takes the calendars as they stand when the sheet opens; a row keeps its own copy of the id,
    // so the list may change or go away afterwards.
    explicit ImportTargetSheet(const QList<QJsonObject> &calendars) : BottomSheet(0.0)
    {
        setObjectName(u"VacationImportTargetSheet"_s);
        setDirection(this, Direction::rightToLeft);
        QWidget *host = panel();
        content()->addWidget(wrappedLabel(u"לאן לייבא את האירועים?"_s,
                                          u"color: @heading; font-size: @fs(17); font-weight: bold;"_s, host));
        content()->addWidget(divider(host));
        auto *fresh = new SheetListRow({.icon = appIcon(u"add_circle"_s, QColor::fromRgba(AppTheme::kMain)),
                                        .title = u"לוח חדש (טיוטה לייבוא)"_s,
                                        .subtitle = u"יווצר לוח חדש ויפתח חלון ייבוא AI"_s},
                                       host);
        fresh->setObjectName(u"VacationImportTargetNew"_s);
        // The answer travels as a QVariant and is read back with toLongLong(), hence the explicit
        // qint64. -1 cannot be mixed up with 0, which openImportFromList() uses for "no target".
        connect(fresh, &QPushButton::clicked, this, [this] { finish(qint64(-1)); });
        content()->addWidget(fresh);
        content()->addWidget(divider(host));
        auto *scroll = new QScrollArea(host);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        for (const QJsonObject &calendar : calendars) {
            auto *row = new SheetListRow({.icon = appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)),
                                          .title = vacation_ui::rightToLeftLine(vc::calendarTitle(calendar)),
                                          .subtitle = vacation_ui::rightToLeftLine(vc::calendarSubtitle(calendar))},
                                         page);
            row->setObjectName(u"VacationImportTargetRow"_s);
            const qint64 id = vc::intOf(calendar.value(u"id"_s));
            row->setProperty("calendarId", id);
            connect(row, &QPushButton::clicked, this, [this, id] { finish(id); });
            column->addWidget(row);
        }
        column->addStretch();
        scroll->setWidget(page);
        // Asks for 60 pixels a row plus 8, up to 360, and scrolls beyond that: two calendars give
        // 128, five give 308, and six would give 368 and so stop at 360.
        scroll->setMinimumHeight(std::min<int>(int(calendars.size()) * 60 + 8, 360));
        content()->addWidget(scroll);
    }

private:
    static QFrame *divider(QWidget *parent)
    {
        auto *line = new QFrame(parent);
        line->setFixedHeight(1);
        AppTheme::setStyle(line, u"background: @divider;"_s);
        return line;
    }
};

// Both colours are filled in by a single arg() call, so the text of the first is not searched for
// place markers again. Theme names such as @main stay in the string for AppTheme::setStyle() to
// deal with, so the result is meant for that call and not for a bare setStyleSheet().
QString filledButtonStyle(const QString &background, const QString &ink)
{
    // Centred text keeps the icon beside it in a right-to-left button.
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 10px 18px;"
           u" text-align: center; font-size: @fs(14); font-weight: bold; } QPushButton:disabled { background: @buttonDisabled; }"_s
               .arg(background, ink);
}

} // namespace

// Builds the widgets but asks the server for nothing; the first load waits for showEvent().
// m_owner is a QPointer, so the provider may be destroyed before the screen, and token() then
// gives an empty string.
VacationCalendarsScreen::VacationCalendarsScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner)
{
    setObjectName(u"VacationCalendarsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"לוח חופשות"_s, this);
    m_importAction = vacation_ui::barAction(m_bar, u"VacationCalendarsImport"_s, u"document_upload"_s, kImportTip);
    // The task that comes back is dropped here and in the other click handlers. A QCoro task
    // starts at once and runs on to its end without anyone holding it.
    connect(m_importAction, &QToolButton::clicked, this, [this] { openImportFromList(); });
    m_refresh = m_bar->addRefreshAction(u"VacationCalendarsRefresh"_s, u"רענון רשימת לוחות"_s, [this] { load(); });
    column->addWidget(m_bar);

    // The order in which pages are added is their index: spinner 0, error 1, list 2. render()
    // selects the list by the number 2, so a page put in before it would shift that number.
    m_states = new QStackedWidget(this);
    ScreenA11y::body(m_states, u"לוחות חופשות"_s);
    m_states->addWidget(list_parts::spinnerPage(m_states, u"טוען לוחות חופשות"_s));
    // textPage() adds its page to the stack itself, which is why there is no addWidget() here as
    // for the other two.
    m_errorLabel = vacation_ui::textPage(m_states, u"VacationCalendarsError"_s);
    m_errorLabel->setAccessibleName(u"שגיאה בטעינת לוחות חופשות"_s);
    m_states->addWidget(list_parts::centredRowsScroll(m_states, u"VacationCalendarsList"_s, 10, &m_list));
    m_list->setContentsMargins(16, 16, 16, 150); // room for the two buttons under the last card
    column->addWidget(m_states, 1);

    // The two large buttons are children of the screen but belong to no layout. They float over
    // the list, and placeButtons() has to size and move them by hand.
    m_smartImport = new QPushButton(u"ייבוא חכם"_s, this);
    m_smartImport->setObjectName(u"VacationCalendarsSmartImport"_s);
    m_smartImport->setIcon(appIcon(u"document_upload"_s, QColor::fromRgba(AppTheme::kHeading)));
    m_smartImport->setAccessibleName(u"ייבוא לוח חופשות מקובץ או תמונה באמצעות AI"_s);
    m_smartImport->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_smartImport, filledButtonStyle(u"@second"_s, u"@heading"_s));
    connect(m_smartImport, &QPushButton::clicked, this, [this] { openImportFromList(); });
    m_newDraft = new QPushButton(u"טיוטה חדשה"_s, this);
    m_newDraft->setObjectName(u"VacationCalendarsNewDraft"_s);
    m_newDraft->setIcon(appIcon(u"add_circle"_s, Qt::white));
    m_newDraft->setAccessibleName(u"יצירת טיוטת לוח חופשות חדשה"_s);
    m_newDraft->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_newDraft, filledButtonStyle(u"@main"_s, u"white"_s));
    connect(m_newDraft, &QPushButton::clicked, this, [this] { newDraft(); });
    // Has to come last, because refreshActions() uses the bar actions and both floating buttons
    // without a null test. m_loading starts as true, so the first picture is the loading state and
    // not an empty list.
    render();
}

void VacationCalendarsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The back button is looked up at each show and may be null, so its texts are set here and not
    // in the constructor.
    if (QToolButton *back = m_bar->backButton()) {
        back->setToolTip(u"חזור"_s);
        back->setAccessibleName(u"חזור"_s);
    }
    placeButtons();
    // A show event comes again whenever the screen is shown again, so m_started goes along to keep
    // the first load from being repeated.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void VacationCalendarsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

// Runs on show and on resize. The new draft button is placed first, since the import button takes
// its position from it.
void VacationCalendarsScreen::placeButtons()
{
    m_newDraft->adjustSize();
    m_smartImport->adjustSize();
    list_parts::placeAtEnd(m_newDraft, this);
    // Lines the two up on their outer edge. From right to left that is the left edge, so they
    // share an x. Otherwise the right edges meet: a draft button at x 300 and 140 wide with an
    // import button 120 wide gives 300 + 140 - 120 = 320.
    const int x = layoutDirection() == Qt::RightToLeft ? m_newDraft->x()
                                                       : m_newDraft->x() + m_newDraft->width() - m_smartImport->width();
    // Leaves a gap of 12 pixels: with the draft button at y 500 and an import button 40 high, the
    // import button goes to 448.
    m_smartImport->move(x, m_newDraft->y() - 12 - m_smartImport->height());
    m_smartImport->raise();
    // The window's floating buttons stand above both.
    FloatingButtonArea::instance().keepAbove(this, m_smartImport);
    m_newDraft->raise();
}

// An empty string stands for both a provider that is gone and one without a token, so callers need
// a single isEmpty() test.
QString VacationCalendarsScreen::token() const
{
    return m_owner && m_owner->token() ? *m_owner->token() : QString();
}

// Derives the buttons' state from the flags alone, so it can be called at any time after
// construction. Call it after changing a flag; nothing else brings the buttons into line.
void VacationCalendarsScreen::refreshActions()
{
    // Importing also waits for the list, because the choice of a target is made from m_calendars,
    // which a running load is about to replace.
    const bool importable = !m_loading && !m_importing;
    m_importAction->setEnabled(importable);
    m_smartImport->setEnabled(importable);
    m_refresh->setEnabled(!m_loading);
    m_newDraft->setEnabled(!m_creating);
    // The apply button exists only while the recommended card does. Its text is set here too, so a
    // card rebuilt in the middle of an apply shows the busy wording at once.
    if (m_apply) {
        m_apply->setEnabled(!m_applying);
        m_apply->setText(m_applying ? u"מחיל…"_s : u"החל לוח מומלץ עכשיו"_s);
    }
}

// Ends with loadEnded on success, on failure and without a token, and stays silent only when the
// screen is gone. A failed load leaves the old m_calendars in place behind the error page.
QCoro::Task<> VacationCalendarsScreen::load()
{
    const QPointer<VacationCalendarsScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty()) {
        m_loading = false;
        m_error = u"אין אסימון"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    render();
    // The local shared_ptr keeps the service alive through both requests, even if the screen is
    // destroyed meanwhile.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QList<QJsonObject> calendars;
    // The list is essential, so a failure here ends the load with a message. The recommended
    // calendar further down is an extra, and its failure only costs the card.
    try {
        calendars = vc::calendarsOf(co_await api->ownerListVacationCalendars(bearer));
    } catch (...) {
        if (!self)
            co_return;
        m_error = ::nuvela::friendlyErrorMessage(std::current_exception());
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    if (!self)
        co_return;
    std::optional<QJsonObject> recommended;
    try {
        recommended = vc::recommendedTemplateOf(co_await api->ownerGetRecommendedVacationTemplate(bearer));
    } catch (...) {
        recommended.reset(); // no card, no message
    }
    if (!self)
        co_return;
    // Both results are stored together after the second reply, so the page is not drawn with a new
    // list beside an old recommendation.
    m_calendars = calendars;
    m_template = recommended;
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Safe to repeat: the rows are thrown away and built again from the stored data. While loading or
// after an error it stops early, and the old rows stay in their hidden page, which keeps m_apply
// pointing at a live button.
void VacationCalendarsScreen::render()
{
    refreshActions();
    if (list_parts::showLoadOrError(m_states, m_loading, m_error, m_errorLabel))
        return;
    vacation_ui::clearRows(m_list);
    // The button goes with its card. Without this reset, refreshActions() would use a deleted
    // widget when no new card follows.
    m_apply = nullptr;
    QWidget *host = m_list->parentWidget();
    if (m_template)
        m_list->addWidget(recommendedCard(host));
    for (const QJsonObject &calendar : std::as_const(m_calendars))
        m_list->addWidget(calendarCard(calendar, host));
    // Keeps the cards at the top. clearRows() takes the stretch out with the rest, so repeated
    // renders do not pile them up.
    m_list->addStretch();
    // Needed a second time, because recommendedCard() may just have made a new m_apply that has
    // not yet been matched to m_applying.
    refreshActions();
    m_states->setCurrentIndex(2);
}

// Needs m_template to be set, which render() checks before calling. Replaces m_apply with the new
// card's button.
QWidget *VacationCalendarsScreen::recommendedCard(QWidget *parent)
{
    const QJsonObject &recommended = *m_template;
    auto *card = new QFrame(parent);
    card->setObjectName(u"VacationRecommendedCard"_s);
    // The style names the card's own id, because QLabel is a QFrame too and a plain QFrame rule
    // would paint the labels inside as well.
    AppTheme::setStyle(card,
                       u"QFrame#VacationRecommendedCard { background: rgba(124, 158, 178, 0.35);"
                       u" border-radius: 14px; }"_s);
    card->setAccessibleName(vc::recommendedSpoken(recommended));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"star"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(22, 22));
    heading->addWidget(icon);
    heading->addWidget(wrappedLabel(u"לוח חופשות מומלץ למעון שלך"_s,
                                    u"color: @heading; font-size: @fs(15); font-weight: bold;"_s, card),
                       1);
    column->addLayout(heading);
    QLabel *name =
        wrappedLabel(vc::templateName(recommended), u"color: @heading; font-size: @fs(15); font-weight: 600;"_s, card);
    name->setObjectName(u"VacationRecommendedName"_s);
    column->addWidget(name);
    const QString meta = vc::recommendedMeta(recommended);
    if (!meta.isEmpty()) {
        QLabel *line = wrappedLabel(meta, u"color: @secondaryText; font-size: @fs(13);"_s, card);
        line->setObjectName(u"VacationRecommendedMeta"_s);
        column->addWidget(line);
    }
    const QString count = vc::recommendedCountLine(recommended);
    if (!count.isEmpty()) {
        QLabel *line = wrappedLabel(count, u"color: @text; font-size: @fs(13);"_s, card);
        line->setObjectName(u"VacationRecommendedCount"_s);
        column->addWidget(line);
    }
    m_apply = new QPushButton(u"החל לוח מומלץ עכשיו"_s, card);
    m_apply->setObjectName(u"VacationRecommendedApply"_s);
    m_apply->setIcon(appIcon(u"check"_s, Qt::white));
    m_apply->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_apply, filledButtonStyle(u"@main"_s, u"white"_s));
    connect(m_apply, &QPushButton::clicked, this, [this] { applyRecommended(); });
    column->addWidget(m_apply);
    column->addWidget(wrappedLabel(u"יווצר לוח טיוטה חדש שניתן לעריכה. אם כבר יצרת לוח לפי המומלץ — לא יידרס."_s,
                                   u"color: @secondaryText; font-size: @fs(12);"_s, card));
    return card;
}

QWidget *VacationCalendarsScreen::calendarCard(const QJsonObject &calendar, QWidget *parent)
{
    const qint64 id = vc::intOf(calendar.value(u"id"_s));
    QFrame *card = vacation_ui::idCard(parent, u"VacationCalendarCard"_s, "calendarId", id,
                                       vc::calendarSpoken(calendar), 12, [this, id] { openCalendar(id, false); });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->addLayout(vacation_ui::cardLines(card, vc::calendarTitle(calendar), u"VacationCalendarTitle"_s, 15,
                                          vc::calendarSubtitle(calendar), u"VacationCalendarSubtitle"_s),
                   1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(20, 20));
    row->addWidget(arrow);
    return card;
}

// The push is awaited until the detail screen closes, and then the list is read again whether or
// not anything was changed. An id of 0 means no calendar, and then neither the push nor the load
// happens.
QCoro::Task<> VacationCalendarsScreen::openCalendar(qint64 id, bool openImport)
{
    const QPointer<VacationCalendarsScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator || id == 0)
        co_return;
    co_await navigator->push(new VacationCalendarDetailScreen(m_owner, id, openImport),
                             {u"VacationCalendarDetailScreen"_s, QVariantMap{{u"id"_s, id}}});
    if (self)
        co_await load();
}

// Asks first, then applies, reloads and opens the calendar named in the reply. m_applying is set
// by runWrite(), so only once the question has been answered with yes.
QCoro::Task<> VacationCalendarsScreen::applyRecommended()
{
    const QPointer<VacationCalendarsScreen> self(this);
    const QString bearer = token();
    if (!m_template || bearer.isEmpty() || m_applying)
        co_return;
    const bool yes = co_await vacation_ui::confirm(
        this, u"החלת לוח חופשות מומלץ"_s, vc::applyRecommendedQuestion(*m_template), u"החל לוח מומלץ"_s, false,
        u"VacationApplyRecommendedDialog"_s, u"/owner/vacation-calendars/apply-recommended"_s);
    if (!self || !yes)
        co_return;
    co_await runWrite(m_applying, [this, self, bearer]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerApplyRecommendedVacationTemplate(bearer);
        // The screen went away during the request, so there is no list to reload and no button to
        // bring back.
        if (!self)
            co_return false;
        UiBridge::snack(vc::applyRecommendedOutcome(reply));
        co_await load();
        const qint64 id = vc::intOf(reply.value(u"calendar_id"_s));
        // This is awaited inside the write, so m_applying stays on until the opened calendar has
        // been closed and the list reloaded. A reply whose id is not above 0 just leaves the user
        // on the list.
        if (self && id > 0)
            co_await openCalendar(id, false);
        co_return true;
    });
}

QCoro::Task<> VacationCalendarsScreen::newDraft()
{
    const QPointer<VacationCalendarsScreen> self(this);
    const QString bearer = token();
    if (bearer.isEmpty() || m_creating)
        co_return;
    // A second tap while the draft is being made would make a second draft.
    co_await runWrite(m_creating, [this, self, bearer]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The reply is not used; the new draft appears through the reload. If the request throws,
        // the reload is skipped and runWrite() shows the message.
        co_await api->ownerPostVacationCalendar(bearer,
                                                QJsonObject{{u"title"_s, u"לוח חופשות"_s}, {u"status"_s, u"draft"_s}});
        if (self)
            co_await load();
        co_return true;
    });
}

// Ties the shared helper to this screen. `busy` must be a member of the screen, since the helper
// writes to it after the wait, once it has seen that the screen is still there.
QCoro::Task<> VacationCalendarsScreen::runWrite(bool &busy, std::function<QCoro::Task<bool>()> write)
{
    return vacation_ui::runWrite(
        this, busy, [this] { refreshActions(); }, std::move(write), [this] { Q_EMIT actionEnded(); });
}

// Gives the new calendar's id, or 0 if the request failed, the reply held no id or the screen is
// gone. Failures are reported here, so the caller just does nothing on 0.
QCoro::Task<qint64> VacationCalendarsScreen::createImportTarget()
{
    const QPointer<VacationCalendarsScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerPostVacationCalendar(
            token(), QJsonObject{{u"title"_s, u"לוח חופשות (ייבוא AI)"_s}, {u"status"_s, u"draft"_s}});
        if (!self)
            co_return 0;
        const qint64 id = vc::createdCalendarId(reply);
        if (id == 0)
            UiBridge::snack(u"שגיאה ביצירת לוח חדש"_s, SnackKind::failure);
        co_return id;
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    co_return 0;
}

// Settles which calendar receives the import, then opens it with the import started. Both the bar
// action and the large button lead here, and m_importing keeps a second tap from choosing or
// making another target.
QCoro::Task<> VacationCalendarsScreen::openImportFromList()
{
    const QPointer<VacationCalendarsScreen> self(this);
    if (token().isEmpty() || m_importing || m_loading)
        co_return;
    m_importing = true;
    refreshActions();
    qint64 target = 0;
    const vc::ImportTarget choice = vc::importTargetFor(m_calendars);
    switch (choice.kind) {
    case vc::ImportTarget::Kind::createAnnounced:
        UiBridge::snack(u"יוצר לוח חדש לייבוא…"_s);
        target = co_await createImportTarget();
        break;
    case vc::ImportTarget::Kind::existing:
        target = choice.calendarId;
        break;
    case vc::ImportTarget::Kind::ask: {
        const QVariant answer = co_await BottomSheet::open(this, new ImportTargetSheet(m_calendars),
                                                           u"/owner/vacation-calendars/import-target"_s);
        if (!self)
            co_return;
        // An answer of 7 opens calendar 7, and -1 makes a new one first. An answer that is not
        // valid means nothing was chosen, and target stays 0.
        if (answer.isValid() && answer.toLongLong() == -1)
            target = co_await createImportTarget();
        else if (answer.isValid())
            target = answer.toLongLong();
        break;
    }
    }
    // Covers the branches that waited in createImportTarget(), where the screen may have gone as
    // well.
    if (!self)
        co_return;
    // Released before the calendar opens: the flag covers the choice of target and not the time
    // spent in the detail screen.
    m_importing = false;
    refreshActions();
    if (target != 0)
        co_await openCalendar(target, true);
    // Comes after the detail screen has closed and the list is reloaded, or straight away when
    // there was no target.
    if (self)
        Q_EMIT actionEnded();
}

} // namespace nuvela

#include "moc_vacation_calendars_screen.cpp"

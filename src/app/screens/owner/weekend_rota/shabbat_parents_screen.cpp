/*
 * Draws three tabs (schedule, rotation and settings) from one set of members. Loads, filter
 * choices and settings edits change those members, and render() then fills the widgets from them.
 * The first show starts loadAll(), which fetches classes and settings, settles on a class and
 * loads both lists for it. Card and rotation actions call the server and read the lists again
 * instead of patching them; a settings edit goes through changeSettings() to saveSettings().
 * Coroutines test a QPointer to the screen after a wait before touching members.
 */
#include "screens/owner/weekend_rota/shabbat_parents_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace rota_rules = shabbat_rules;

namespace {

Q_LOGGING_CATEGORY(lcShabbatRota, "nuvela.owner.weekend_rota")

constexpr quint32 kRotaBoyColor = 0xFF1976D2;
constexpr quint32 kRotaGirlColor = 0xFFC2185B;

// Empties a list for renderSchedule() and renderRotation(). Both add just widgets and spacers, so
// there are no nested layouts to walk into. The widgets are hidden at once because deleteLater()
// leaves them alive until the event loop runs, and they would show through the new rows until
// then.
void rotaClear(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// A wrapping label in the given theme style. The name is optional, but a label whose text is set
// later by renderSettings() needs one, since it is looked up by that name.
QLabel *rotaText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

QFrame *rotaDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    AppTheme::setStyle(line, u"background: @divider;"_s);
    return line;
}

// The number is read as 0xAARRGGBB, but its alpha byte is replaced by the second argument.
// rotaColor(0xFF1976D2, 0.15) gives "#261976d2", as 0.15 of 255 is about 38, or 26 in hex. Qt
// style sheets read the alpha from the front of such a colour.
QString rotaColor(quint32 rgba, double alpha = 1.0)
{
    QColor color = QColor::fromRgba(rgba);
    color.setAlphaF(alpha);
    return color.name(QColor::HexArgb);
}

// A dialog of choices: "ביטול" and one raised button per (label, answer).
QCoro::Task<std::optional<QString>> rotaAskChoice(QWidget *context, QString name, QString title, QString text,
                                                  QList<std::pair<QString, QString>> choices)
{
    // Without a widget or a navigator there is nowhere to show the dialog, and the caller gets the
    // same empty answer as for a cancel.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new DismissibleModalCard(title, QString());
    dialog->setObjectName(name);
    setDirection(dialog, Direction::rightToLeft);
    dialog->body()->addWidget(rotaText(text, QString(), dialog->box()));
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(cancel);
    // Finishing without a value gives an invalid QVariant, which is turned into nullopt below.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    for (const auto &[label, answer] : choices) {
        auto *button = new QPushButton(label, dialog->box());
        // The answer becomes part of the button's name: "ShabbatSwapDialog" with the answer "male"
        // gives "ShabbatSwapDialog_male".
        button->setObjectName(name + u"_"_s + answer);
        // The handler gets its own copy of the answer, because it runs after this loop step has
        // ended.
        const QString value = answer;
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, value] { dialog->finish(value); });
        dialog->actions()->addWidget(button);
    }
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/owner/shabbat/"_s + name));
    // Validity is what separates a cancel from an answer, so even an empty answer text would count
    // as chosen.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// Asks for a number of weeks, with 12 filled in, and returns the text exactly as typed. Nothing is
// checked here: generateSchedule() passes the text to weeksTyped(), which decides whether it is a
// usable number.
QCoro::Task<std::optional<QString>> rotaAskWeeks(QWidget *context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new DismissibleModalCard(u"צור לוח זמנים"_s, QString());
    dialog->setObjectName(u"ShabbatWeeksDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    dialog->body()->addWidget(rotaText(u"מספר שבועות קדימה"_s, QString(), dialog->box()));
    auto *field = new QLineEdit(u"12"_s, dialog->box());
    field->setObjectName(u"ShabbatWeeksField"_s);
    field->setAccessibleName(u"מספר שבועות קדימה"_s);
    // This is a hint for on-screen keyboards and does not limit what a real keyboard can enter, so
    // letters can still come back in the answer.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    dialog->body()->addWidget(field);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *create = new QPushButton(u"צור"_s, dialog->box());
    create->setObjectName(u"ShabbatWeeksCreate"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(create);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    QObject::connect(create, &QPushButton::clicked, dialog, [dialog, field] { dialog->finish(field->text()); });
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/owner/shabbat/weeks"_s));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// Gathers the dialogs behind a table of functions. The screen's methods ask through m_dialogs and
// do not name a dialog class, so exchanging an entry changes how a question is put without
// touching the method that asks it.
ShabbatParentsScreen::Dialogs rotaDialogs()
{
    ShabbatParentsScreen::Dialogs d;
    d.pickTime = [](QWidget *context, QTime start) { return TimePickerDialog::pick(context, start, u"שעת טכס"_s); };
    // The first date is passed twice: as the day selected on opening and as the earliest day
    // allowed.
    d.pickSkipDate = [](QWidget *context, QDate first, QDate last) { return pickDate(context, first, first, last); };
    d.askWeeks = [](QWidget *context) { return rotaAskWeeks(context); };
    d.confirmComplete = [](QWidget *context) {
        return confirm_dialog::ask(context, u"ShabbatCompleteDialog"_s, u"סימון טכס כבוצע"_s, u"לסמן את הטכס כבוצע?"_s,
                                   u"ביטול"_s, u"בוצע"_s);
    };
    d.askSwap = [](QWidget *context, ShabbatParentsScreen::Dialogs::Sides sides) {
        return rotaAskChoice(context, u"ShabbatSwapDialog"_s, u"החלפה בגלל היעדרות"_s, u"מי נעדר/ת?"_s, sides);
    };
    d.askCertificate = [](QWidget *context, ShabbatParentsScreen::Dialogs::Sides sides) {
        return rotaAskChoice(context, u"ShabbatCertificateDialog"_s, u"יצירת תעודה"_s, u"ליצור תעודה עבור:"_s, sides);
    };
    return d;
}

} // namespace

ShabbatParentsScreen::ShabbatParentsScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_dialogs(rotaDialogs()),
      m_month(QDate::currentDate().month()),
      m_year(QDate::currentDate().year())
{
    // A screen made without a provider takes the one of the current scope. There may be no scope
    // either, so m_auth can stay null, and the methods that call the server test it first.
    if (!m_auth)
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    setObjectName(u"ShabbatParentsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#ShabbatParentsScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"אבא ואמא של שבת"_s, this);
    m_generateAction = new QToolButton(m_bar);
    m_generateAction->setObjectName(u"ShabbatGenerateAction"_s);
    m_generateAction->setToolTip(u"צור לוח לשבועות הבאים"_s);
    m_generateAction->setAccessibleName(u"צור לוח לשבועות הבאים"_s);
    m_generateAction->setIcon(appIcon(u"calendar_tick"_s, QColor::fromRgba(AppTheme::kText)));
    m_generateAction->setIconSize(QSize(22, 22));
    m_generateAction->setAutoRaise(true);
    connect(m_generateAction, &QToolButton::clicked, this, [this] { generateSchedule(); });
    m_bar->addAction(m_generateAction);
    auto *tabRow = new QWidget(m_bar);
    auto *tabBox = new QHBoxLayout(tabRow);
    tabBox->setContentsMargins(0, 0, 0, 0);
    tabBox->setSpacing(0);
    // A button group is exclusive by default, so checking one tab button unchecks the one before
    // it.
    auto *group = new QButtonGroup(tabRow);
    for (const QString &label : {u"לוח זמנים"_s, u"רוטציה"_s, u"הגדרות"_s}) {
        auto *tab = new QPushButton(label, tabRow);
        tab->setObjectName(u"ShabbatTab"_s);
        tab->setCheckable(true);
        tab->setMinimumHeight(44);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        AppTheme::setStyle(
            tab,
            u"QPushButton { border: none; border-bottom: 2px solid transparent; background: transparent;"
            u" color: @secondaryText; font-size: @fs(14); }"
            u"QPushButton:checked { color: @main; border-bottom: 2px solid @main; font-weight: bold; }"_s);
        // The size before the append is the id: 0, 1 and 2 in order. selectTab() uses the same
        // number as a page index, so the pages have to be added to m_tabs in the order of these
        // labels.
        group->addButton(tab, int(m_tabButtons.size()));
        tabBox->addWidget(tab);
        m_tabButtons.append(tab);
    }
    m_bar->setBottom(tabRow);
    column->addWidget(m_bar);

    // The page order matters here. render() switches to the tabs by index 2, so the spinner (0)
    // and the error page (1) have to be added before them.
    m_views = new QStackedWidget(this);
    m_views->addWidget(list_parts::spinnerPage(m_views));
    auto *errorPage = new QWidget(m_views);
    auto *errorBox = new QVBoxLayout(errorPage);
    errorBox->addStretch();
    m_errorText = rotaText(QString(), u"color: #F44336; font-size: @fs(14);"_s, errorPage, u"ShabbatError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorBox->addWidget(m_errorText);
    errorBox->addSpacing(12);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorPage);
    retry->setObjectName(u"ShabbatRetry"_s);
    connect(retry, &QPushButton::clicked, this, [this] { loadAll(); });
    errorBox->addWidget(retry, 0, Qt::AlignCenter);
    errorBox->addStretch();
    m_views->addWidget(errorPage);

    m_tabs = new QStackedWidget(m_views);
    // The schedule tab.
    auto *schedulePage = new QWidget(m_tabs);
    auto *scheduleBox = new QVBoxLayout(schedulePage);
    scheduleBox->setContentsMargins(0, 0, 0, 0);
    scheduleBox->setSpacing(0);
    // The schedule bar is stored under 0 and the rotation bar under 1, the two keys
    // renderFilters() loops over. Both bars show and change the same class, month and year.
    scheduleBox->addWidget(buildFilterBar(0));
    m_offNotice =
        rotaText(u"המודול כבוי. הפעל אותו בטאב \"הגדרות\"."_s,
                 u"color: #FF9800; font-weight: bold; padding: 4px 16px;"_s, schedulePage, u"ShabbatOffNotice"_s);
    scheduleBox->addWidget(m_offNotice);
    // Page 0 is the empty notice and page 1 the list; renderSchedule() switches between them by
    // number. The rotation tab is built the same way.
    m_scheduleViews = new QStackedWidget(schedulePage);
    auto *emptySchedule = new QWidget(m_scheduleViews);
    emptySchedule->setObjectName(u"ShabbatScheduleEmpty"_s);
    auto *emptyBox = new QVBoxLayout(emptySchedule);
    emptyBox->addStretch();
    auto *calendar = new QLabel(emptySchedule);
    calendar->setPixmap(appIcon(u"calendar"_s, QColor::fromRgb(0xBDBDBD)).pixmap(48, 48));
    calendar->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(calendar);
    emptyBox->addSpacing(8);
    QLabel *none = rotaText(u"אין טכסים מתוזמנים בחודש זה"_s, u"color: @secondaryText; font-size: @fs(15);"_s,
                            emptySchedule, u"ShabbatScheduleEmptyText"_s);
    none->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(none);
    emptyBox->addSpacing(12);
    m_emptyGenerate = new QPushButton(appIcon(u"add_circle"_s, QColor(Qt::white)), u"צור לוח"_s, emptySchedule);
    m_emptyGenerate->setObjectName(u"ShabbatEmptyGenerate"_s);
    connect(m_emptyGenerate, &QPushButton::clicked, this, [this] { generateSchedule(); });
    emptyBox->addWidget(m_emptyGenerate, 0, Qt::AlignCenter);
    emptyBox->addStretch();
    m_scheduleViews->addWidget(emptySchedule);
    // Besides returning the scroll area, this call sets m_cardList to the layout inside it, where
    // renderSchedule() puts the cards.
    m_scheduleViews->addWidget(
        list_parts::centredRowsScroll(m_scheduleViews, u"ShabbatScheduleList"_s, AppTheme::Space::m, &m_cardList));
    scheduleBox->addWidget(m_scheduleViews, 1);
    m_tabs->addWidget(schedulePage);

    // The rotation tab.
    auto *rotationPage = new QWidget(m_tabs);
    auto *rotationBox = new QVBoxLayout(rotationPage);
    rotationBox->setContentsMargins(0, 0, 0, 0);
    rotationBox->setSpacing(0);
    rotationBox->addWidget(buildFilterBar(1));
    m_rotationViews = new QStackedWidget(rotationPage);
    auto *emptyRotation = new QWidget(m_rotationViews);
    emptyRotation->setObjectName(u"ShabbatRotationEmpty"_s);
    auto *emptyRotationBox = new QVBoxLayout(emptyRotation);
    emptyRotationBox->addStretch();
    QLabel *notStarted = rotaText(u"הרוטציה טרם אותחלה לכיתה זו"_s, u"color: @secondaryText; font-size: @fs(15);"_s,
                                  emptyRotation, u"ShabbatRotationEmptyText"_s);
    notStarted->setAlignment(Qt::AlignCenter);
    emptyRotationBox->addWidget(notStarted);
    emptyRotationBox->addSpacing(12);
    auto *start = new QPushButton(appIcon(u"refresh"_s, QColor(Qt::white)), u"אתחל רוטציה"_s, emptyRotation);
    start->setObjectName(u"ShabbatInitRotation"_s);
    connect(start, &QPushButton::clicked, this, [this] { initRotation(); });
    emptyRotationBox->addWidget(start, 0, Qt::AlignCenter);
    emptyRotationBox->addStretch();
    m_rotationViews->addWidget(emptyRotation);
    m_rotationViews->addWidget(
        list_parts::centredRowsScroll(m_rotationViews, u"ShabbatRotationList"_s, AppTheme::Space::s, &m_rotationList));
    rotationBox->addWidget(m_rotationViews, 1);
    m_tabs->addWidget(rotationPage);

    // Creates the controls without values. renderSettings() finds them under this widget by object
    // name and sets them, so it needs m_settingsTab to be assigned before the first full render.
    m_settingsTab = buildSettingsTab();
    m_tabs->addWidget(m_settingsTab);
    m_views->addWidget(m_tabs);
    column->addWidget(ScreenA11y::body(m_views, u"אבא ואמא של שבת"_s), 1);

    // idClicked comes from a click and not from setChecked(), so selectTab() can check the button
    // itself without being called again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id); });
    // F5 reloads the list of the tab shown.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is in this screen or one of its children, so another page in
    // the same window does not set it off.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] {
        if (currentTab() == 0)
            loadSchedule();
        else if (currentTab() == 1)
            loadRotation();
    });
    // These calls stay at the end because they use the tab buttons, pages and controls made above.
    selectTab(0);
    render();
}

void ShabbatParentsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange() returns the old value and stores true in one step: the first show goes on, and
    // later ones, such as a return from another page, stop here.
    if (std::exchange(m_started, true))
        return;
    // A zero delay lets the show finish first. With the screen as context, the call is dropped if
    // the screen is destroyed before it is due.
    QTimer::singleShot(0, this, [this] { loadAll(); });
}

void ShabbatParentsScreen::selectTab(int index)
{
    // An index outside the buttons is ignored. Otherwise the button and the page are set together,
    // so they agree whether a click or code chose the tab.
    if (index < 0 || index >= m_tabButtons.size())
        return;
    m_tabButtons.at(index)->setChecked(true);
    m_tabs->setCurrentIndex(index);
}

int ShabbatParentsScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

QWidget *ShabbatParentsScreen::tabPage(int index) const
{
    return m_tabs->widget(index);
}

QComboBox *ShabbatParentsScreen::classBox(int tab) const
{
    // Just tabs 0 and 1 have filter boxes. For the settings tab, or an index that does not exist,
    // this and the next two getters return null.
    return m_classBoxes.value(tab);
}

QComboBox *ShabbatParentsScreen::monthBox(int tab) const
{
    return m_monthBoxes.value(tab);
}

QComboBox *ShabbatParentsScreen::yearBox(int tab) const
{
    return m_yearBoxes.value(tab);
}

// ---- loads ----

QCoro::Task<> ShabbatParentsScreen::loadAll()
{
    QPointer<ShabbatParentsScreen> self(this);
    // Stays true through the nested loads below. They call render() themselves, and while this
    // flag is set those calls keep the spinner instead of showing half of the data.
    m_loading = true;
    m_error.reset();
    render();
    try {
        if (m_auth && m_auth->token()) {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            // The token and the service are held in locals, so the second request does not depend
            // on the screen still being there. One test of self before the members are written is
            // then enough for both waits.
            const QString token = *m_auth->token();
            const QJsonObject classesReply = co_await api->ownerGetClasses(token);
            QList<DaycareClass> classes;
            for (const QJsonObject &json : safeObjectList(classesReply.value(u"classes"_s)))
                classes.append(DaycareClass::fromJson(json));
            const QJsonObject settingsReply = co_await api->ownerGetShabbatSettings(token);
            const ShabbatParentsSettings settings =
                ShabbatParentsSettings::fromJson(settingsReply.value(u"settings"_s).toObject());
            if (!self)
                co_return;
            // Stored after both replies have been read. If the settings request fails, the classes
            // and settings from before are both kept.
            m_classes = classes;
            m_settings = settings;
            // A reload keeps the class already chosen. On the first load the first class is taken,
            // and with no classes the choice stays empty, which also makes loadRotation() return
            // at once.
            if (!m_selectedClass && !m_classes.isEmpty())
                m_selectedClass = m_classes.constFirst().id;
            // Both nested loads catch their own request failures. A failed schedule comes back as
            // m_error and is shown by the render() below, while a failed rotation is just logged
            // and leaves the tabs open.
            co_await loadSchedule();
            if (!self)
                co_return;
            co_await loadRotation();
        }
    } catch (...) {
        if (!self)
            co_return;
        // The error's own text, as the load gives it.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Reached after success, after a failure and also without a token, so the spinner is taken
    // down in each of these cases before loadEnded goes out.
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

QCoro::Task<> ShabbatParentsScreen::loadSchedule()
{
    // Without a token nothing is requested, and scheduleLoaded is not emitted either.
    if (!m_auth || !m_auth->token())
        co_return;
    QPointer<ShabbatParentsScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The filters are read as the request is made. The class is passed on as an optional, so
        // an unset class does not stop this load the way it stops loadRotation().
        const QJsonObject reply =
            co_await api->ownerGetShabbatSchedule(*m_auth->token(), m_selectedClass, m_month, m_year);
        QList<ShabbatSchedule> turns;
        for (const QJsonObject &json : safeObjectList(reply.value(u"schedule"_s)))
            turns.append(ShabbatSchedule::fromJson(json));
        if (!self)
            co_return;
        // Replaces the whole month at once; the cards are then rebuilt from the new list by
        // render().
        m_schedule = turns;
    } catch (...) {
        if (!self)
            co_return;
        // A stored error puts the error page in place of all three tabs, not just the schedule.
        // The turns loaded earlier stay in m_schedule.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    render();
    Q_EMIT scheduleLoaded();
}

QCoro::Task<> ShabbatParentsScreen::loadRotation()
{
    // A rotation belongs to one class, so unlike the schedule it cannot be asked for without one.
    if (!m_auth || !m_auth->token() || !m_selectedClass)
        co_return;
    QPointer<ShabbatParentsScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerGetShabbatRotation(*m_auth->token(), *m_selectedClass);
        // Both lists are read into locals and stored together, so the tab does not pair new boys
        // with old girls when reading fails half way.
        QList<ShabbatRotationEntry> boys;
        QList<ShabbatRotationEntry> girls;
        for (const QJsonObject &json : safeObjectList(reply.value(u"boys"_s)))
            boys.append(ShabbatRotationEntry::fromJson(json));
        for (const QJsonObject &json : safeObjectList(reply.value(u"girls"_s)))
            girls.append(ShabbatRotationEntry::fromJson(json));
        if (!self)
            co_return;
        m_boys = boys;
        m_girls = girls;
        render();
    } catch (...) {
        // The lists stay as they were; only the console hears of it.
        qCInfo(lcShabbatRota).noquote() << QString(u"Rotation load: "_s + errorText(std::current_exception()));
        if (!self)
            co_return;
    }
    // Sent after a failure as well, so it tells that the load has ended and not that the lists are
    // new.
    Q_EMIT rotationLoaded();
}

// ---- settings ----

void ShabbatParentsScreen::changeSettings(const std::function<void(ShabbatParentsSettings &)> &change)
{
    // The order counts. The record is changed first, render() then brings the controls and their
    // subtitles in line, and saveSettings() sends the finished record. A failed save shows a
    // message and leaves the edit in m_settings.
    change(m_settings);
    render();
    saveSettings();
}

QCoro::Task<> ShabbatParentsScreen::saveSettings()
{
    if (!m_auth || !m_auth->token())
        co_return;
    // One save in flight; the latest record goes out when it ends.
    if (m_saving) {
        // The running call will see this flag, so the present call can end. If three edits arrive
        // during one save, the flag is set three times but a single further request follows,
        // carrying all three: two requests in total.
        m_saveAgain = true;
        co_return;
    }
    QPointer<ShabbatParentsScreen> self(this);
    m_saving = true;
    do {
        // Cleared before the record is taken. An edit made during the wait below sets it again and
        // so causes another round; clearing it after the wait would lose that edit.
        m_saveAgain = false;
        const QJsonObject record = m_settings.toJson();
        // Counts the requests started, including those that fail.
        ++m_saves;
        try {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            co_await api->ownerUpdateShabbatSettings(*m_auth->token(), record);
        } catch (...) {
            if (!self)
                co_return;
            // A failure is reported but does not leave the loop, so an edit that arrived in the
            // meantime is still sent.
            UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        }
        if (!self)
            co_return;
    } while (m_saveAgain && m_auth && m_auth->token());
    // The flag drops once the loop is done, so saveEnded is sent once for a whole run of saves and
    // not once for each request.
    m_saving = false;
    Q_EMIT saveEnded();
}

QCoro::Task<> ShabbatParentsScreen::pickTime()
{
    QPointer<ShabbatParentsScreen> self(this);
    // The picker opens at the hour and minute derived from the stored text, and storedTime() turns
    // the choice back into the stored form.
    const auto [hour, minute] = rota_rules::pickerStart(m_settings.time);
    const std::optional<QTime> picked = co_await m_dialogs.pickTime(this, QTime(hour, minute));
    if (!self || !picked)
        co_return;
    const QString stored = rota_rules::storedTime(picked->hour(), picked->minute());
    // Capturing a local by reference works here because changeSettings() calls the function before
    // it returns and does not keep it.
    changeSettings([&stored](ShabbatParentsSettings &s) { s.time = stored; });
}

QCoro::Task<> ShabbatParentsScreen::addSkipDate()
{
    QPointer<ShabbatParentsScreen> self(this);
    const QDate today = QDate::currentDate();
    // The choice runs from today to 365 days ahead, both ends being passed to the picker.
    const std::optional<QDate> picked = co_await m_dialogs.pickSkipDate(this, today, today.addDays(365));
    if (!self || !picked)
        co_return;
    // The record keeps dates as text in this one format, so comparing texts is enough to find a
    // duplicate; 5 March 2030 is "2030-03-05". A date already listed ends the call without a save.
    const QString text = picked->toString(u"yyyy-MM-dd"_s);
    if (m_settings.skipDates.contains(text))
        co_return;
    changeSettings([&text](ShabbatParentsSettings &s) { s.skipDates = QStringList(s.skipDates) << text; });
}

void ShabbatParentsScreen::toggleChannel(const QString &channel, bool on)
{
    changeSettings([&](ShabbatParentsSettings &s) {
        // Works on a copy of the list. Switching on adds the channel if it is absent, and
        // switching off removes every occurrence of it. Channels this screen has no box for stay
        // in the record.
        QStringList next = s.channels;
        if (on && !next.contains(channel))
            next.append(channel);
        else if (!on)
            next.removeAll(channel);
        s.channels = next;
    });
}

// ---- filters and actions ----

void ShabbatParentsScreen::chooseClass(qint64 classId)
{
    // The class affects both lists, so both are loaded again; the month and year setters reload
    // just the schedule, as the rotation request does not carry a date. render() runs first so
    // that both filter bars show the choice while the replies are awaited.
    m_selectedClass = classId;
    render();
    loadSchedule();
    loadRotation();
}

void ShabbatParentsScreen::chooseMonth(int month)
{
    // Months count from 1, as in QDate. A value outside 1 to 12 changes nothing and sends no
    // request.
    if (month < 1 || month > 12)
        return;
    m_month = month;
    render();
    loadSchedule();
}

void ShabbatParentsScreen::chooseYear(int year)
{
    // Zero and negative years are ignored. The boxes offer three years, but a call from code can
    // set another one.
    if (year <= 0)
        return;
    m_year = year;
    render();
    loadSchedule();
}

QCoro::Task<> ShabbatParentsScreen::initRotation()
{
    if (!m_auth || !m_auth->token() || !m_selectedClass)
        co_return;
    QPointer<ShabbatParentsScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerInitShabbatRotation(*m_auth->token(), *m_selectedClass);
        if (!self)
            co_return;
        // The server's own message is preferred; the fixed text appears when the reply has none.
        UiBridge::snack(safeString(reply.value(u"message"_s)).value_or(u"רוטציה אותחלה"_s), SnackKind::success);
        // Not awaited, so actionEnded below can go out before the new rotation is there. Code that
        // needs the lists has to wait for rotationLoaded.
        loadRotation();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShabbatParentsScreen::generateSchedule()
{
    if (!m_auth || !m_auth->token() || !m_selectedClass)
        co_return;
    QPointer<ShabbatParentsScreen> self(this);
    // The screen is suspended here for as long as the dialog is open, and other events are handled
    // meanwhile.
    const std::optional<QString> typed = co_await m_dialogs.askWeeks(this);
    if (!self)
        co_return;
    const std::optional<int> weeks = typed ? rota_rules::weeksTyped(*typed) : std::nullopt;
    // The token and class were tested before the dialog and are tested again, since either can
    // have changed while it was open. A cancel and a text that gives no number of weeks end here
    // too, without a message but with actionEnded.
    if (!weeks || !m_auth || !m_auth->token() || !m_selectedClass) {
        Q_EMIT actionEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply =
            co_await api->ownerGenerateShabbatSchedule(*m_auth->token(), *m_selectedClass, *weeks);
        if (!self)
            co_return;
        UiBridge::snack(safeString(reply.value(u"message"_s)).value_or(u"נוצר בהצלחה"_s), SnackKind::success);
        loadSchedule();
        loadRotation();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShabbatParentsScreen::completeCeremony(ShabbatSchedule turn)
{
    // The turn is a copy in the coroutine, so its id is still valid after the dialog even if a
    // reload has replaced m_schedule.
    QPointer<ShabbatParentsScreen> self(this);
    const bool yes = co_await m_dialogs.confirmComplete(this);
    if (!self)
        co_return;
    if (!yes || !m_auth || !m_auth->token()) {
        Q_EMIT actionEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->ownerCompleteShabbatCeremony(*m_auth->token(), turn.id);
        if (!self)
            co_return;
        UiBridge::snack(u"הטכס סומן כבוצע"_s, SnackKind::success);
        // The cards and the served counts both come from the server, so both lists are read again.
        // Neither load is awaited before actionEnded.
        loadSchedule();
        loadRotation();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShabbatParentsScreen::showSwapDialog(ShabbatSchedule turn)
{
    QPointer<ShabbatParentsScreen> self(this);
    // Offers a side only while its status is "scheduled". If the boy is scheduled and the girl's
    // status is "completed", the dialog has one button, which answers "male". That answer goes to
    // the server as the absent side.
    Dialogs::Sides sides;
    if (turn.boyStatus == u"scheduled"_s)
        sides.append({turn.boyName.value_or(u"הבן"_s), u"male"_s});
    if (turn.girlStatus == u"scheduled"_s)
        sides.append({turn.girlName.value_or(u"הבת"_s), u"female"_s});
    const std::optional<QString> absent = co_await m_dialogs.askSwap(this, sides);
    if (!self)
        co_return;
    if (!absent || !m_auth || !m_auth->token()) {
        Q_EMIT actionEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerSwapShabbatChild(*m_auth->token(), turn.id, *absent);
        if (!self)
            co_return;
        // The texts are tried in order: the server's message, then "הוחלף: " with the
        // replacement's name, and with no name in the reply just that prefix.
        UiBridge::snack(
            safeString(reply.value(u"message"_s))
                .value_or(u"הוחלף: "_s + safeString(reply.value(u"replacement_name"_s)).value_or(QString())),
            SnackKind::success);
        loadSchedule();
        loadRotation();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShabbatParentsScreen::showCertificateDialog(ShabbatSchedule turn)
{
    QPointer<ShabbatParentsScreen> self(this);
    // The counterpart of the swap dialog: here a side is offered when its status is "completed",
    // and a missing name is again replaced by a general word.
    Dialogs::Sides sides;
    if (turn.boyStatus == u"completed"_s)
        sides.append({turn.boyName.value_or(u"הבן"_s), u"male"_s});
    if (turn.girlStatus == u"completed"_s)
        sides.append({turn.girlName.value_or(u"הבת"_s), u"female"_s});
    const std::optional<QString> gender = co_await m_dialogs.askCertificate(this, sides);
    if (!self)
        co_return;
    if (!gender || !m_auth || !m_auth->token()) {
        Q_EMIT actionEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerGenerateShabbatCertificate(*m_auth->token(), turn.id, *gender);
        if (!self)
            co_return;
        // The presence of "url" chooses the wording and nothing else; the address itself is not
        // used here.
        UiBridge::snack(reply.contains(u"url"_s) ? u"תעודה נוצרה!"_s : u"בוצע"_s, SnackKind::success);
        // Just the schedule is loaded again here, whereas completing or swapping a turn reloads
        // the rotation as well.
        loadSchedule();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

// ---- building ----

QWidget *ShabbatParentsScreen::buildFilterBar(int tab)
{
    // Makes the boxes for one tab and stores them under its number. Months and years are filled
    // here once, while the classes are not known yet and are filled by renderFilters() on a full
    // render.
    auto *bar = new QWidget(m_tabs);
    bar->setObjectName(u"ShabbatFilterBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    row->setSpacing(8);
    const auto labelled = [bar, row](const QString &label, QComboBox *box, int stretch) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(rotaText(label, u"font-size: @fs(11); color: @secondaryText;"_s, bar));
        box->setAccessibleName(label);
        // Sizes the box for about four characters and not for its longest entry, so a long class
        // name does not widen the bar. The free width is shared 5, 3 and 2, which gives the class
        // box half of it.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(4);
        cell->addWidget(box);
        row->addLayout(cell, stretch);
    };
    auto *classes = new QComboBox(bar);
    classes->setObjectName(u"ShabbatClassBox"_s);
    auto *months = new QComboBox(bar);
    months->setObjectName(u"ShabbatMonthBox"_s);
    for (int m = 1; m <= 12; ++m)
        months->addItem(rota_rules::monthName(m), m);
    auto *years = new QComboBox(bar);
    years->setObjectName(u"ShabbatYearBox"_s);
    const int thisYear = QDate::currentDate().year();
    // Last year, this year and next year: in 2030 the box holds 2029, 2030 and 2031.
    for (int y = thisYear - 1; y <= thisYear + 1; ++y)
        years->addItem(QString::number(y), y);
    labelled(u"כיתה"_s, classes, 5);
    labelled(u"חודש"_s, months, 3);
    labelled(u"שנה"_s, years, 2);
    // activated is sent when the user picks an entry and not when code moves the index, so
    // renderFilters() can set the boxes without starting a load.
    connect(classes, &QComboBox::activated, this, [this, classes](int index) {
        if (index >= 0)
            chooseClass(classes->itemData(index).toLongLong());
    });
    connect(months, &QComboBox::activated, this, [this, months](int index) {
        if (index >= 0)
            chooseMonth(months->itemData(index).toInt());
    });
    connect(years, &QComboBox::activated, this, [this, years](int index) {
        if (index >= 0)
            chooseYear(years->itemData(index).toInt());
    });
    m_classBoxes.insert(tab, classes);
    m_monthBoxes.insert(tab, months);
    m_yearBoxes.insert(tab, years);
    return bar;
}

QWidget *ShabbatParentsScreen::buildScheduleCard(const ShabbatSchedule &turn, QWidget *parent)
{
    // Builds one card from top to bottom: date and class, the two children, the notes, then the
    // actions allowed. The turn's id is kept as a property, so a card can be told apart from the
    // others.
    auto *card = new QFrame(parent);
    card->setObjectName(u"ShabbatCard"_s);
    card->setProperty("turnId", turn.id);
    AppTheme::setStyle(card, u"#ShabbatCard { background: @surface; border-radius: 12px; }"_s);
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::s);
    box->setSpacing(AppTheme::Space::s);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(18, 18));
    header->addWidget(icon);
    header->addWidget(rotaText(rota_rules::dateLine(turn.ceremonyDate),
                               u"font-weight: bold; font-size: @fs(15); color: @text;"_s, card, u"ShabbatCardDate"_s),
                      1);
    if (turn.className && !turn.className->isEmpty())
        header->addWidget(rotaText(*turn.className,
                                   u"font-size: @fs(12); background: @page; border-radius: 10px; padding: 2px 8px;"_s,
                                   card, u"ShabbatCardClass"_s));
    box->addLayout(header);
    // Adds one child's row: a tinted label, the name and a status pill. The prefix names the
    // parts, so "ShabbatBoy" gives "ShabbatBoyName" and "ShabbatBoyStatus". The strike-out is also
    // stored as a property next to the font.
    const auto side = [card, box](const QString &label, const QString &tint, const QString &name, bool struck,
                                  const QString &status, const QString &prefix) {
        auto *row = new QHBoxLayout;
        row->addWidget(rotaText(label,
                                u"font-size: @fs(12); font-weight: 600; background: "_s + tint
                                    + u"; border-radius: 4px; padding: 2px 6px;"_s,
                                card));
        QLabel *who = rotaText(name, u"font-size: @fs(14); color: @text;"_s, card, prefix + u"Name"_s);
        QFont font = who->font();
        font.setStrikeOut(struck);
        who->setFont(font);
        who->setProperty("struck", struck);
        row->addWidget(who, 1);
        const rota_rules::StatusLook look = rota_rules::statusLook(status);
        // One colour serves the whole pill: the text has it in full and the background at 15
        // percent. The full colour is kept as a property too.
        QLabel *pill = rotaText(look.text,
                                u"font-size: @fs(11); color: "_s + rotaColor(look.color) + u"; background: "_s
                                    + rotaColor(look.color, 0.15) + u"; border-radius: 4px; padding: 2px 8px;"_s,
                                card, prefix + u"Status"_s);
        pill->setWordWrap(false);
        pill->setProperty("pillColor", rotaColor(look.color));
        row->addWidget(pill);
        box->addLayout(row);
    };
    // shownName() receives the replacement's name and the original one and settles which is shown.
    // The strike-out depends on the status alone and is set for "absent_swapped".
    side(u"אבא"_s, u"#E3F2FD"_s, rota_rules::shownName(turn.boyReplacementName, turn.boyName),
         turn.boyStatus == u"absent_swapped"_s, turn.boyStatus, u"ShabbatBoy"_s);
    side(u"אמא"_s, u"#FCE4EC"_s, rota_rules::shownName(turn.girlReplacementName, turn.girlName),
         turn.girlStatus == u"absent_swapped"_s, turn.girlStatus, u"ShabbatGirl"_s);
    if (turn.notes && !turn.notes->isEmpty())
        box->addWidget(rotaText(u"הערות: "_s + *turn.notes, u"font-size: @fs(12); color: #757575;"_s, card));
    // The rules decide which buttons a turn gets. A turn that can be completed can also be
    // swapped, since one flag covers both; the certificate has its own flag.
    const rota_rules::CardActions actions = rota_rules::cardActions(turn);
    auto *actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    const auto action = [card, actionRow](const QString &label, const QString &iconName, const QString &name) {
        auto *button = new QToolButton(card);
        button->setObjectName(name);
        button->setText(label);
        button->setIcon(appIcon(iconName, QColor::fromRgba(AppTheme::kMain)));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        AppTheme::setStyle(button, u"QToolButton { color: @main; font-size: @fs(12); }"_s);
        actionRow->addWidget(button);
        return button;
    };
    if (actions.complete) {
        QToolButton *done = action(u"בוצע"_s, u"tick_circle"_s, u"ShabbatCompleteButton"_s);
        // The turn is captured by value, because a reload replaces m_schedule and a reference into
        // it would no longer hold.
        connect(done, &QToolButton::clicked, this, [this, turn] { completeCeremony(turn); });
        QToolButton *swap = action(u"החלף"_s, u"swap_roles"_s, u"ShabbatSwapButton"_s);
        connect(swap, &QToolButton::clicked, this, [this, turn] { showSwapDialog(turn); });
    }
    if (actions.certificate) {
        QToolButton *certificate = action(u"תעודה"_s, u"verified_user"_s, u"ShabbatCertificateButton"_s);
        connect(certificate, &QToolButton::clicked, this, [this, turn] { showCertificateDialog(turn); });
    }
    box->addLayout(actionRow);
    return card;
}

QWidget *ShabbatParentsScreen::buildSettingsTab()
{
    auto *scroll = new QScrollArea(m_tabs);
    scroll->setObjectName(u"ShabbatSettingsTab"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(page);
    // On a wide window the settings column stops growing at 760 pixels.
    inner->setMaximumWidth(760);
    outer->addWidget(inner);
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::l);
    list->setSpacing(AppTheme::Space::s);
    scroll->setWidget(page);

    // Lays out one setting with the title and subtitle on one side and the control on the other.
    // It returns the subtitle label, or null when no name is given for it. The text is left empty,
    // to be filled by the caller or by renderSettings().
    const auto tile = [inner, list](const QString &title, const QString &subtitleName, QWidget *end) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(rotaText(title, u"font-size: @fs(15); color: @text;"_s, inner));
        QLabel *subtitle = nullptr;
        if (!subtitleName.isEmpty()) {
            subtitle = rotaText(QString(), u"font-size: @fs(12); color: @secondaryText;"_s, inner, subtitleName);
            // A time alone would read from the left; the tile keeps it at its start.
            subtitle->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
            texts->addWidget(subtitle);
        }
        row->addLayout(texts, 1);
        if (end)
            row->addWidget(end, 0, Qt::AlignVCenter);
        list->addLayout(row);
        return subtitle;
    };
    // The tile always gets a subtitle name here, made from the control's name, so the label it
    // returns is not null when its text is set.
    const auto switchTile = [this, inner, tile](const QString &title, const QString &subtitle, const QString &name,
                                                std::function<void(ShabbatParentsSettings &, bool)> set) {
        auto *box = new QCheckBox(inner);
        box->setObjectName(name);
        box->setAccessibleName(title);
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            // toggled also fires when renderSettings() sets the box. Without this test, showing a
            // freshly loaded record would count as an edit and send it straight back to the
            // server.
            if (!m_renderingSettings)
                changeSettings([&](ShabbatParentsSettings &s) { set(s, on); });
        });
        QLabel *line = tile(title, name + u"Subtitle"_s, box);
        line->setText(subtitle);
    };
    switchTile(u"מודול פעיל"_s, u"הפעלת אבא ואמא של שבת"_s, u"ShabbatEnabled"_s,
               [](ShabbatParentsSettings &s, bool on) { s.enabled = on; });
    list->addWidget(rotaDivider(inner));
    auto *clock = new QToolButton(inner);
    clock->setObjectName(u"ShabbatTimeButton"_s);
    clock->setToolTip(u"שעת טכס"_s);
    clock->setAccessibleName(u"שעת טכס"_s);
    clock->setIcon(appIcon(u"clock"_s, QColor::fromRgba(AppTheme::kMain)));
    clock->setAutoRaise(true);
    connect(clock, &QToolButton::clicked, this, [this] { pickTime(); });
    tile(u"שעת טכס"_s, u"ShabbatTimeSubtitle"_s, clock);
    // Offers the numbers from 1 to the given maximum, each as both text and data. activated comes
    // from the user alone, so these boxes need no test of m_renderingSettings.
    const auto dropDown = [this, inner, tile](const QString &title, const QString &name, int most,
                                              std::function<void(ShabbatParentsSettings &, int)> set) {
        auto *box = new QComboBox(inner);
        box->setObjectName(name);
        box->setAccessibleName(title);
        for (int i = 1; i <= most; ++i)
            box->addItem(QString::number(i), i);
        connect(box, &QComboBox::activated, this, [this, box, set](int index) {
            if (index >= 0)
                changeSettings([&](ShabbatParentsSettings &s) { set(s, box->itemData(index).toInt()); });
        });
        tile(title, name + u"Subtitle"_s, box);
    };
    dropDown(u"ימים לפני — הודעה להורים"_s, u"ShabbatNotifyDays"_s, 7,
             [](ShabbatParentsSettings &s, int v) { s.notifyDaysBefore = v; });
    dropDown(u"ימים לפני — תזכורת לצוות"_s, u"ShabbatStaffDays"_s, 3,
             [](ShabbatParentsSettings &s, int v) { s.staffRemindDays = v; });
    list->addWidget(rotaDivider(inner));
    list->addWidget(
        rotaText(u"ערוצי שליחה להורים"_s, u"font-weight: bold; font-size: @fs(15); color: @text;"_s, inner));
    // The middle value is the word stored in the record's channel list. renderSettings() looks for
    // the same words, so the two places have to be changed together.
    for (const auto &[label, channel, name] : {std::tuple{u"Push (התראה באפליקציה)"_s, u"push"_s, u"ShabbatPush"_s},
                                               std::tuple{u"Email"_s, u"email"_s, u"ShabbatEmail"_s}}) {
        auto *box = new QCheckBox(label, inner);
        box->setObjectName(name);
        // An own copy for the handler to capture, as the loop's list is gone by the time the box
        // is toggled.
        const QString key = channel;
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            if (!m_renderingSettings)
                toggleChannel(key, on);
        });
        list->addWidget(box);
    }
    list->addWidget(rotaDivider(inner));
    switchTile(u"עדיפות ליום הולדת"_s, u"ילד שחוגג יום הולדת בשישי קופץ לראש"_s, u"ShabbatBirthday"_s,
               [](ShabbatParentsSettings &s, bool on) { s.birthdayPriority = on; });
    switchTile(u"תעודה אוטומטית"_s, u"יצירת תעודת הוקרה בסיום טכס"_s, u"ShabbatCertificate"_s,
               [](ShabbatParentsSettings &s, bool on) { s.certificateEnabled = on; });
    switchTile(u"תזכורת תמונה"_s, u"תזכיר לגננת לתעד את הטכס"_s, u"ShabbatPhoto"_s,
               [](ShabbatParentsSettings &s, bool on) { s.photoReminder = on; });
    list->addWidget(rotaDivider(inner));
    auto *add = new QToolButton(inner);
    add->setObjectName(u"ShabbatAddSkipDate"_s);
    add->setToolTip(u"הוספת תאריך לדילוג"_s);
    add->setAccessibleName(u"הוספת תאריך לדילוג"_s);
    add->setIcon(appIcon(u"add_circle"_s, QColor::fromRgba(AppTheme::kMain)));
    add->setAutoRaise(true);
    connect(add, &QToolButton::clicked, this, [this] { addSkipDate(); });
    tile(u"תאריכים לדילוג (חגים/חופשות)"_s, u"ShabbatSkipSubtitle"_s, add);
    // An empty holder for the dates. The layout attaches itself to the holder given as its parent,
    // and renderSettings() reaches it through chips->layout().
    auto *chips = new QWidget(inner);
    chips->setObjectName(u"ShabbatSkipChips"_s);
    new FlowLayout(chips, 6);
    list->addWidget(chips);
    list->addStretch();
    return scroll;
}

// ---- showing ----

void ShabbatParentsScreen::render()
{
    // Set before the early return, so the bar's button follows the settings even while the spinner
    // or the error page is showing.
    m_generateAction->setVisible(m_settings.enabled && m_selectedClass.has_value());
    // While loading or after an error the work ends here and the tabs keep their old content,
    // which is out of sight. The render() that follows a finished load brings them up to date.
    if (list_parts::showLoadOrError(m_views, m_loading, m_error, m_errorText))
        return;
    m_views->setCurrentIndex(2);
    renderFilters();
    renderSchedule();
    renderRotation();
    renderSettings();
}

void ShabbatParentsScreen::renderFilters()
{
    // Both bars are filled from the same members, so a choice made in one tab appears in the
    // other.
    for (int tab = 0; tab < 2; ++tab) {
        QComboBox *classes = m_classBoxes.value(tab);
        // Clearing and refilling the box moves its index several times; listeners do not hear of
        // it while this blocker lives.
        const QSignalBlocker quiet(classes);
        classes->clear();
        for (const DaycareClass &c : std::as_const(m_classes))
            classes->addItem(c.name, c.id);
        // The class is found by id and not by position, so a changed order of classes keeps the
        // choice. Index -1 leaves the box without a selection.
        classes->setCurrentIndex(m_selectedClass ? classes->findData(*m_selectedClass) : -1);
        m_monthBoxes.value(tab)->setCurrentIndex(m_monthBoxes.value(tab)->findData(m_month));
        m_yearBoxes.value(tab)->setCurrentIndex(m_yearBoxes.value(tab)->findData(m_year));
    }
}

void ShabbatParentsScreen::renderSchedule()
{
    // Turning the module off shows the notice and hides both generate buttons, but turns already
    // loaded stay listed.
    m_offNotice->setVisible(!m_settings.enabled);
    m_emptyGenerate->setVisible(m_settings.enabled && m_selectedClass.has_value());
    rotaClear(m_cardList);
    // Holds plain pointers to the cards just scheduled for deletion, so it is emptied along with
    // the layout.
    m_cards.clear();
    if (m_schedule.isEmpty()) {
        m_scheduleViews->setCurrentIndex(0);
        return;
    }
    QWidget *page = m_cardList->parentWidget();
    for (const ShabbatSchedule &turn : std::as_const(m_schedule)) {
        QWidget *card = buildScheduleCard(turn, page);
        m_cardList->addWidget(card);
        m_cards.append(card);
    }
    m_cardList->addStretch();
    m_scheduleViews->setCurrentIndex(1);
}

void ShabbatParentsScreen::renderRotation()
{
    rotaClear(m_rotationList);
    // The start page appears when both lists are empty. If just one has entries, the other still
    // gets its heading, with no cards under it.
    if (m_boys.isEmpty() && m_girls.isEmpty()) {
        m_rotationViews->setCurrentIndex(0);
        return;
    }
    QWidget *page = m_rotationList->parentWidget();
    // Adds a heading and a card for each child in the order of the list. The child next in line is
    // marked in three ways: a tinted card, a coloured number and a tick. The "next" property holds
    // the same fact.
    const auto section = [this, page](const QString &title, const QList<ShabbatRotationEntry> &entries, quint32 color,
                                      const QString &tint) {
        m_rotationList->addWidget(rotaText(title,
                                           u"font-size: @fs(16); font-weight: bold; color: "_s + rotaColor(color), page,
                                           u"ShabbatRotationHeading"_s));
        for (const ShabbatRotationEntry &entry : entries) {
            auto *card = new QFrame(page);
            card->setObjectName(u"ShabbatRotationCard"_s);
            card->setProperty("next", entry.isNextInLine);
            AppTheme::setStyle(card,
                               u"#ShabbatRotationCard { border-radius: 10px; background: "_s
                                   + (entry.isNextInLine ? tint : u"@surface"_s) + u"; }"_s);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
            auto *place = new QLabel(QString::number(entry.sortOrder), card);
            place->setFixedSize(32, 32);
            place->setAlignment(Qt::AlignCenter);
            // A radius of 16 on the fixed size of 32 by 32 turns the label into a circle.
            AppTheme::setStyle(
                place,
                entry.isNextInLine
                    ? u"border-radius: 16px; font-size: @fs(12); color: white; background: "_s + rotaColor(color)
                    : u"border-radius: 16px; font-size: @fs(12); color: #212121; background: #E0E0E0;"_s);
            row->addWidget(place);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(
                rotaText(entry.name, u"font-size: @fs(14); color: @text;"_s, card, u"ShabbatRotationName"_s));
            // A child with 2 turns served and 1 skipped reads "שירת: 2  |  דילוג: 1"; the date of
            // the last ceremony is added when there is one.
            QString line = u"שירת: "_s + QString::number(entry.timesServed) + u"  |  דילוג: "_s
                + QString::number(entry.timesSkipped);
            if (entry.lastCeremonyDate)
                line += u"  |  אחרון: "_s + *entry.lastCeremonyDate;
            texts->addWidget(rotaText(line, u"font-size: @fs(11); color: @secondaryText;"_s, card));
            row->addLayout(texts, 1);
            if (entry.isNextInLine) {
                auto *mark = new QLabel(card);
                mark->setObjectName(u"ShabbatNextMark"_s);
                mark->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(0x4CAF50)).pixmap(20, 20));
                row->addWidget(mark);
            }
            m_rotationList->addWidget(card);
        }
    };
    section(u"בנים"_s, m_boys, kRotaBoyColor, u"#E3F2FD"_s);
    m_rotationList->addSpacing(16);
    section(u"בנות"_s, m_girls, kRotaGirlColor, u"#FCE4EC"_s);
    m_rotationList->addStretch();
    m_rotationViews->setCurrentIndex(1);
}

void ShabbatParentsScreen::renderSettings()
{
    // Marks the changes below as coming from the record. The flag has to be cleared at the end, so
    // no return may be placed between; if it stayed set, the checkboxes would stop saving.
    m_renderingSettings = true;
    // Looks the box up by its object name. A name that matches nothing is passed over without an
    // error, so renaming a control in buildSettingsTab() has to be repeated here.
    const auto check = [this](const QString &name, bool on) {
        if (auto *box = m_settingsTab->findChild<QCheckBox *>(name))
            box->setChecked(on);
    };
    check(u"ShabbatEnabled"_s, m_settings.enabled);
    check(u"ShabbatPush"_s, m_settings.channels.contains(u"push"_s));
    check(u"ShabbatEmail"_s, m_settings.channels.contains(u"email"_s));
    check(u"ShabbatBirthday"_s, m_settings.birthdayPriority);
    check(u"ShabbatCertificate"_s, m_settings.certificateEnabled);
    check(u"ShabbatPhoto"_s, m_settings.photoReminder);
    if (auto *time = m_settingsTab->findChild<QLabel *>(u"ShabbatTimeSubtitle"_s))
        time->setText(rota_rules::timeLabel(m_settings.time));
    // Sets the box and the line under its title from one number. A value the box does not offer,
    // such as 9 where the numbers end at 7, leaves the box without a selection while the subtitle
    // still reads "9 ימים".
    const auto drop = [this](const QString &name, qint64 value) {
        if (auto *box = m_settingsTab->findChild<QComboBox *>(name))
            box->setCurrentIndex(box->findData(int(value)));
        if (auto *line = m_settingsTab->findChild<QLabel *>(name + u"Subtitle"_s))
            line->setText(QString::number(value) + u" ימים"_s);
    };
    drop(u"ShabbatNotifyDays"_s, m_settings.notifyDaysBefore);
    drop(u"ShabbatStaffDays"_s, m_settings.staffRemindDays);
    if (auto *count = m_settingsTab->findChild<QLabel *>(u"ShabbatSkipSubtitle"_s))
        count->setText(QString::number(m_settings.skipDates.size()) + u" תאריכים"_s);
    if (auto *chips = m_settingsTab->findChild<QWidget *>(u"ShabbatSkipChips"_s)) {
        for (QWidget *old : chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            // Deletion has to wait: the click on a chip leads through changeSettings() and
            // render() to this loop, so the chip deleted here may be the one whose signal is still
            // being handled.
            old->deleteLater();
        }
        for (const QString &date : std::as_const(m_settings.skipDates)) {
            auto *chip = new QToolButton(chips);
            chip->setObjectName(u"ShabbatSkipChip"_s);
            chip->setText(date);
            chip->setIcon(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kText)));
            chip->setIconSize(QSize(14, 14));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            chip->setAccessibleName(u"הסרת "_s + date);
            AppTheme::setStyle(chip,
                               u"QToolButton { font-size: @fs(12); border: 1px solid @border; border-radius: 12px;"
                               u" padding: 2px 8px; background: @surface; }"_s);
            // The handler needs its own copy, because removing the date changes the very list this
            // loop's reference points into.
            const QString removed = date;
            connect(chip, &QToolButton::clicked, this, [this, removed] {
                changeSettings([&removed](ShabbatParentsSettings &s) { s.skipDates.removeAll(removed); });
            });
            chips->layout()->addWidget(chip);
        }
        // With no dates the holder is hidden, so it leaves no gap at the end of the tab.
        chips->setVisible(!m_settings.skipDates.isEmpty());
    }
    m_renderingSettings = false;
}

} // namespace nuvela

#include "screens/owner/safety/emergency_report_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/safety/dorvan_insurance_urls.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"
#include "widgets/safety/insurance_form_buttons.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

const QString kEmergencyReportTitle = u"דיווחי חירום ובטיחות"_s;
const QString kDayTime = u"dd/MM/yyyy HH:mm"_s;
// The tab forms' box: the height left beside the rest of the screen, within bounds.
constexpr int kFormBoxSpare = 600;
constexpr int kFormBoxMin = 380;
constexpr int kFormBoxMax = 700;
constexpr int kPastBoxHeight = 200;
constexpr int kEmergencyDaysBack = 730;

const QString kEmergencyChipStyle = u"QPushButton { padding: 6px 14px; border: 1px solid @border; border-radius: 16px;"
                                    u" background: @surface; color: @text; font-size: @fs(13); }"
                                    u" QPushButton:checked { background: @chipSelected; border-color: @chipSelected;"
                                    u" color: @mainDeep; }"
                                    u" QPushButton:disabled { color: @disabledText; }"_s;

QPushButton *emergencyChip(const QString &label, const QString &name, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("chipKey", key);
    button->setIconSize(QSize(14, 14));
    AppTheme::setStyle(button, kEmergencyChipStyle);
    return button;
}

// A checked chip carries a check mark, as a selected filter chip does.
void showChecked(QPushButton *button, bool checked)
{
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
    button->setIcon(checked ? appIcon(u"check"_s, QColor::fromRgba(AppTheme::kMainDeep)) : QIcon());
}

QLabel *emergencyHeading(const QString &text, QWidget *parent, int size = 15)
{
    QLabel *label = wrappedLabel(text, u"color: @heading; font-weight: bold; font-size: @fs(%1);"_s.arg(size), parent);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QPlainTextEdit *textBox(const QString &name, const QString &hint, int lines, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    box->setTabChangesFocus(true);
    const int line = box->fontMetrics().lineSpacing();
    box->setFixedHeight(line * lines + 18);
    return box;
}

// A drop-down that the wheel changes only while it has the focus: scrolling
// the page across the form leaves the subtype, severity and staff member as
// they were, and the page scrolls on.
class ReportDropDown : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

QComboBox *reportDropDown(const QString &name, QWidget *parent)
{
    auto *box = new ReportDropDown(parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// Texts that may open with digits or Latin (a day, a time, a report's body)
// still stand against the right edge of the right-to-left screen.
void alignRight(QLabel *label)
{
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
}

// A combo box of (value, label) rows, signals blocked, only when the rows changed.
void fillCombo(QComboBox *box, const QList<QPair<QVariant, QString>> &rows, const QVariant &current)
{
    const QSignalBlocker quiet(box);
    bool same = box->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = box->itemData(i) == rows.at(i).first && box->itemText(i) == rows.at(i).second;
    if (!same) {
        box->clear();
        for (const auto &[value, label] : rows)
            box->addItem(label, value);
    }
    box->setCurrentIndex(current.isValid() ? box->findData(current) : -1);
}

} // namespace

EmergencyReportScreen::EmergencyReportScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth),
      m_api(AppScope::apiFor(this)),
      m_draft(Clock::instance().now())
{
    if (AppScope *scope = AppScope::current()) {
        if (!m_owner)
            m_owner = scope->owner();
        if (!m_auth)
            m_auth = scope->auth();
    }
    setObjectName(u"EmergencyReportScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(this, u"#EmergencyReportScreen { background: @page; }"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(kEmergencyReportTitle, this);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"EmergencyReportTabs"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setDrawBase(false);
    for (int tab = 0; tab < safety::kReportTabCount; ++tab)
        m_tabs->addTab(safety::tabTitle(tab));
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 10px 16px; color: @secondaryText; font-size: @fs(14);"
                       u" border: none; border-bottom: 3px solid transparent; background: transparent; }"
                       u" QTabBar::tab:selected { color: @main; font-weight: bold; border-bottom-color: @main; }"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"EmergencyReportScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(m_scroll);
    body->setObjectName(u"EmergencyReportBody"_s);
    AppTheme::setStyle(body, u"#EmergencyReportBody { background: @page; }"_s);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, AppTheme::Space::l);
    rows->setSpacing(0);
    rows->addWidget(buildQuickDial(body));
    rows->addWidget(buildStorageBanner(body));
    rows->addWidget(buildRecipientsPanel(body));
    m_formBox = new QScrollArea(body);
    m_formBox->setObjectName(u"EmergencyReportFormBox"_s);
    m_formBox->setWidgetResizable(true);
    m_formBox->setFrameShape(QFrame::NoFrame);
    m_formBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_formBox->setWidget(buildForm(m_formBox));
    m_formBox->setFixedHeight(kFormBoxMin);
    rows->addWidget(m_formBox);
    auto *divider = new QFrame(body);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider; border: none;"_s);
    rows->addWidget(divider);
    rows->addWidget(buildPastList(body));

    m_send = new QPushButton(appIcon(u"send"_s, Qt::white), u"שלח דיווח"_s, body);
    m_send->setObjectName(u"EmergencyReportSend"_s);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setMinimumHeight(48);
    AppTheme::setStyle(m_send,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       u" padding: 12px; font-size: @fs(16); font-weight: bold; }"
                       u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    auto *sendRow = new QHBoxLayout(m_send);
    sendRow->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
    m_sendRing = new ProgressRing(18, 2, m_send);
    m_sendRing->setColor(Qt::white);
    m_sendRing->hide();
    sendRow->addWidget(m_sendRing, 0, Qt::AlignVCenter);
    sendRow->addStretch();
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    auto *sendBox = new QHBoxLayout;
    sendBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, 0);
    sendBox->addWidget(m_send);
    rows->addLayout(sendBox);
    rows->addStretch();
    m_scroll->setWidget(body);
    column->addWidget(ScreenA11y::body(m_scroll, kEmergencyReportTitle), 1);

    m_draft.ensureSubtypeForTab(0);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { onTabChanged(tab); });
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refresh(); });
    page_parts::onRefreshKey(this, [this] { loadData(); });
    rebuildChildren();
    rebuildPastList();
    refresh();
}

EmergencyReportScreen::~EmergencyReportScreen() = default;

void EmergencyReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitFormBox();
    list_parts::runOnceSoon(this, m_started, [this] { loadData(); });
}

void EmergencyReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFormBox();
}

void EmergencyReportScreen::fitFormBox()
{
    const int available = m_scroll->viewport()->height();
    m_formBox->setFixedHeight(std::clamp(available - kFormBoxSpare, kFormBoxMin, kFormBoxMax));
}

int EmergencyReportScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void EmergencyReportScreen::selectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void EmergencyReportScreen::onTabChanged(int tab)
{
    m_draft.ensureSubtypeForTab(tab);
    refresh();
}

std::optional<QString> EmergencyReportScreen::token() const
{
    if (!m_auth)
        return std::nullopt;
    const std::optional<QString> &held = m_auth->token();
    return held && !held->isEmpty() ? held : std::nullopt;
}

QWidget *EmergencyReportScreen::buildQuickDial(QWidget *parent)
{
    auto *strip = new QFrame(parent);
    strip->setObjectName(u"EmergencyQuickDial"_s);
    AppTheme::setStyle(strip,
                       u"#EmergencyQuickDial { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       u" stop:0 #FFEBEE, stop:1 #FCE4EC); border: none; border-bottom: 1px solid #FFCDD2; }"_s);
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    QLabel *intro = wrappedLabel(u"חיוג מהיר למוקדי חירום: הבועה האדומה צפה בכל המסכים; כאן או שם — אותה בחירת מוקד. "
                                 u"השיחה בטלפון, מחוץ לאפליקציה."_s,
                                 u"color: @emergencyTitle; font-size: @fs(13);"_s, strip);
    intro->setAlignment(Qt::AlignCenter);
    column->addWidget(intro);

    m_distress = new QPushButton(appIcon(u"emergency"_s, Qt::white), u"מצוקה — חיוג חירום מיידי"_s, strip);
    m_distress->setObjectName(u"EmergencyDistressButton"_s);
    m_distress->setCursor(Qt::PointingHandCursor);
    m_distress->setMinimumHeight(48);
    AppTheme::setStyle(m_distress,
                       u"QPushButton { background: @emergencyTitle; color: white; border: none; border-radius: 12px;"
                       u" padding: 10px; font-size: @fs(16); font-weight: 900; }"_s);
    // The same sheet as the floating emergency button; it is not waited for.
    connect(m_distress, &QPushButton::clicked, this, [this] { showOwnerDistressDialSheet(this); });
    column->addWidget(m_distress);

    column->addWidget(
        wrappedLabel(u"תיק PDF לחירום — ילדים, צוות ואנשי קשר (מופק מהשרת, כמו בפרטי Nuvela). שמירת דיווח למטה "
                     u"נכנסת ליומן הצוות באתר (טאב «יומן עבודה»), לא ליומן ילד."_s,
                     u"color: @text; font-size: @fs(12);"_s, strip));

    m_dossier = new QPushButton(appIcon(u"document"_s, QColor::fromRgba(AppTheme::kEmergencyTitle)),
                                u"הורדת תיק חירום (PDF)"_s, strip);
    m_dossier->setObjectName(u"EmergencyDossierButton"_s);
    m_dossier->setCursor(Qt::PointingHandCursor);
    m_dossier->setMinimumHeight(44);
    AppTheme::setStyle(m_dossier,
                       u"QPushButton { background: @surface; color: @emergencyTitle; border: 1px solid @emergencyTitle;"
                       u" border-radius: 12px; padding: 8px; font-size: @fs(14); }"
                       u" QPushButton:disabled { color: @disabledText; border-color: @handle; }"_s);
    auto *dossierRow = new QHBoxLayout(m_dossier);
    dossierRow->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
    m_dossierRing = new ProgressRing(16, 2, m_dossier);
    m_dossierRing->setColor(QColor::fromRgba(AppTheme::kEmergencyTitle));
    m_dossierRing->hide();
    dossierRow->addWidget(m_dossierRing, 0, Qt::AlignVCenter);
    dossierRow->addStretch();
    connect(m_dossier, &QPushButton::clicked, this, [this] { openEmergencyDossierPdf(); });
    column->addWidget(m_dossier);
    return strip;
}

QWidget *EmergencyReportScreen::buildStorageBanner(QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(u"EmergencyStorageBanner"_s);
    AppTheme::setStyle(banner, u"#EmergencyStorageBanner { background: #E8EAF6; border: none; }"_s);
    auto *row = new QVBoxLayout(banner);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    QLabel *text = wrappedLabel(
        u"אחרי «שלח דיווח» הרשומה נכנסת ליומן הצוות בפרטי Nuvela באתר (טאב «יומן עבודה»), ומופיעה גם ברשימה למטה במסך "
        u"זה. מעקב שגרתי לילד (ארוחות, חיתולים, הערות פדגוגיות) — במסך «יומן» → טאב «יומן ילד», לא כאן."_s,
        u"color: #283593; font-size: @fs(12); border: none;"_s, banner);
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // A long wrapped text takes the width the banner has, never more.
    text->setMinimumWidth(1);
    row->addWidget(text);
    return banner;
}

QWidget *EmergencyReportScreen::buildRecipientsPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(u"EmergencyRecipientsPanel"_s);
    AppTheme::setStyle(panel, u"#EmergencyRecipientsPanel { background: @surface; border: none; }"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(emergencyHeading(u"נמענים לאחר שמירת הדיווח"_s, panel));
    column->addWidget(wrappedLabel(u"הורים ועובדים — מאנשי הקשר במערכת. נותני שירות — לפי מייל/טלפון בהגדרות המעון "
                                   u"(מפקחת, רו״ח, מדריכה). «כולם באפליקציה» — כל מי שמחובר לאפליקציה במעון."_s,
                                   u"color: @secondaryText; font-size: @fs(12);"_s, panel));
    const auto chipRow = [&](const QList<safety::KeyLabel> &choices, const QString &name, QList<QPushButton *> &made,
                             void (safety::EmergencyReportDraft::*toggle)(const QString &, bool)) {
        auto *box = new QWidget(panel);
        auto *flow = new FlowLayout(box, AppTheme::Space::s);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const safety::KeyLabel &choice : choices) {
            QPushButton *button = emergencyChip(choice.label, name, choice.key, box);
            flow->addWidget(button);
            made.append(button);
            const QString key = choice.key;
            connect(button, &QPushButton::toggled, this, [this, key, toggle](bool on) {
                (m_draft.*toggle)(key, on);
                refresh();
            });
        }
        column->addWidget(box);
    };
    chipRow(safety::notifyTargets(), u"EmergencyTargetChip"_s, m_targetChips, &safety::EmergencyReportDraft::setTarget);
    column->addWidget(emergencyHeading(u"ערוצים"_s, panel, 14));
    chipRow(safety::notifyChannels(), u"EmergencyChannelChip"_s, m_channelChips,
            &safety::EmergencyReportDraft::setChannel);
    return panel;
}

QWidget *EmergencyReportScreen::buildForm(QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(u"EmergencyReportForm"_s);
    AppTheme::setStyle(form, u"#EmergencyReportForm { background: @page; }"_s);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    // When it happened.
    auto *when = new TapFrame([this] { pickDateTime(); }, form);
    when->setObjectName(u"EmergencyDateTile"_s);
    when->setAccessibleName(u"תאריך ושעה"_s);
    AppTheme::setStyle(when,
                       u"#EmergencyDateTile { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    auto *whenTexts = new QVBoxLayout;
    whenTexts->setSpacing(2);
    whenTexts->addWidget(wrappedLabel(u"תאריך ושעה"_s, u"color: @heading; font-size: @fs(14); border: none;"_s, when));
    m_dateValue = wrappedLabel(QString(), u"color: @secondaryText; font-size: @fs(13); border: none;"_s, when);
    m_dateValue->setObjectName(u"EmergencyDateValue"_s);
    alignRight(m_dateValue);
    whenTexts->addWidget(m_dateValue);
    whenRow->addLayout(whenTexts, 1);
    auto *calendar = new QLabel(when);
    calendar->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    AppTheme::setStyle(calendar, u"border: none;"_s);
    whenRow->addWidget(calendar);
    column->addWidget(when);

    // The kind within the tab.
    m_subtype = reportDropDown(u"EmergencySubtype"_s, form);
    m_subtype->setAccessibleName(u"סוג אירוע"_s);
    connect(m_subtype, &QComboBox::activated, this, [this](int index) {
        m_draft.setSubtypeForTab(currentTab(), m_subtype->itemData(index).toString());
        refresh();
    });
    column->addWidget(labelledField(u"סוג אירוע"_s, m_subtype, form));

    m_description = textBox(u"EmergencyDescription"_s, u"מה קרה? היכן? מי מעורב? מה נעשה עד כה?"_s, 4, form);
    m_description->setAccessibleName(u"תיאור המקרה *"_s);
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.description = m_description->toPlainText(); });
    column->addWidget(labelledField(u"תיאור המקרה *"_s, m_description, form));

    m_titleExtraToggle = new QPushButton(form);
    m_titleExtraToggle->setObjectName(u"EmergencyTitleExtraToggle"_s);
    m_titleExtraToggle->setFlat(true);
    m_titleExtraToggle->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_titleExtraToggle,
                       u"QPushButton { color: @mainDeep; border: none; background: transparent;"
                       u" padding: 4px 0; font-size: @fs(13); }"_s);
    connect(m_titleExtraToggle, &QPushButton::clicked, this, [this] {
        m_draft.showTitleExtra = !m_draft.showTitleExtra;
        refresh();
    });
    column->addWidget(m_titleExtraToggle, 0, Qt::AlignLeading);
    m_titleExtra = textBox(u"EmergencyTitleExtra"_s, u"למשל: נפילה ממגלשה, פינוי לד״ק כבד…"_s, 2, form);
    m_titleExtra->setAccessibleName(u"השלמה לסוג האירוע (יוצג בכותרת הדיווח)"_s);
    connect(m_titleExtra, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.titleExtra = m_titleExtra->toPlainText(); });
    m_titleExtraBox = labelledField(u"השלמה לסוג האירוע (יוצג בכותרת הדיווח)"_s, m_titleExtra, form);
    column->addWidget(m_titleExtraBox);

    column->addWidget(buildInsuranceBlock(form));

    // The children involved.
    column->addWidget(emergencyHeading(u"ילדים מעורבים"_s, form, 14));
    m_childrenLoading = ScreenA11y::loading(new ProgressRing(24, 2, form));
    static_cast<ProgressRing *>(m_childrenLoading)->setColor(QColor::fromRgba(AppTheme::kMain));
    column->addWidget(m_childrenLoading, 0, Qt::AlignHCenter);
    m_noChildren = wrappedLabel(u"אין ילדים בטעינה"_s, u"color: @secondaryText; font-size: @fs(13);"_s, form);
    m_noChildren->setObjectName(u"EmergencyNoChildren"_s);
    column->addWidget(m_noChildren);
    m_childChipsBox = new QWidget(form);
    m_childChipsBox->setObjectName(u"EmergencyChildChips"_s);
    auto *flow = new FlowLayout(m_childChipsBox, AppTheme::Space::s);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_childChipsBox);

    m_staff = new QLineEdit(form);
    m_staff->setObjectName(u"EmergencyStaffInvolved"_s);
    m_staff->setAccessibleName(u"צוות מעורב (טקסט חופשי)"_s);
    connect(m_staff, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.staffInvolved = text; });
    column->addWidget(labelledField(u"צוות מעורב (טקסט חופשי)"_s, m_staff, form));

    m_actions = textBox(u"EmergencyActionsTaken"_s, QString(), 2, form);
    m_actions->setAccessibleName(u"פעולות שבוצעו"_s);
    connect(m_actions, &QPlainTextEdit::textChanged, this, [this] { m_draft.actionsTaken = m_actions->toPlainText(); });
    column->addWidget(labelledField(u"פעולות שבוצעו"_s, m_actions, form));

    m_severity = reportDropDown(u"EmergencySeverity"_s, form);
    m_severity->setAccessibleName(u"חומרה"_s);
    for (const safety::KeyLabel &severity : safety::severities())
        m_severity->addItem(severity.label, severity.key);
    connect(m_severity, &QComboBox::activated, this, [this](int index) {
        m_draft.severity = m_severity->itemData(index).toString();
        refresh();
    });
    column->addWidget(labelledField(u"חומרה"_s, m_severity, form));

    m_employee = reportDropDown(u"EmergencyReportingEmployee"_s, form);
    m_employee->setAccessibleName(u"עובד משויך לרישום (נדרש)"_s);
    connect(m_employee, &QComboBox::activated, this, [this](int index) {
        m_draft.reportingEmployeeId = m_employee->itemData(index).toLongLong();
        refresh();
    });
    column->addWidget(labelledField(u"עובד משויך לרישום (נדרש)"_s, m_employee, form));
    m_noEmployees =
        wrappedLabel(u"אין עובדים בטעינה — לא ניתן לשלוח דיווח"_s, u"color: @errorText; font-size: @fs(12);"_s, form);
    m_noEmployees->setObjectName(u"EmergencyNoEmployees"_s);
    column->addWidget(m_noEmployees);
    column->addStretch();
    return form;
}

QWidget *EmergencyReportScreen::buildInsuranceBlock(QWidget *parent)
{
    m_insurance = new QWidget(parent);
    m_insurance->setObjectName(u"EmergencyInsuranceBlock"_s);
    auto *column = new QVBoxLayout(m_insurance);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);

    m_insuranceForms = new QWidget(m_insurance);
    m_insuranceForms->setObjectName(u"EmergencyInsuranceForms"_s);
    auto *forms = new QVBoxLayout(m_insuranceForms);
    forms->setContentsMargins(0, 0, 0, 0);
    forms->setSpacing(AppTheme::Space::s);
    forms->addWidget(emergencyHeading(u"טפסי ביטוח (Dorvan) — מילוי מקוון"_s, m_insuranceForms, 14));
    forms->addWidget(wrappedLabel(u"נפתח בתוך האפליקציה (WebView). לא מחליף את שמירת הדיווח למטה."_s,
                                  u"color: @secondaryText; font-size: @fs(12);"_s, m_insuranceForms));
    forms->addWidget(
        insuranceFormButtonColumn(m_insuranceForms,
                                  {u"דיווח תאונה או צד ג׳ — נפתח בתצוגת אתר בתוך האפליקציה, אתר חיצוני של Dorvan"_s,
                                   u"דיווח פציעה או תאונה — נפתח בתצוגת אתר בתוך האפליקציה, אתר חיצוני של Dorvan"_s,
                                   u"הנחיות לתביעה לגננות — קובץ PDF, נפתח בתצוגת אתר בתוך האפליקציה (אתר Dorvan)"_s}));
    column->addWidget(m_insuranceForms);

    auto *notice = new QFrame(m_insurance);
    notice->setObjectName(u"EmergencyInsuranceNotice"_s);
    AppTheme::setStyle(notice,
                       u"#EmergencyInsuranceNotice { background: @noticeTint; border: 1px solid @amber;"
                       u" border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *icon = new QLabel(notice);
    icon->setPixmap(appIcon(u"info_circle"_s, QColor::fromRgba(AppTheme::kWarningIcon)).pixmap(20, 20));
    AppTheme::setStyle(icon, u"border: none;"_s);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(wrappedLabel(u"טפסי ביטוח «Dorvan» (כפתורי מילוי מקוון) מוצגים כאן רק כשההגדרה מופעלת במעון (preset "
                                u"Dorvan בסוכן הביטוח). עדיין ניתן למלא דיווח מלא למטה."_s,
                                u"color: @warningInk; font-size: @fs(12); border: none;"_s, notice),
                   1);
    m_insuranceNotice = notice;
    column->addWidget(notice);
    return m_insurance;
}

QWidget *EmergencyReportScreen::buildPastList(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"EmergencyPastReports"_s);
    box->setFixedHeight(kPastBoxHeight);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 0);
    column->setSpacing(AppTheme::Space::xs);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"history"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(20, 20));
    header->addWidget(icon);
    header->addWidget(emergencyHeading(u"דוחות קודמים"_s, box, 15), 1);
    m_refresh = new QToolButton(box);
    m_refresh->setObjectName(u"EmergencyPastRefresh"_s);
    m_refresh->setIcon(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMainDeep)));
    m_refresh->setToolTip(u"רענון"_s);
    m_refresh->setAccessibleName(u"רענון"_s);
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, [this] { loadData(); });
    header->addWidget(m_refresh);
    column->addLayout(header);
    QScrollArea *list = list_parts::rowsScroll(box, u"EmergencyPastList"_s, QMargins(0, 0, 0, AppTheme::Space::s),
                                               AppTheme::Space::s, &m_pastList);
    m_pastPage = list->widget();
    column->addWidget(list, 1);
    return box;
}

void EmergencyReportScreen::rebuildChildren()
{
    QLayout *flow = m_childChipsBox->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Child &child : m_draft.children) {
        QPushButton *button =
            emergencyChip(child.fullName(), u"EmergencyChildChip"_s, QString::number(child.id), m_childChipsBox);
        button->setProperty("childId", child.id);
        const qint64 id = child.id;
        connect(button, &QPushButton::toggled, this, [this, id](bool on) {
            m_draft.setChildSelected(id, on);
            refresh();
        });
        flow->addWidget(button);
    }
}

void EmergencyReportScreen::rebuildPastList()
{
    page_parts::clearLayout(m_pastList);
    if (m_draft.pastReports.isEmpty()) {
        QLabel *empty = wrappedLabel(u"אין דוחות להצגה"_s, u"color: @secondaryText; font-size: @fs(14);"_s, m_pastPage);
        empty->setObjectName(u"EmergencyPastEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, AppTheme::Space::xl, 0, 0);
        m_pastList->addWidget(empty);
    }
    for (const QJsonObject &report : m_draft.pastReports) {
        auto *card = new QFrame(m_pastPage);
        card->setObjectName(u"EmergencyPastCard"_s);
        AppTheme::setStyle(card,
                           u"#EmergencyPastCard { background: @surface; border: 1px solid @border;"
                           u" border-radius: 10px; }"_s);
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
        rows->setSpacing(2);
        auto *top = new QHBoxLayout;
        QLabel *when = wrappedLabel(safety::pastReportHeading(report),
                                    u"color: @heading; font-weight: 600; font-size: @fs(14); border: none;"_s, card);
        when->setObjectName(u"EmergencyPastHeading"_s);
        alignRight(when);
        top->addWidget(when, 1);
        auto *type =
            new QLabel(safety::entryTypeLabel(safeString(report.value(u"entry_type"_s)).value_or(QString())), card);
        type->setObjectName(u"EmergencyPastType"_s);
        AppTheme::setStyle(type,
                           u"background: #E3F2FD; color: #1565C0; border: none; border-radius: 8px;"
                           u" padding: 2px 8px; font-size: @fs(11);"_s);
        top->addWidget(type, 0, Qt::AlignTop);
        rows->addLayout(top);
        QLabel *severity = wrappedLabel(safety::pastReportSeverityLine(report),
                                        u"color: @secondaryText; font-size: @fs(13); border: none;"_s, card);
        severity->setObjectName(u"EmergencyPastSeverity"_s);
        alignRight(severity);
        rows->addWidget(severity);
        QLabel *body =
            wrappedLabel(safety::pastReportBody(report), u"color: @text; font-size: @fs(14); border: none;"_s, card);
        body->setObjectName(u"EmergencyPastBody"_s);
        body->setTextFormat(Qt::PlainText);
        alignRight(body);
        rows->addWidget(body);
        m_pastList->addWidget(card);
    }
    m_pastList->addStretch();
}

void EmergencyReportScreen::refresh()
{
    const int tab = currentTab();
    m_dateValue->setText(m_draft.occurredAt.toString(kDayTime));

    QList<QPair<QVariant, QString>> subtypes;
    for (const safety::ReportSubtype &option : safety::subtypeOptions(tab))
        subtypes.append({option.label, option.label});
    fillCombo(m_subtype, subtypes, m_draft.subtypeForTab(tab));

    m_titleExtraToggle->setText(m_draft.showTitleExtra ? u"הסתר השלמה לסוג האירוע"_s
                                                       : u"הוספת תוכן עצמאי לכותרת הדיווח"_s);
    m_titleExtraBox->setVisible(m_draft.showTitleExtra);

    const bool insuranceTab = safety::tabOffersInsuranceForms(tab);
    const bool formsOn = dorvanInsuranceFormsShown(m_owner ? m_owner->settings() : std::optional<DaycareSettings>());
    m_insurance->setVisible(insuranceTab);
    m_insuranceForms->setVisible(formsOn);
    m_insuranceNotice->setVisible(!formsOn);

    m_childrenLoading->setVisible(m_draft.loading);
    m_noChildren->setVisible(!m_draft.loading && m_draft.children.isEmpty());
    m_childChipsBox->setVisible(!m_draft.loading && !m_draft.children.isEmpty());
    for (QPushButton *button : childChips())
        showChecked(button, m_draft.selectedChildIds.contains(button->property("childId").toLongLong()));

    {
        const QSignalBlocker quiet(m_severity);
        m_severity->setCurrentIndex(m_severity->findData(m_draft.severity));
    }
    QList<QPair<QVariant, QString>> staff;
    for (const safety::EmployeeOption &option : m_draft.employeeOptions())
        staff.append({option.id, option.label});
    const std::optional<qint64> shown = m_draft.shownEmployeeId();
    fillCombo(m_employee, staff, shown ? QVariant(*shown) : QVariant());
    m_employee->setEnabled(!staff.isEmpty());
    m_noEmployees->setVisible(!m_draft.loading && staff.isEmpty());

    for (QPushButton *button : m_targetChips)
        showChecked(button, m_draft.notifyTargets.contains(button->property("chipKey").toString()));
    for (QPushButton *button : m_channelChips)
        showChecked(button, m_draft.notifyChannels.contains(button->property("chipKey").toString()));

    m_send->setEnabled(!m_draft.loading && !m_draft.submitting);
    m_send->setText(m_draft.submitting ? u"שולח…"_s : u"שלח דיווח"_s);
    m_send->setIcon(m_draft.submitting ? QIcon() : appIcon(u"send"_s, Qt::white));
    m_sendRing->setVisible(m_draft.submitting);
    m_dossier->setEnabled(!m_draft.dossierBusy);
    m_dossier->setText(m_draft.dossierBusy ? u"מייצר PDF…"_s : u"הורדת תיק חירום (PDF)"_s);
    m_dossierRing->setVisible(m_draft.dossierBusy);
    m_refresh->setEnabled(!m_draft.loading);
}

QList<QPushButton *> EmergencyReportScreen::childChips() const
{
    return m_childChipsBox->findChildren<QPushButton *>(u"EmergencyChildChip"_s, Qt::FindDirectChildrenOnly);
}

QPushButton *EmergencyReportScreen::targetChip(const QString &key) const
{
    for (QPushButton *button : m_targetChips)
        if (button->property("chipKey").toString() == key)
            return button;
    return nullptr;
}

QPushButton *EmergencyReportScreen::channelChip(const QString &key) const
{
    for (QPushButton *button : m_channelChips)
        if (button->property("chipKey").toString() == key)
            return button;
    return nullptr;
}

QList<QPushButton *> EmergencyReportScreen::insuranceButtons() const
{
    return insuranceFormButtonsOf(m_insuranceForms->findChild<QWidget *>(u"InsuranceFormButtons"_s));
}

QList<QWidget *> EmergencyReportScreen::pastReportCards() const
{
    QList<QWidget *> out;
    for (QWidget *card : m_pastPage->findChildren<QWidget *>(u"EmergencyPastCard"_s))
        if (m_pastList->indexOf(card) >= 0)
            out.append(card);
    return out;
}

QCoro::Task<> EmergencyReportScreen::loadData()
{
    const QPointer<EmergencyReportScreen> self(this);
    const std::optional<QString> session = token();
    if (!session) {
        // Nothing loads: the screen stays in its loading state.
        Q_EMIT loadEnded();
        co_return;
    }
    m_draft.loading = true;
    refresh();
    const std::shared_ptr<ApiService> api = m_api;
    const QPointer<OwnerProvider> owner = m_owner;
    try {
        if (owner && !owner->settings())
            co_await owner->loadSettings(true);
        const QJsonObject childrenReply = co_await api->ownerGetChildren(*session);
        const QJsonObject staffReply = co_await api->ownerGetEmployees(*session, u"all"_s);
        QList<QJsonObject> reports = co_await api->getIncidentReports(*session);
        if (!self)
            co_return;
        QList<Child> children;
        for (const QJsonObject &child : safeObjectList(childrenReply.value(u"children"_s)))
            children.append(Child::fromJson(child));
        m_draft.adoptLoad(std::move(children), safeObjectList(staffReply.value(u"employees"_s)), std::move(reports));
        m_draft.loading = false;
        rebuildChildren();
        rebuildPastList();
        refresh();
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        m_draft.loading = false;
        refresh();
        UiBridge::snack(u"שגיאה בטעינה: "_s + text, SnackKind::destructive);
    }
    Q_EMIT loadEnded();
}

QCoro::Task<> EmergencyReportScreen::submit()
{
    const QPointer<EmergencyReportScreen> self(this);
    const std::optional<QString> session = token();
    if (!session || m_draft.submitting) {
        Q_EMIT submitEnded();
        co_return;
    }
    if (const std::optional<QString> refusal = m_draft.sendRefusal()) {
        UiBridge::snack(*refusal, SnackKind::paleFailure);
        Q_EMIT submitEnded();
        co_return;
    }
    const safety::IncidentEntry entry = m_draft.entry(currentTab());
    m_draft.submitting = true;
    refresh();
    const std::shared_ptr<ApiService> api = m_api;
    bool stored = false;
    QString failure;
    try {
        // A reply without a readable id is a stored report all the same.
        co_await api->submitOwnerIncidentWorkLog(*session, entry.employeeId, entry.date, entry.time, entry.category,
                                                 entry.title, entry.content, entry.severity, entry.childId,
                                                 entry.notify);
        stored = true;
    } catch (...) {
        failure = friendlyErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (stored) {
        m_draft.clearAfterSend(Clock::instance().now());
        for (QPlainTextEdit *field : {m_description, m_titleExtra, m_actions})
            field->clear();
        m_staff->clear();
        refresh();
        co_await loadData();
        if (!self)
            co_return;
        UiBridge::snack(u"הדיווח נשמר בהצלחה"_s, SnackKind::paleSuccess);
    } else {
        UiBridge::snack(u"שגיאה: "_s + failure, SnackKind::destructive);
    }
    m_draft.submitting = false;
    refresh();
    Q_EMIT submitEnded();
}

QCoro::Task<> EmergencyReportScreen::openEmergencyDossierPdf()
{
    const QPointer<EmergencyReportScreen> self(this);
    const std::optional<QString> session = token();
    if (!session || m_draft.dossierBusy) {
        Q_EMIT dossierEnded();
        co_return;
    }
    m_draft.dossierBusy = true;
    refresh();
    const std::shared_ptr<ApiService> api = m_api;
    std::optional<QUrl> address;
    QString failure;
    try {
        address = safety::dossierAddress(co_await api->ownerGetEmergencyDossierPdf(*session));
    } catch (...) {
        failure = friendlyErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        UiBridge::snack(u"שגיאה ביצירת PDF: "_s + failure, SnackKind::destructive);
    } else if (!address) {
        UiBridge::snack(u"לא התקבל קישור PDF מהשרת"_s);
    } else if (UrlLauncher::instance().canOpen(*address)) {
        // The system's browser or PDF viewer; an address it cannot open shows nothing.
        UrlLauncher::instance().open(*address);
    }
    m_draft.dossierBusy = false;
    refresh();
    Q_EMIT dossierEnded();
}

QCoro::Task<> EmergencyReportScreen::pickDateTime()
{
    const QPointer<EmergencyReportScreen> self(this);
    const QDateTime now = Clock::instance().now();
    const QDateTime current = m_draft.occurredAt;
    const std::optional<QDate> day =
        co_await pickDate(this, current.date(), now.addDays(-kEmergencyDaysBack).date(), now.addDays(1).date());
    if (!self || !day) {
        if (self)
            Q_EMIT pickEnded();
        co_return;
    }
    const std::optional<QTime> time =
        co_await TimePickerDialog::pick(this, QTime(current.time().hour(), current.time().minute()));
    if (!self)
        co_return;
    if (time) {
        m_draft.occurredAt = QDateTime(*day, QTime(time->hour(), time->minute()));
        refresh();
    }
    Q_EMIT pickEnded();
}

} // namespace nuvela

#include "moc_emergency_report_screen.cpp"

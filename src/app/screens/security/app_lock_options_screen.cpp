/*
 * Builds a right-to-left page of cards for the app lock's settings and keeps its controls in step
 * with the lock holder. The controls are not the source of truth: a click hands the new value to
 * the holder, and refresh() then sets the controls from the settings the holder reports. The same
 * refresh() runs on the holder's changed signal, so a change made elsewhere shows here too.
 * Without a holder the page still opens, shows the default settings and stores nothing. The
 * widgets must all exist before the first refresh(), since it writes to them unchecked.
 */
#include "screens/security/app_lock_options_screen.h"

#include "providers/app_lock_provider.h"
#include "screens/security/security_ui.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QVBoxLayout *cardColumn(QFrame *card)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return column;
}

// Only the check box is returned; the subtitle under it is fixed text that nobody needs to reach
// again.
QCheckBox *switchRow(QVBoxLayout *column, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setProperty("textStyle", u"titleMedium"_s);
    column->addWidget(box);
    column->addWidget(security_ui::label(subtitle, "bodySmall", parent));
    return box;
}

} // namespace

AppLockOptionsScreen::AppLockOptionsScreen(AppLockProvider *lock, QWidget *parent)
    : QWidget(parent),
      m_lock(security_ui::lockOr(lock))
{
    setObjectName(u"AppLockOptionsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new NuvelaAppBar(u"הגדרות נעילה"_s, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page->addWidget(scroll, 1);
    auto *content = new QWidget;
    // The scroll area takes ownership here, which is why the content widget is made without a
    // parent.
    scroll->setWidget(content);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);

    // When to ask again.
    QFrame *timeCard = security_ui::card(content);
    QVBoxLayout *timeColumn = cardColumn(timeCard);
    auto *head = new QHBoxLayout;
    head->addWidget(security_ui::icon(u"timer_1"_s, 22, AppTheme::kMain, timeCard));
    QLabel *headTitle = security_ui::label(u"מתי לדרוש את הקוד שוב?"_s, "titleLarge", timeCard);
    headTitle->setWordWrap(false);
    head->addWidget(headTitle, 1);
    timeColumn->addLayout(head);
    timeColumn->addWidget(security_ui::label(
        u"אחרי שסגרת את האפליקציה, כמה דקות יעברו עד שתידרש להזין שוב את הקוד / זיהוי / סיסמת המכשיר."_s, "bodyMedium",
        timeCard));
    auto *chipRows = new QVBoxLayout;
    chipRows->setSpacing(8);
    QHBoxLayout *row = nullptr;
    for (const AutoLockTimeout &choice : AutoLockTimeout::values()) {
        // Chips stand in rows of three. The count works because a row holds nothing but chips:
        // with seven choices, a new row starts at the first, fourth and seventh, giving rows of 3,
        // 3 and 1.
        if (!row || row->count() == 3) {
            row = new QHBoxLayout;
            row->setSpacing(8);
            chipRows->addLayout(row);
        }
        QPushButton *chip = security_ui::chip(choice.label, timeCard);
        row->addWidget(chip);
        // Appended in the order of AutoLockTimeout::values(); refresh() pairs the two lists by
        // index and relies on this.
        m_chips.append(chip);
        // A copy of the number, so the handler holds no reference to the loop's element.
        const int minutes = choice.minutes;
        connect(chip, &QPushButton::clicked, this, [this, minutes] {
            if (m_lock)
                m_lock->setAutoLockMinutes(minutes);
            // A click toggles a checkable button by itself, so a tap on the chosen chip could
            // leave it unchecked while the setting stays the same. Setting the chips from the
            // settings again undoes that.
            refresh();
        });
    }
    timeColumn->addLayout(chipRows);
    m_noticeBox = new QFrame(timeCard);
    m_noticeBox->setObjectName(u"OutsideMinutesNotice"_s);
    m_noticeBox->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_noticeBox, u"#OutsideMinutesNotice { background: @noticeTint; border-radius: 10px; }"_s);
    auto *noticeRow = new QHBoxLayout(m_noticeBox);
    noticeRow->setContentsMargins(10, 8, 10, 8);
    noticeRow->addWidget(security_ui::icon(u"info"_s, 20, AppTheme::kWarningIcon, m_noticeBox), 0, Qt::AlignTop);
    m_notice = security_ui::label(QString(), "bodySmall", m_noticeBox);
    noticeRow->addWidget(m_notice, 1);
    timeColumn->addWidget(m_noticeBox);
    list->addWidget(timeCard);

    QFrame *shotCard = security_ui::card(content);
    m_screenshots = switchRow(cardColumn(shotCard), u"חסום סקרינשוטים במצב נעול"_s,
                              u"iOS — לא נתמך ברמת המערכת. ההגדרה תיכנס לתוקף ב-Android בלבד."_s, shotCard);
    // Shown only: there is nothing to change here.
    m_screenshots->setEnabled(false);
    list->addWidget(shotCard);

    QFrame *sensitiveCard = security_ui::card(content);
    m_sensitive =
        switchRow(cardColumn(sensitiveCard), u"דרוש אימות חוזר על פעולות רגישות"_s,
                  u"מחיקת ילד/עובד, אישור תשלום, ייצוא דוחות, broadcast, שינוי הגדרות מעון רגישות."_s, sensitiveCard);
    // Listens to clicked and not toggled: setChecked() in refresh() emits toggled but not clicked,
    // so showing a setting never writes it back.
    connect(m_sensitive, &QCheckBox::clicked, this, [this](bool on) {
        if (m_lock)
            m_lock->setRequireForSensitive(on);
    });
    list->addWidget(sensitiveCard);

    m_done = new CustomButton(u"סיים"_s, content);
    m_done->setIcon(appIcon(u"check"_s, Qt::white));
    list->addWidget(m_done);
    list->addStretch();
    connect(m_done, &QPushButton::clicked, this, [this] {
        // Nothing is saved here, since each change was handed over when it was made. The set-up
        // screen waits for this page to close but does not read its result.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
    });

    if (m_lock)
        connect(m_lock, &AppLockProvider::changed, this, &AppLockOptionsScreen::refresh);
    refresh();
}

// Sets the chips, the notice and both switches from one copy of the settings, so they agree with
// each other.
void AppLockOptionsScreen::refresh()
{
    const AppLockSettings settings = m_lock ? m_lock->settings() : AppLockSettings::defaults();
    bool matched = false;
    const auto &choices = AutoLockTimeout::values();
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool on = choices.at(i).minutes == settings.autoLockMinutes();
        m_chips.at(i)->setChecked(on);
        matched = matched || on;
    }
    // Written even when the notice stays hidden. If the choices were 1, 5 and 15 and the stored
    // value 10, no chip would be checked, matched would stay false and the notice would name 10.
    m_notice->setText(u"ההגדרה הקודמת שלך ("_s + QString::number(settings.autoLockMinutes())
                      + u" דקות) לא נמצאת בין האופציות החדשות. בחר אופציה מעודכנת."_s);
    // Equal values mean the box is in the wrong state: shown though a chip matches, or hidden
    // though none does. isVisibleTo() answers for the box itself even before the page is on
    // screen, where isVisible() would be false.
    if (m_noticeBox->isVisibleTo(m_noticeBox->parentWidget()) == matched) {
        m_noticeBox->setVisible(!matched);
        // The card takes its new height at once, not a frame later: lay out
        // the card, then the list it stands in.
        for (QWidget *holder = m_noticeBox->parentWidget(); holder && holder != this; holder = holder->parentWidget()) {
            // The viewport of the scroll area has no layout and is passed over; the walk ends
            // below this screen.
            if (QLayout *box = holder->layout())
                box->activate();
        }
    }
    m_screenshots->setChecked(settings.blockScreenshots());
    m_sensitive->setChecked(settings.requireForSensitiveActions());
}

} // namespace nuvela

#include "moc_app_lock_options_screen.cpp"

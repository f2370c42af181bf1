/*
 * Decides whether a tablet shows the owner's home or a kiosk, and lets that choice be changed
 * after a PIN prompt. The router reads the stored mode once, combines it with the tablet type and
 * class from the auth provider, and wraps the chosen page in a switcher; later changes of the
 * provider run the choice again. Repeated taps on the switcher's corner, or a direct call from a
 * page, start promptAndSwitch(), which asks for the PIN, offers the allowed modes and stores the
 * pick. Storing leaves the running page as it is, because the router does not read the mode again.
 */
#include "screens/tablet/tablet_router.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/role_homes.h"
#include "screens/tablet/tablet_kiosk_home.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The transparent square of the corner gesture.
class CornerTapArea : public QWidget {
public:
    // The switcher is also the parent widget, which destroys this one with itself, so the plain
    // pointer holds for as long as taps can arrive.
    explicit CornerTapArea(TabletModeSwitcher *switcher) : QWidget(switcher), m_switcher(switcher)
    {
        setObjectName(u"TabletCornerTap"_s);
        setAttribute(Qt::WA_NoSystemBackground);
        setFixedSize(TabletModeSwitcher::kCornerSide, TabletModeSwitcher::kCornerSide);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Taps count at the press, not the release. Qt reports the second press of a quick pair as
        // a double click, whose default handler calls this one, so fast taps are counted too.
        event->accept();
        m_switcher->onCornerTap();
    }

private:
    TabletModeSwitcher *m_switcher;
};

QPushButton *dialogButton(const QString &text, const QString &name, bool main, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (main) {
        AppTheme::setStyle(button,
                           u"QPushButton { background: @main; color: white; border: none;"
                           " border-radius: 18px; padding: 8px 20px; }"_s);
    } else {
        button->setProperty("buttonStyle", u"text"_s);
    }
    return button;
}

// "החלפת מצב טאבלט": closes with true for "המשך", false for "ביטול" and
// without a value for a tap outside. The typed PIN stays in the field.
class PinDialog : public DismissibleModalCard {
public:
    // The dialog only reports how it was closed; promptAndSwitch() follows the field's text and
    // tests the PIN. Enter in the field counts as "המשך".
    PinDialog() : DismissibleModalCard(u"החלפת מצב טאבלט"_s, QString())
    {
        setObjectName(u"TabletPinDialog"_s);
        setDirection(this, Direction::rightToLeft);
        auto *prompt = new QLabel(u"הזן PIN של מנהל המעון:"_s, box());
        prompt->setWordWrap(true);
        body()->addWidget(prompt);
        field = new QLineEdit(box());
        field->setObjectName(u"TabletPinField"_s);
        field->setPlaceholderText(u"PIN"_s);
        field->setAccessibleName(u"PIN"_s);
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        // The hidden digits show as "•".
        AppTheme::setStyle(field,
                           u"QLineEdit { lineedit-password-character: 8226; padding: 8px;"
                           " border: 1px solid @border; border-radius: 8px; }"_s);
        body()->addWidget(field);
        auto *cancel = dialogButton(u"ביטול"_s, u"TabletPinCancel"_s, false, box());
        auto *proceed = dialogButton(u"המשך"_s, u"TabletPinContinue"_s, true, box());
        actions()->addWidget(cancel);
        actions()->addWidget(proceed);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        connect(proceed, &QPushButton::clicked, this, [this] { finish(true); });
        connect(field, &QLineEdit::returnPressed, this, [this] { finish(true); });
        // Focus is requested from the event loop, after the constructor and the push that follows
        // it have run. The timer is bound to the field, so nothing happens if that is already
        // gone.
        QTimer::singleShot(0, field, [f = field] { f->setFocus(Qt::OtherFocusReason); });
    }

    QPointer<QLineEdit> field;
};

struct ModeEntry {
    QString value;
    QString label;
    QString name;
};

// The dialog shows its buttons in this order. The reset entry draws a divider above itself, so it
// belongs at the end.
const QList<ModeEntry> &modeEntries()
{
    static const QList<ModeEntry> entries{
        {tablet_mode::kManager, u"🏠 מנהל — אפליקציה מלאה"_s, u"TabletModeManager"_s},
        {tablet_mode::kAllClasses, u"👥 קיוסק כל הכיתות"_s, u"TabletModeAllClasses"_s},
        {tablet_mode::kClass, u"📂 קיוסק לכיתה ספציפית"_s, u"TabletModeClass"_s},
        {tablet_mode::kReset, u"🔄 חזור לברירת מחדל של המכשיר"_s, u"TabletModeReset"_s},
    };
    return entries;
}

// "בחר מצב טאבלט": offers the modes `auth`'s tablet allows; closes with
// the chosen entry's value, or without a value for "ביטול" and a tap
// outside.
class ModeDialog : public DismissibleModalCard {
public:
    explicit ModeDialog(const AuthProvider *auth) : DismissibleModalCard(u"בחר מצב טאבלט"_s, QString())
    {
        setObjectName(u"TabletModeDialog"_s);
        setDirection(this, Direction::rightToLeft);
        // Without a provider both values are empty, and tablet_mode::allows() then decides on the
        // entry alone.
        const std::optional<QString> type = auth ? auth->tabletType() : std::nullopt;
        const std::optional<qint64> classId = auth ? auth->tabletClassId() : std::nullopt;
        for (const ModeEntry &entry : modeEntries()) {
            if (!tablet_mode::allows(entry.value, type, classId))
                continue;
            if (entry.value == tablet_mode::kReset) {
                auto *rule = new QFrame(box());
                rule->setFrameShape(QFrame::HLine);
                AppTheme::setStyle(rule, u"color: @divider;"_s);
                body()->addWidget(rule);
            }
            auto *button = new QPushButton(entry.label, box());
            button->setObjectName(entry.name);
            button->setCursor(Qt::PointingHandCursor);
            AppTheme::setStyle(button,
                               u"QPushButton { text-align: @leading; padding: 10px 12px; border: none;"
                               " background: transparent; color: @text; font-size: @fs(15); }"
                               " QPushButton:hover { background: @mainTint; }"_s);
            const QString value = entry.value;
            connect(button, &QPushButton::clicked, this, [this, value] { finish(value); });
            body()->addWidget(button);
        }
        auto *cancel = dialogButton(u"ביטול"_s, u"TabletModeCancel"_s, false, box());
        actions()->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    }
};

} // namespace

// ---- The switcher ----

TabletModeSwitcher::TabletModeSwitcher(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(u"TabletModeSwitcher"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page a child of the switcher, so deleting the switcher deletes the page
    // as well.
    if (m_child)
        column->addWidget(m_child);
    // Kept out of the layout, so the square lies over the page instead of taking room from it and
    // has to be placed by hand.
    m_corner = new CornerTapArea(this);
    m_corner->raise();
    placeCorner();
}

void TabletModeSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCorner();
}

void TabletModeSwitcher::placeCorner()
{
    // The top right corner of the screen, whatever the text direction.
    m_corner->move(width() - kCornerSide, 0);
    // Raised again at each placement, because a sibling above it would take the taps.
    m_corner->raise();
}

// Keeps a sliding list of tap times: each tap drops the ones that are too old, adds itself and
// then counts. With a window of 3000 ms, a tap made 3001 ms ago is dropped and one made 2900 ms
// ago stays.
void TabletModeSwitcher::onCornerTap()
{
    const QDateTime now = Clock::instance().now();
    // A tap exactly 3 seconds old still counts.
    m_taps.erase(std::remove_if(m_taps.begin(), m_taps.end(),
                                [&now](const QDateTime &tap) { return tap.msecsTo(now) > kTapWindowMs; }),
                 m_taps.end());
    m_taps.append(now);
    if (m_taps.size() < kTapCount)
        return;
    // Emptied before the prompt opens; otherwise the next tap inside the window would reach the
    // count again and open another prompt.
    m_taps.clear();
    promptAndSwitch(this);
}

std::optional<QString> TabletModeSwitcher::currentMode()
{
    return tablet_mode::storedMode();
}

// Gives true only when a mode has been stored. A missing navigator, a closed screen, a cancelled
// dialog or a wrong PIN gives false and leaves the stored mode unchanged. The screen is held by a
// guarded pointer because it may be destroyed while either dialog is open.
QCoro::Task<bool> TabletModeSwitcher::promptAndSwitch(QWidget *context)
{
    const QPointer<QWidget> screen(context);
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return false;
    auto *pinDialog = new PinDialog;
    // The dialog goes with its closing: its text is followed as it is typed.
    QString typed;
    // The text is written into a local of the coroutine, which lives on through the wait. The
    // dialog is the connection's context, so the link ends with the dialog.
    QObject::connect(pinDialog->field, &QLineEdit::textChanged, pinDialog,
                     [&typed](const QString &text) { typed = text; });
    const QVariant answer = co_await navigator->push(pinDialog, RouteSettings::popup(u"/tablet/pin"_s));
    const QString pin = typed.trimmed();
    typed.clear();
    // A tap outside gives an invalid answer and "ביטול" gives false; both end here, before the PIN
    // is looked at.
    if (!screen || !answer.isValid() || !answer.toBool())
        co_return false;
    // Spaces around the PIN were trimmed above. A wrong one ends the whole prompt, so another try
    // starts from the beginning.
    if (!tablet_mode::isSwitchPin(pin)) {
        UiBridge::snack(u"PIN שגוי"_s, SnackKind::failure);
        co_return false;
    }
    // Looked up anew, since the screen's place may have changed during the wait.
    Navigator *again = Navigator::of(screen);
    if (!again)
        co_return false;
    AppScope *scope = AppScope::of(screen);
    auto *modeDialog = new ModeDialog(scope ? scope->auth() : nullptr);
    const QVariant choice = co_await again->push(modeDialog, RouteSettings::popup(u"/tablet/mode"_s));
    if (!screen || !choice.isValid())
        co_return false;
    const QString mode = choice.toString();
    // The reset choice is passed on like any other value; only the message below treats it
    // differently.
    tablet_mode::storeMode(mode);
    if (screen) {
        UiBridge::snack(mode == tablet_mode::kReset ? u"חזרה לברירת מחדל. הפעל מחדש את האפליקציה."_s
                                                    : u"מצב הוחלף ל-"_s + mode + u". הפעל מחדש את האפליקציה."_s,
                        SnackKind::success);
    }
    co_return true;
}

// ---- The router ----

TabletRouter::TabletRouter(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"TabletRouter"_s);
    // A provider passed in wins; the current scope is asked only when there is none.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_waiting = new QWidget(this);
    auto *waitingColumn = new QVBoxLayout(m_waiting);
    waitingColumn->addStretch();
    waitingColumn->addWidget(new ProgressRing(32, 2, m_waiting), 0, Qt::AlignCenter);
    waitingColumn->addStretch();
    column->addWidget(m_waiting);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, [this] { choose(); });
    // Makes the first choice before the constructor returns, so it must come after m_auth, the
    // layout and m_waiting are set.
    loadOverride();
}

void TabletRouter::loadOverride()
{
    // The stored mode is read once for the life of the router: a mode chosen
    // later takes effect at the next start.
    m_storedMode = TabletModeSwitcher::currentMode();
    // choose() does nothing until this flag is set, so the stored mode has to be in place first.
    m_loaded = true;
    choose();
}

void TabletRouter::choose()
{
    if (!m_loaded)
        return;
    const tablet_mode::Home home = tablet_mode::chooseHome(m_storedMode, m_auth ? m_auth->tabletType() : std::nullopt,
                                                           m_auth ? m_auth->tabletClassId() : std::nullopt);
    // The provider may signal changes that do not affect the home; returning here keeps the open
    // page and its state. The m_switcher test lets the first choice through even if it equals the
    // initial m_home.
    if (m_switcher && home == m_home)
        return;
    m_home = home;
    QWidget *page = home.owner ? createOwnerHome(this) : new TabletKioskHome(home.classId);
    auto *switcher = new TabletModeSwitcher(page, this);
    // The waiting page is replaced once; the null pointer makes later calls skip this.
    if (m_waiting) {
        m_waiting->hide();
        m_waiting->deleteLater();
        m_waiting = nullptr;
    }
    // The old switcher is hidden at once but deleted from the event loop, as the change may have
    // been set off by code of its own page that is still running.
    if (m_switcher) {
        m_switcher->hide();
        m_switcher->deleteLater();
    }
    m_switcher = switcher;
    layout()->addWidget(m_switcher);
    m_switcher->show();
}

} // namespace nuvela

// The body of the card "לוחות חופשות + סוג מעון": the daycare's type and its
// audience, which pick the recommended vacation calendar; a button that has
// the backend make a draft calendar from that template now; and the row
// that opens the vacation calendars.

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_dialogs.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/api_service.h"
#include "services/settings/settings_document.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/labels/vacation_calendar_options.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Daycares with a ministry code: an audience change asks first.
bool isLicensedSector(const QString &sector)
{
    // The key must match one of the three exactly. An empty or different sector gives false, and
    // the audience then changes without a question.
    return sector == u"private_daycare_labor" || sector == u"private_daycare_welfare"
        || sector == u"private_daycare_labor_welfare";
}

// Copies the rows into pairs of key and label, in the order of the table.
SettingsControls::Options optionsOf(std::span<const LabelRow> table)
{
    SettingsControls::Options options;
    for (const LabelRow &row : table)
        options.append({row.key.toString(), row.label.toString()});
    return options;
}

QLabel *vacationGreyText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: #757575; font-size: @fs(12);"_s);
    return label;
}

// Asks the owner and resumes with the answer. Callers must check again that their widgets exist,
// because the screen can close while the question is open.
QCoro::Task<bool> confirmAudienceChange(QWidget *context)
{
    auto *dialog = new SettingsDialog(u"VacationAudienceDialog"_s, u"שינוי קהל יעד למעון עם סמל"_s, true);
    dialog->addText(u"המעון מוגדר עם סמל ממשרד העבודה / הרווחה. עבור מעונות אלה, הלוח הרשמי מומלץ בהתאם לקהל היעד "
                    u"שנבחר.\n\nשינוי קהל היעד ישפיע על איזו תבנית לוח חופשות תוצע למעון. ההגדרה תישמר עכשיו, אבל "
                    u"היא לא תדרוס לוחות קיימים.\n\nלהמשיך?"_s);
    dialog->addAction(u"VacationAudienceCancel"_s, u"ביטול"_s, u"text"_s, false);
    dialog->addAction(u"VacationAudienceConfirm"_s, u"אשר ושמור"_s, QString(), true);
    // Only a valid answer that reads as true is a yes; an invalid one, which carries no choice,
    // counts as no.
    const QVariant answer = co_await SettingsDialog::ask(context, dialog);
    co_return answer.isValid() && answer.toBool();
}

// The backend's refusal as the owner reads it.
QString applyFailureText(const std::exception_ptr &error)
{
    // Two texts are kept apart: "searched" is looked through for the backend's codes, "shown" is
    // what the owner reads when none of them is found.
    QString searched = errorText(error);
    QString shown = friendlyErrorMessage(searched);
    try {
        // Throwing the stored error again is how its type is found. An API error adds its code to
        // the searched text and gives its own message; another app error gives just its message;
        // for the rest the friendly text from above stays.
        std::rethrow_exception(error);
    } catch (const NuvelaApiException &api) {
        searched += u' ' + api.code;
        shown = api.message();
    } catch (const NuvelaError &own) {
        shown = own.message();
    } catch (...) {
    }
    // The codes are looked for as parts of the text, so one inside a longer message is found too.
    // A known code replaces the message with advice on what to do.
    if (searched.contains(u"no_template_for_combination"_s) || searched.contains(u"no_template"_s))
        return u"אין כרגע תבנית מומלצת לשילוב הזה (סוג מעון + קהל יעד). ניתן ליצור לוח טיוטה ריק ולהוסיף ימים ידנית."_s;
    if (searched.contains(u"template_missing"_s) || searched.contains(u"template_not_found_in_db"_s))
        return u"התבנית המומלצת לא נמצאה במאגר. פנו לתמיכה."_s;
    return shown;
}

// What the apply button of one body holds between its presses.
struct TemplateApply {
    // Both pointers become null when their widget is destroyed. The state itself can live longer,
    // as a running request shares it, so they are tested before use.
    QPointer<OwnerSettingsScreen> screen;
    QPointer<QPushButton> button;
    // True while a request runs: it blocks a second press and keeps the save button off.
    bool applying = false;

    // Sets the apply button from the two flags: it is enabled only when neither an apply nor a
    // save is running. With applying false and a save under way it is disabled.
    void refresh() const
    {
        if (button)
            button->setEnabled(!applying && !(screen && screen->isSaving()));
        // This only ever turns the save button off; turning it on again is left to the end of
        // applyRecommendedTemplate. As savingChanged also leads here, a save that ends during the
        // request has the button disabled again.
        if (screen && screen->saveButton() && applying)
            screen->saveButton()->setEnabled(false);
    }
};

// The state and both strings are taken by value because the coroutine goes on after the click
// handler has returned; references to the caller's values could change or dangle meanwhile.
QCoro::Task<> applyRecommendedTemplate(std::shared_ptr<TemplateApply> state, QString sector, QString audience)
{
    OwnerSettingsScreen *screen = state->screen;
    OwnerProvider *owner = screen ? screen->owner() : nullptr;
    // Without a screen, an owner or a token nothing is sent, and a press during a running request
    // is dropped.
    if (!owner || !owner->token() || state->applying)
        co_return;
    // The token is copied before the first wait, so both requests use the same one whatever
    // happens to the owner in between.
    const QString token = *owner->token();
    state->applying = true;
    state->refresh();
    // Holding the shared pointer keeps the client alive across both waits, even if the screen
    // closes.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(screen);
    try {
        // The choice is saved first, since the form may hold values the server has not received
        // yet. Only these two keys are sent, so other unsaved edits are left alone. If this call
        // throws, the template request is not made.
        co_await client->ownerUpdateSettings(
            token, QJsonObject{{u"vacation_calendar_sector"_s, sector}, {u"vacation_calendar_audience"_s, audience}});
        const QJsonObject reply = co_await client->ownerApplyRecommendedVacationTemplate(token, sector, audience);
        // The screen may have closed during the waits; then there is nobody to tell and no button
        // to restore.
        if (!state->screen)
            co_return;
        // A reply without a usable "created_new" counts as false and leads to the message branch.
        // A missing "events_added" is shown as 0.
        if (safeBool(reply.value(u"created_new"_s)).value_or(false)) {
            const qint64 added = safeInt(reply.value(u"events_added"_s)).value_or(0);
            UiBridge::snack(u"הלוח המומלץ הוחל — נוספו "_s + QString::number(added)
                                + u" אירועים. אפשר לערוך אותם בלוחות החופשות."_s,
                            SnackKind::success);
        } else {
            const QString message = safeString(reply.value(u"message"_s)).value_or(QString());
            UiBridge::snack(message.isEmpty() ? u"הלוח המומלץ כבר קיים — לא נדרסו עריכות"_s : message);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (state->screen)
            UiBridge::snack(u"שגיאה בהחלת הלוח: "_s + applyFailureText(error), SnackKind::failure);
    }
    // Success and failure both come through here, so the button works again after an error.
    state->applying = false;
    if (state->screen) {
        state->refresh();
        // refresh() does not enable the save button, so it is done here, unless a save is running
        // at this moment.
        if (state->screen->saveButton())
            state->screen->saveButton()->setEnabled(!state->screen->isSaving());
    }
}

QWidget *sectorCard(SettingsSectionContext &context, QWidget *parent)
{
    // Both are kept as plain pointers by the callbacks below, so the values and the controls must
    // outlive the card.
    SettingsValues *values = &context.values;
    SettingsControls *controls = &context.controls;
    auto *card = new QWidget(parent);
    card->setObjectName(u"VacationSectorCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(vacationGreyText(
        u"מגזר או סיווג למסלול תבניות ולוחות — אותו ערך כמו במחולל הכניסה; נשמר בשרת עם שאר הגדרות המעון."_s,
        u"VacationSectorHint"_s, card));
    column->addWidget(
        controls->dropdown(u"סוג מעון"_s, &values->vacationCalendarSector, optionsOf(vacationCalendarSectorOptions())));
    auto *audienceText = new QLabel(u"קהל היעד קובע את הלוח המומלץ לחגים, ימי חופש, וערבי חג. רק המנהל בוחר — העובדים "
                                    u"וההורים רואים את הבחירה שלכם."_s,
                                    card);
    audienceText->setWordWrap(true);
    AppTheme::setStyle(audienceText, u"color: @text; font-size: @fs(13);"_s);
    column->addWidget(audienceText);

    // The audience held before a choice: a licensed daycare's change waits
    // for the owner's yes and keeps it until then.
    auto held = std::make_shared<QString>(values->vacationCalendarAudience);
    // After a refresh the held audience follows the values again, so a newly loaded record becomes
    // the "before" of the next choice.
    controls->onRefresh([held, values] { *held = values->vacationCalendarAudience; });
    const QPointer<OwnerSettingsScreen> screen(context.screen);
    column->addWidget(controls->dropdown(
        u"קהל יעד"_s, &values->vacationCalendarAudience, optionsOf(vacationCalendarAudiences()),
        [held, values, controls, screen](const QString &key) {
            // By now the values already hold the new key, so "held" is the one place that still
            // knows the old one. With "a" held and "b" chosen in a licensed daycare, the values go
            // back to "a", the question is asked, and only a yes makes both "b".
            const QString before = *held;
            // No question is needed for an empty key, for the same key again, or outside the
            // licensed sectors. A key that is not empty becomes the held one; an empty one leaves
            // the last real choice in place.
            if (key.isEmpty() || key == before || !isLicensedSector(values->vacationCalendarSector)) {
                if (!key.isEmpty())
                    *held = key;
                return;
            }
            // The old audience goes back before the question, so whatever reads the values while
            // the dialog is open, such as a save, does not pick up an unconfirmed choice.
            values->vacationCalendarAudience = before;
            controls->refreshAll();
            // The coroutine lambda captures nothing and gets all it needs as parameters.
            // Parameters are copied into the coroutine's frame, while captures would sit in the
            // temporary lambda, which is gone after this statement though the coroutine is still
            // waiting.
            [](QPointer<OwnerSettingsScreen> screen, std::shared_ptr<QString> held, SettingsValues *values,
               SettingsControls *controls, QString key) -> QCoro::Task<> {
                if (!screen)
                    co_return;
                const bool yes = co_await confirmAudienceChange(screen);
                // The screen is tested before the values and the controls are touched, as those
                // plain pointers cannot show that their objects are gone. A no leaves the restored
                // audience as it is.
                if (!screen || !yes)
                    co_return;
                // Set before refreshAll, because the refresh copies the held audience from the
                // values and would otherwise bring the old one back.
                values->vacationCalendarAudience = key;
                *held = key;
                controls->refreshAll();
                // The confirmed value is set in code, so its save is asked for explicitly.
                controls->scheduleAutoSave();
            }(screen, held, values, controls, key);
        }));

    auto state = std::make_shared<TemplateApply>();
    state->screen = context.screen;
    auto *apply = new QPushButton(u"החל לוח חופשות מומלץ עכשיו"_s, card);
    apply->setObjectName(u"VacationApplyRecommended"_s);
    apply->setProperty("buttonStyle", u"outlined"_s);
    apply->setIcon(appIcon(u"calendar_tick"_s, QColor::fromRgb(AppTheme::kMain)));
    apply->setCursor(Qt::PointingHandCursor);
    state->button = apply;
    // The sector and the audience are read at the press, not when the card is built, so the
    // request carries the current choice.
    QObject::connect(apply, &QPushButton::clicked, apply, [state, values] {
        applyRecommendedTemplate(state, values->vacationCalendarSector, values->vacationCalendarAudience);
    });
    // A save that starts or ends anywhere on the screen updates the button; the first state is set
    // right below, in case a save is already running.
    if (context.screen)
        QObject::connect(context.screen, &OwnerSettingsScreen::savingChanged, apply, [state] { state->refresh(); });
    state->refresh();
    column->addSpacing(4);
    column->addWidget(apply);
    column->addWidget(
        vacationGreyText(u"יוצר טיוטת לוח חדשה לפי סוג המעון וקהל היעד. אפשר לערוך כל יום, להוסיף, להסיר, "
                         u"ולשנות שעות. אם כבר יש לוח קיים — לא נדרוס אותו."_s,
                         u"VacationApplyNote"_s, card));
    return card;
}

} // namespace

// Returns the body without a parent, so the caller must place or own it.
QWidget *vacationCalendars(SettingsSectionContext &context)
{
    auto *body = new QWidget;
    body->setObjectName(u"VacationCalendarsSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sectorCard(context, body));
    column->addSpacing(12);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addWidget(divider);
    column->addSpacing(12);
    // The tile's handler may run after the screen is gone; the guarded pointer is then null and
    // the tap does nothing. The same holds when no navigator is found.
    const QPointer<OwnerSettingsScreen> screen(context.screen);
    QPushButton *entry = settings_cards::listTile(
        u"VacationCalendarsEntry"_s, u"ניהול לוחות, אירועים ופרסום"_s, QString(), u"calendar"_s, AppTheme::kMain,
        [screen] {
            if (!screen)
                return;
            if (Navigator *navigator = Navigator::of(screen))
                navigator->push(new VacationCalendarsScreen(screen->owner()),
                                RouteSettings(u"/owner/VacationCalendarsScreen"_s));
        },
        body);
    column->addWidget(entry);
    return body;
}

} // namespace nuvela::settings_section

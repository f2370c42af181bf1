// The body of the card "שכר חגים (חוק שעות עבודה)": the holiday-pay
// settings, a document of their own that this card loads and saves itself,
// one key per change, never through the settings document. A switch sends
// its key at once; a number field sends only on its done (enter) key and
// only a number within its range. The card reads the document when it is
// built and again after each of its own saves and each save of the screen,
// so that a value the backend refused goes back to the stored one.

#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/holiday_pay_settings.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/progress_ring.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// The state shared by the handlers and the running requests. Coroutines take it as a shared_ptr by
// value, so it lasts until their answers arrive even if the widgets have gone by then.
struct HolidayPayCard {
    QPointer<OwnerProvider> owner;
    QPointer<QWidget> body;
    QPointer<QWidget> loading;
    QPointer<QWidget> content;
    // The card's own copy, changed at once by an edit and replaced as a whole by each load that
    // counts.
    HolidayPaySettings values;
    QList<QPointer<QLineEdit>> numbers; // in the order of numberFields()
    SettingsControls *controls = nullptr;
    // The number of loads started so far; a load whose number is no longer the latest drops its
    // answer.
    int generation = 0;

    // Puts values into the controls: the switches read them through their getters, the number
    // fields are filled here. Text typed but not yet entered is overwritten. setText() does not
    // emit returnPressed, so filling a field sends nothing.
    void show()
    {
        if (!content || !loading)
            return;
        controls->refreshAll();
        const QList<HolidayPaySettings::NumberField> &fields = HolidayPaySettings::numberFields();
        // Fields and edits are paired by index, and the loop stops at the shorter list.
        for (qsizetype i = 0; i < fields.size() && i < numbers.size(); ++i)
            if (numbers.at(i))
                numbers.at(i)->setText(QString::number(values.*fields.at(i).member));
        loading->hide();
        content->show();
    }
};

QCoro::Task<> loadHolidayPay(std::shared_ptr<HolidayPayCard> card)
{
    // Taken before the wait. If load 1 is still out when a save starts load 2, the counter is 2,
    // and the answer to load 1 is dropped whenever it comes, so an older document cannot cover a
    // newer one.
    const int mine = ++card->generation;
    const std::optional<QJsonObject> document =
        card->owner ? co_await card->owner->getHolidayPaySettings() : std::optional<QJsonObject>();
    if (!card->body || mine != card->generation)
        co_return;
    // No owner or no answer is read as an empty object, so the card still leaves its loading state
    // and shows what fromJson() gives for absent keys.
    card->values = HolidayPaySettings::fromJson(document.value_or(QJsonObject()));
    card->show();
}

// Sends one key; a refusal is shown, and the stored document read again.
QCoro::Task<> sendHolidayPay(std::shared_ptr<HolidayPayCard> card, QString key, qint64 value)
{
    // An empty result means the save went through, a text is the reason for the refusal. Without
    // an owner nothing is sent and the text is supplied here.
    const std::optional<QString> failure = card->owner
        ? co_await card->owner->updateHolidayPaySettings(QJsonObject{{key, value}})
        : std::optional<QString>(u"לא מחובר"_s);
    // The request is already answered at this point; a closed card only skips the message and the
    // reload.
    if (!card->body)
        co_return;
    if (failure)
        UiBridge::snack(*failure, SnackKind::failure);
    // Runs after success and refusal alike. After a refusal it replaces the value the card had
    // already taken over with the stored one.
    loadHolidayPay(card);
}

// One row of the switch table. The pointer to member lets a single loop read and write a different
// flag for each row.
struct HolidayPaySwitch {
    QString key;
    QString title;
    QString subtitle;
    QString accessibleName;
    bool HolidayPaySettings::*member;
};

} // namespace

QWidget *holidayPay(SettingsSectionContext &context)
{
    auto card = std::make_shared<HolidayPayCard>();
    // Without a screen the owner stays null: the load then yields an empty document, and a change
    // is answered with the "not connected" text.
    card->owner = context.screen ? context.screen->owner() : nullptr;
    card->controls = &context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"HolidayPaySection"_s);
    card->body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *ring = new ProgressRing(24, 3, body);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    auto *loading = new QWidget(body);
    loading->setObjectName(u"HolidayPayLoading"_s);
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(ring, 0, Qt::AlignCenter);
    card->loading = loading;
    column->addWidget(loading);

    auto *content = new QWidget(body);
    content->setObjectName(u"HolidayPayContent"_s);
    card->content = content;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(4);
    auto *notice = new QLabel(
        u"חישוב 250% לעובד שעבד בחג ו-100% דמי חגים מסומנים \"לאישור רואה חשבון\". האחריות הסופית לאישור השכר היא של המעסיק/רו\"ח."_s,
        content);
    notice->setObjectName(u"HolidayPayNotice"_s);
    notice->setWordWrap(true);
    AppTheme::setStyle(notice,
                       u"background: #FFF8E1; border: 1px solid #FFE082; border-radius: 8px; padding: 8px;"
                       u" color: #5D4037; font-size: @fs(12);"_s);
    inner->addWidget(notice);

    static const QList<HolidayPaySwitch> switches{
        {u"pay_holiday_premium"_s, u"חשב פרמיית עבודה בחג (250%)"_s,
         u"עובד שעבד בחג — 250% לפי חוק שעות עבודה ומנוחה"_s, u"חשב פרמיית עבודה בחג 250 אחוז"_s,
         &HolidayPaySettings::payHolidayPremium},
        {u"chol_hamoed_short_day"_s, u"ערב חג — יום עבודה מקוצר (7 שעות)"_s, u"מעבר ל-7 שעות = 125%"_s,
         u"חשב חול המועד כיום עבודה מקוצר"_s, &HolidayPaySettings::cholHamoedShortDay},
        {u"concentrated_leave_auto_deduct"_s, u"ניכוי ימי ריכוז אוטומטי"_s, u"מנכה מדמי החגים אם המעון סגר ימי ריכוז"_s,
         u"ניכוי ימי ריכוז אוטומטי"_s, &HolidayPaySettings::concentratedLeaveAutoDeduct},
    };
    for (const HolidayPaySwitch &entry : switches) {
        const auto member = entry.member;
        const QString key = entry.key;
        const SettingsControls::SwitchRow row = context.controls.switchRow(
            entry.title, entry.subtitle, [card, member] { return card->values.*member; },
            [card, member, key](bool on) {
                // The new state is stored before the request goes out, so a refresh during the
                // wait still shows what was chosen. The flag travels as the number 1 or 0.
                card->values.*member = on;
                sendHolidayPay(card, key, on ? 1 : 0);
            },
            {}, false);
        row.toggle->setObjectName(u"HolidayPay_"_s + key);
        row.toggle->setAccessibleName(entry.accessibleName);
        inner->addWidget(row.row);
    }
    inner->addWidget(context.controls.divider());

    for (const HolidayPaySettings::NumberField &field : HolidayPaySettings::numberFields()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *label = new QLabel(field.label, content);
        label->setWordWrap(true);
        AppTheme::setStyle(label, u"color: @text; font-size: @fs(14);"_s);
        line->addWidget(label, 1);
        auto *edit = new QLineEdit(content);
        edit->setObjectName(u"HolidayPay_"_s + field.key);
        edit->setAccessibleName(field.label);
        // Only a hint to on-screen keyboards; other characters can still be entered, and
        // accepted() is what decides on the text.
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(field.suffix.isEmpty() ? 60 : 90);
        AppTheme::setStyle(edit,
                           u"QLineEdit { border: 1px solid @border; border-radius: 10px; padding: 8px 6px;"
                           u" background: @surface; color: @text; font-size: @fs(14); }"
                           u" QLineEdit:focus { border: 2px solid @main; }"_s);
        line->addWidget(edit);
        if (!field.suffix.isEmpty()) {
            auto *suffix = new QLabel(field.suffix, content);
            AppTheme::setStyle(suffix, u"color: @secondaryText; font-size: @fs(13);"_s);
            line->addWidget(suffix);
        }
        // The order of appending has to stay that of numberFields(), because show() finds each
        // edit by its index.
        card->numbers.append(edit);
        inner->addLayout(line);
        // The field description is captured by copy, so each handler keeps its own key and member
        // after the loop has ended.
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [card, field, edit] {
            // A refused text stays in the field and nothing is sent; the next show() puts the held
            // number back.
            const std::optional<qint64> number = HolidayPaySettings::accepted(field, edit->text());
            if (!number)
                return;
            card->values.*field.member = *number;
            // Writes the accepted number back into the field in its plain form before it is sent.
            card->show();
            sendHolidayPay(card, field.key, *number);
        });
    }
    content->hide();
    column->addWidget(content);

    // The body is the context of the connection, so the reloads end with the card. A reload that
    // overlaps one of the card's own is settled by the generation counter.
    if (context.screen)
        QObject::connect(context.screen, &OwnerSettingsScreen::saveFinished, body, [card] { loadHolidayPay(card); });
    // Has to come last: without an owner nothing suspends, and show() runs inside this very call,
    // so the fields must be listed and the content already hidden.
    loadHolidayPay(card);
    return body;
}

} // namespace nuvela::settings_section

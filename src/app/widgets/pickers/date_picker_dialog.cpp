/*
 * Shows a month calendar in a modal card and turns the card's result into an optional date. The
 * card is pushed on the navigator found from the calling widget, and the coroutine resumes when it
 * closes. Confirming or activating a day finishes the card with a date; cancelling finishes it
 * without a value.
 */
#include "widgets/pickers/date_picker_dialog.h"

#include "theme/direction.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new DismissibleModalCard(u"בחירת תאריך"_s, u"calendar"_s);
    dialog->setObjectName(u"DatePickerDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *calendar = new QCalendarWidget(dialog->box());
    calendar->setObjectName(u"DatePickerCalendar"_s);
    calendar->setLocale(QLocale(QLocale::Hebrew, QLocale::Israel));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // Pulls the starting day into the range: an initial day after `last` selects `last`.
    // std::clamp requires that `first` is not later than `last`.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    dialog->body()->addWidget(calendar);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setObjectName(u"DatePickerCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *confirm = new QPushButton(u"אישור"_s, dialog->box());
    confirm->setObjectName(u"DatePickerConfirm"_s);
    confirm->setProperty("buttonStyle", u"text"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    QObject::connect(confirm, &QPushButton::clicked, dialog,
                     [dialog, calendar] { dialog->finish(calendar->selectedDate()); });
    // QCalendarWidget emits this on a double click or Enter, so a day can be chosen without the
    // confirm button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog](QDate day) { dialog->finish(day); });
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/date-picker"_s));
    // A cancelled card answers an invalid QVariant, which becomes no date here.
    if (!answer.isValid() || !answer.toDate().isValid())
        co_return std::nullopt;
    co_return answer.toDate();
}

// Finds the card and its calendar by the object names set in pickDate, so these must stay in step.
// Hidden cards are passed over.
QCalendarWidget *shownDatePicker(QWidget *context)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return nullptr;
    for (auto *dialog : navigator->findChildren<DismissibleModalCard *>(u"DatePickerDialog"_s)) {
        if (dialog->isVisible())
            return dialog->findChild<QCalendarWidget *>(u"DatePickerCalendar"_s);
    }
    return nullptr;
}

} // namespace nuvela

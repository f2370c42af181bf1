/*
 * Builds the form for one pickup person and keeps its state in two places: the text fields and the
 * relationship list hold their own values, while m_dates holds the kind and the days. The kind
 * list and the day setters write to m_dates and then call refreshDates, which picks the date
 * buttons to show and their texts. form() joins both halves when the owner asks for them. A save
 * is announced through saveRequested; the owner reads the form, sets the saving flag and closes
 * the dialog.
 */
#include "screens/parent/services/parent_pickup_form_dialog.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace pss = parent_self_service;

namespace {

// Says which date button was pressed. It is unscoped so that a value converts to the plain int
// that pickDay takes, as the header does not know this enum.
enum Which { start, end, oneDay };

// Day and month carry no leading zero, so the fifth of March reads 5/3 and the year. Without a day
// the text asks the user to choose one.
QString buttonDate(const std::optional<QDate> &day)
{
    return day ? QLocale(QLocale::Hebrew).toString(*day, u"d/M/yyyy"_s) : u"בחר תאריך"_s;
}

QPushButton *dateButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)));
    button->setProperty("buttonStyle", u"outlined"_s);
    button->setMinimumHeight(40);
    // Two of them share a row of the narrow box.
    AppTheme::setStyle(button, u"QPushButton { padding: 8px 12px; }"_s);
    return button;
}

} // namespace

// The whole form is copied into m_dates, not moved, because the fields below still read their
// first values from `form`. The texts in that copy go stale once the user types; form() replaces
// them.
PickupFormDialog::PickupFormDialog(qint64 childId, const QString &childName, pss::PickupForm form,
                                   std::optional<qint64> recordId, QWidget *parent)
    : DismissibleModalCard(recordId ? u"עריכת מורשה איסוף"_s : u"הוספת מורשה איסוף"_s, QString(), parent),
      m_childId(childId),
      m_recordId(recordId),
      m_dates(form)
{
    setObjectName(u"PickupFormDialog"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *box = this->box();
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The box gives the form its width (it narrows with the window); only
    // the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(420);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    // The scroll area takes ownership of the content widget, which was made without a parent.
    scroll->setWidget(content);
    body()->addWidget(scroll);

    auto *forWhom = new QLabel(u"עבור: "_s + childName, content);
    AppTheme::setStyle(forWhom, u"font-weight: 600;"_s);
    column->addWidget(forWhom);

    m_name = new QLineEdit(form.name, content);
    m_name->setObjectName(u"PickupName"_s);
    m_phone = new QLineEdit(form.phone, content);
    m_phone->setObjectName(u"PickupPhone"_s);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The page runs right to left, so number fields get their own direction.
    setDirection(m_phone, Direction::digits);
    m_idNumber = new QLineEdit(form.idNumber, content);
    m_idNumber->setObjectName(u"PickupIdNumber"_s);
    setDirection(m_idNumber, Direction::digits);
    column->addWidget(labelledField(u"שם מלא"_s, m_name, content));
    column->addWidget(labelledField(u"טלפון"_s, m_phone, content));
    column->addWidget(labelledField(u"מספר ת״ז"_s, m_idNumber, content));
    if (recordId) {
        auto *missing = new QLabel(u"אם חסר — הוסיפי כעת"_s, content);
        AppTheme::setStyle(missing, u"color: @secondaryText; font-size: @fs(12);"_s);
        column->addWidget(missing);
    }

    m_relationship = new QComboBox(content);
    m_relationship->setObjectName(u"PickupRelationship"_s);
    m_relationship->addItems(pss::relationships());
    // The list is not editable, so a relationship it does not hold changes nothing and the first
    // entry stays chosen.
    m_relationship->setCurrentText(form.relationship);
    page_parts::styleDropDown(m_relationship);
    column->addWidget(labelledField(u"קרבה משפחתית"_s, m_relationship, content));

    m_kind = new QComboBox(content);
    m_kind->setObjectName(u"PickupKind"_s);
    for (const pss::PickupKind &kind : pss::pickupKinds())
        m_kind->addItem(kind.label, kind.value);
    // findData gives -1 for a kind that is not in the list, and max turns that into entry 0. Only
    // the display changes: m_dates keeps the kind it was given until the user picks an entry.
    m_kind->setCurrentIndex(std::max(0, m_kind->findData(form.kind)));
    page_parts::styleDropDown(m_kind);
    column->addWidget(labelledField(u"סוג הרשאה"_s, m_kind, content));
    // Choosing an entry, even the one shown, applies its kind.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        m_dates.setKind(m_kind->itemData(index).toString());
        refreshDates();
    });

    m_rangeRow = new QWidget(content);
    auto *range = new QHBoxLayout(m_rangeRow);
    range->setContentsMargins(0, 0, 0, 0);
    m_start = dateButton(u"PickupStart"_s, m_rangeRow);
    m_end = dateButton(u"PickupEnd"_s, m_rangeRow);
    range->addWidget(m_start);
    range->addWidget(m_end);
    column->addWidget(m_rangeRow);
    m_oneDay = dateButton(u"PickupOneDay"_s, content);
    column->addWidget(m_oneDay);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_start, &QPushButton::clicked, this, [this] { pickDay(Which::start); });
    connect(m_end, &QPushButton::clicked, this, [this] { pickDay(Which::end); });
    connect(m_oneDay, &QPushButton::clicked, this, [this] { pickDay(Which::oneDay); });

    m_notes = new QPlainTextEdit(form.notes, content);
    m_notes->setObjectName(u"PickupNotes"_s);
    m_notes->setFixedHeight(64);
    if (!recordId)
        m_notes->setPlaceholderText(u"למשל: יום הולדת של אחות, פגישה ברופא"_s);
    column->addWidget(labelledField(u"הערות (אופציונלי)"_s, m_notes, content));
    column->addStretch();

    auto *cancel = new QPushButton(u"ביטול"_s, box);
    cancel->setObjectName(u"PickupCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    m_save = new QPushButton(recordId ? u"שמור שינויים"_s : u"שמור"_s, box);
    m_save->setObjectName(u"PickupSave"_s);
    actions()->addWidget(cancel);
    actions()->addWidget(m_save);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A second press while the first save runs sends nothing.
        if (!m_saving)
            Q_EMIT saveRequested();
    });
    // The buttons have no text and both date rows count as shown until this first call.
    refreshDates();
}

// Starts from m_dates for the kind and days, then overwrites the parts that live in widgets.
// Nothing is trimmed or checked here.
pss::PickupForm PickupFormDialog::form() const
{
    pss::PickupForm form = m_dates;
    form.name = m_name->text();
    form.phone = m_phone->text();
    form.idNumber = m_idNumber->text();
    form.notes = m_notes->toPlainText();
    form.relationship = m_relationship->currentText();
    return form;
}

void PickupFormDialog::setStart(const QDate &day)
{
    m_dates.setStart(day);
    refreshDates();
}

void PickupFormDialog::setEnd(const QDate &day)
{
    m_dates.setEnd(day);
    refreshDates();
}

void PickupFormDialog::setOneDay(const QDate &day)
{
    m_dates.setOneDay(day);
    refreshDates();
}

// Must follow each change of m_dates. A kind other than the two named here hides both rows. The
// start and one-day buttons both read `from`, so a single pickup day is stored there and not in a
// field of its own.
void PickupFormDialog::refreshDates()
{
    m_rangeRow->setVisible(m_dates.kind == u"temporary");
    m_oneDay->setVisible(m_dates.kind == u"one_time");
    m_start->setText(u"מ-"_s + buttonDate(m_dates.from));
    m_end->setText(u"עד-"_s + buttonDate(m_dates.until));
    m_oneDay->setText(u"תאריך האיסוף: "_s + buttonDate(m_dates.from));
}

QCoro::Task<> PickupFormDialog::pickDay(int which)
{
    QPointer<PickupFormDialog> self(this);
    const QDate today = QDate::currentDate();
    // An edit may reach back a year, since a stored period can have begun long ago; a new entry
    // reaches back one day.
    const QDate defaultFirst = today.addDays(isEdit() ? -365 : -1);
    const QDate last = today.addDays(1095);
    QDate first = defaultFirst;
    std::optional<QDate> initial = m_dates.from;
    // The end opens on its own day, else on the start day, and the start becomes the first day
    // offered. With a start 10 days ahead and no end, the picker opens on that day and its range
    // begins there.
    if (which == Which::end) {
        initial = m_dates.until ? m_dates.until : m_dates.from;
        if (m_dates.from)
            first = *m_dates.from;
    }
    // A stored day outside the range opens on the nearest day inside it.
    const QDate opening = std::clamp(initial.value_or(today), first, std::max(first, last));
    const std::optional<QDate> day = co_await pickDate(this, opening, first, last);
    // The dialog may be gone by the time the picker closes, so `self` is tested before any member
    // is touched. No day means nothing was chosen, and the form stays as it was.
    if (!self || !day)
        co_return;
    if (which == Which::start)
        setStart(*day);
    else if (which == Which::end)
        setEnd(*day);
    else
        setOneDay(*day);
}

} // namespace nuvela

#include "moc_parent_pickup_form_dialog.cpp"

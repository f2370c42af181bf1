/*
 * Builds a fixed reference page that sets form fields side by side with their REST keys. Two
 * static tables, one for staff and one for children, are turned into Row lists on first use and
 * kept for the life of the program. The constructor walks both lists once and stacks a card per
 * row under a heading in one scrolling column. Nothing refreshes the page afterwards, so a table
 * edit shows up only in a newly built program.
 */
#include "screens/owner/children/form_parity_screen.h"

#include "theme/theme.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pairs hold key first, description second, and `screen` is stamped on each row. With
// "employee_form_screen", the pair {first_name, שם פרטי} becomes {first_name, שם פרטי,
// employee_form_screen}. The three values fill Row by position and are all QString, so reordering
// Row's fields would still compile but put texts in the wrong place.
QList<FormParityScreen::Row> rowsOf(std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs,
                                    const QString &screen)
{
    QList<FormParityScreen::Row> rows;
    // fromUtf16 without a length reads up to the terminating zero, so the pairs must be
    // zero-terminated literals, and it copies the text.
    for (const auto &[key, description] : pairs)
        rows.append({QString::fromUtf16(key), QString::fromUtf16(description), screen});
    return rows;
}

// The label is created without a parent; the layout it is added to gives it one, so a caller must
// add it to a layout or own it.
QLabel *wrappedLabel(const QString &text, const QString &objectName, const QString &style)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // AlignAbsolute pins the text to the physical right. Without it Qt mirrors AlignRight in a
    // right-to-left layout and the text would land on the left.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

QWidget *rowCard(const FormParityScreen::Row &row)
{
    auto *card = new QFrame;
    card->setObjectName(u"FormParityRow"_s);
    // Keys such as class_id, status and notes occur in both tables, so this property alone does
    // not identify one card on the page.
    card->setProperty("restKey", row.restKey);
    // The object name in the selector confines the border to the card. QLabel derives from QFrame,
    // so a bare QFrame rule would frame the three labels inside as well.
    AppTheme::setStyle(card,
                       u"QFrame#FormParityRow { background: @surface; border: 1px solid @border;"
                       u" border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xxs);
    column->addWidget(wrappedLabel(row.description, u"FormParityDescription"_s,
                                   u"color: @text; font-weight: 600; font-size: @fs(15);"_s));
    // The key reads left to right inside the right-to-left card.
    column->addWidget(wrappedLabel(u"\u200EREST: "_s + row.restKey, u"FormParityKey"_s,
                                   u"color: @secondaryText; font-family: monospace; font-size: @fs(12);"_s));
    column->addWidget(wrappedLabel(u"מסך באפליקציה: "_s + row.screen, u"FormParityScreenId"_s,
                                   u"color: @mainDeep; font-size: @fs(12);"_s));
    return card;
}

QLabel *parityHeading(const QString &text)
{
    QLabel *label = wrappedLabel(text, u"FormParityHeading"_s,
                                 u"color: @heading; font-weight: bold; font-size: @fs(17); padding-top: 8px;"_s);
    return label;
}

} // namespace

const QList<FormParityScreen::Row> &FormParityScreen::staffFormRows()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. Row order here is the order of the cards. A key with `*` or ` / ` is shown
    // literally: one card stands for several keys, and nothing expands the pattern.
    static const QList<Row> rows = rowsOf(
        {
            {u"first_name", u"שם פרטי"},
            {u"last_name", u"שם משפחה"},
            {u"personal_id", u"ת״ז"},
            {u"phone", u"טלפון"},
            {u"phone_secondary", u"טלפון נוסף"},
            {u"email", u"אימייל"},
            {u"gender", u"מין"},
            {u"date_of_birth", u"תאריך לידה"},
            {u"address", u"כתובת"},
            {u"city", u"עיר"},
            {u"role", u"תפקיד"},
            {u"class_id", u"כיתה"},
            {u"is_manager", u"מנהל/ת"},
            {u"status", u"סטטוס העסקה"},
            {u"start_date", u"תחילת עבודה"},
            {u"employment_type", u"סוג משרה"},
            {u"sector_type", u"מגזר"},
            {u"salary_type", u"סוג שכר"},
            {u"salary_amount", u"שכר"},
            {u"weekly_hours", u"שעות שבוע"},
            {u"position_percent", u"אחוז משרה"},
            {u"work_days_per_week", u"ימי עבודה"},
            {u"day_off", u"יום חופש"},
            {u"work_hours_*", u"שעות לפי יום"},
            {u"bank_*", u"פרטי בנק"},
            {u"emergency_contact_*", u"איש קשר חירום"},
            {u"first_aid_* / safe_conduct_*", u"הסמכות"},
            {u"gps_mode", u"מצב GPS"},
            {u"notes", u"הערות"},
        },
        u"employee_form_screen"_s);
    return rows;
}

const QList<FormParityScreen::Row> &FormParityScreen::childFormRows()
{
    // Same layout as the staff table, but its rows carry child_form_screen, which tells apart the
    // keys that the two tables share.
    static const QList<Row> rows = rowsOf(
        {
            {u"first_name", u"שם פרטי"},
            {u"last_name", u"שם משפחה"},
            {u"date_of_birth", u"תאריך לידה"},
            {u"class_id", u"כיתה"},
            {u"father_phone / mother_phone", u"טלפוני הורים"},
            {u"status", u"סטטוס רישום"},
            {u"allergies / health", u"בריאות (לפי שדות בטופס)"},
            {u"notes", u"הערות"},
        },
        u"child_form_screen"_s);
    return rows;
}

FormParityScreen::FormParityScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FormParityScreen"_s);
    auto *column = page_parts::pageColumn(this, u"השוואת שדות טפסים"_s);
    auto *bar = new NuvelaAppBar(u"השוואת שדות טפסים"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);

    // scrollingList hands back the inner column through this pointer, so it must run before
    // anything is added to `list`.
    QVBoxLayout *list = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"FormParityList"_s, 720, &list);
    ScreenA11y::body(scroll, u"השוואת שדות טפסים"_s);
    list->setSpacing(AppTheme::Space::s);
    QLabel *note = wrappedLabel(u"העמודות: המפתח כפי שבקשת העדכון (PUT) ב-REST נושאת אותו, תיאור השדה והמסך באפליקציה "
                                u"שעורך אותו. יש לעדכן את הטבלה בכל שינוי בהגדרת ה-API של השרת."_s,
                                u"FormParityNote"_s, u"color: @text; font-size: @fs(13); line-height: 135%;"_s);
    // Plain text stops QLabel from guessing whether the note is rich text.
    note->setTextFormat(Qt::PlainText);
    list->addWidget(note);
    list->addWidget(parityHeading(u"טופס עובד"_s));
    for (const Row &row : staffFormRows())
        list->addWidget(rowCard(row));
    list->addWidget(parityHeading(u"טופס ילד"_s));
    for (const Row &row : childFormRows())
        list->addWidget(rowCard(row));
    // The stretch takes up spare height below the last card, so the cards stay packed at the top.
    list->addStretch();
    column->addWidget(scroll, 1);
}

} // namespace nuvela

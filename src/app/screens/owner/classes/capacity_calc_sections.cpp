/*
 * Builds the static cards of the daycare capacity page and two calculators that answer while the
 * user types. The free functions return ready widgets whose children belong to their Qt parents;
 * the calculators reuse several of them. Both calculators work the same way: a signal from an
 * input updates a stored value, the capacity functions derive an optional result, and redraw()
 * shows the result block or hides it when there is none. The law's figures in the two legal
 * sections and in the protected-room hint are plain text, separate from the values the capacity
 * functions return, so a change in the law has to be made in both places.
 */
#include "screens/owner/classes/capacity_calc_sections.h"

#include "services/children/capacity_calculation.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace capacity_ui {

// The frame owns the layout, so a caller only fills *column and must not delete it. Null is
// accepted for a caller that needs no access to the layout.
QFrame *card(QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new CardFrame(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    layout->setSpacing(AppTheme::Space::m);
    if (column)
        *column = layout;
    return frame;
}

// Stacks the caption over the field and returns the box that holds both; place the box in a
// layout, not the field. The caption also becomes the field's accessible name, so a screen reader
// announces it, since the label above is not linked to the field as a buddy.
QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    auto *label = new QLabel(caption, box);
    label->setProperty("textStyle", u"labelMedium"_s);
    column->addWidget(label);
    // Takes the field away from the parent it was created with: from here on the box owns it and
    // deletes it.
    field->setParent(box);
    // A name the caller has set beforehand wins over the caption.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption);
    column->addWidget(field);
    return box;
}

// The object name is what findChild() and style sheets can address, so it should stay unique
// within the page.
QLineEdit *smallField(QWidget *parent, const QString &name, bool centred)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    if (centred)
        field->setAlignment(Qt::AlignCenter);
    // The @ tokens are not Qt style sheet syntax. They have to go through AppTheme::setStyle; a
    // plain setStyleSheet would fail to parse them.
    AppTheme::setStyle(field, u"QLineEdit { padding: 8px; font-size: @fs(15); border-radius: 10px; }"_s);
    return field;
}

// The text may be empty and filled in later, as the single-room calculator does with its
// explanation line.
QLabel *greyText(const QString &text, QWidget *parent, const QString &textStyle)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("textStyle", textStyle);
    AppTheme::setStyle(label, u"color: @muted;"_s);
    return label;
}

QWidget *header(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"CapacityHeader"_s);
    // The id selector keeps the gradient on the frame itself. A rule without a selector would also
    // reach the child labels, and each would paint a gradient of its own. The gradient runs from
    // the top left corner (0,0) to the bottom right (1,1).
    AppTheme::setStyle(frame,
                       u"#CapacityHeader { border-radius: 16px; background: qlineargradient(x1:0, y1:0,"
                       u" x2:1, y2:1, stop:0 @offlineTint, stop:1 @offlineBox); }"_s);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::l, AppTheme::Space::xl, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::xs);
    auto *title = new QLabel(u"מחשבון תקינה מלא למעונות יום"_s, frame);
    title->setProperty("textStyle", u"titleLarge"_s);
    title->setWordWrap(true);
    auto *subtitle = new QLabel(u"בדיקת עמידה בתקנות חוק הפיקוח על מעונות יום, התשפ\"א-2021"_s, frame);
    subtitle->setProperty("textStyle", u"bodyMedium"_s);
    subtitle->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(subtitle);
    return frame;
}

// Lays the ratios out as a grid of labels. The cells are literals and are not read from the
// capacity table, so they must be kept equal to it and to the prose in legalBasis() by hand.
ExpandableSection *legalReference(QWidget *parent)
{
    auto *section = new ExpandableSection(u"בסיס חוקי — יחסי תקינה"_s, u"info_circle"_s, parent);
    section->setObjectName(u"CapacityLegalReference"_s);
    auto *table = new QWidget(section);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // Each row below follows the order of these headings: age group, regular ratio, extended
    // ratio, most children, square metres per child. The first row reads: 0-15 months, one carer
    // per 6 children or per 5 when extended, 20 children or 22 with approval, 2.8 square metres
    // each. A new column needs an entry in the headings and in each row.
    const QStringList head{u"קבוצת גיל"_s, u"רגילה"_s, u"מורחבת"_s, u"מקס׳ ילדים"_s, u"מ\"ר/ילד"_s};
    const QList<QStringList> rows{
        {u"0-15 חודש"_s, u"1:6"_s, u"1:5"_s, u"20 (22)"_s, u"2.8"_s},
        {u"15-24 חודש"_s, u"1:9"_s, u"1:8"_s, u"24 (28)"_s, u"2.6"_s},
        {u"24-36 חודש"_s, u"1:11"_s, u"1:10"_s, u"30 (33)"_s, u"2.2"_s},
    };
    // The cells have no grid lines of their own: with zero spacing in the grid, the heading's
    // background and the bottom borders of neighbouring cells join into unbroken stripes.
    const auto cell = [table](const QString &text, bool headRow, bool bold) {
        auto *label = new QLabel(text, table);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setProperty("textStyle", u"bodySmall"_s);
        // The || binds tighter than the ?:, so either flag gives the heavy weight. It is appended
        // after the other declarations, which is why both base strings end with a semicolon.
        const QString weight = bold || headRow ? u"font-weight: 700;"_s : QString();
        AppTheme::setStyle(label,
                           (headRow ? u"background: @divider; color: @text; padding: 6px 2px;"_s
                                    : u"color: @text; padding: 6px 2px; border-bottom: 1px solid @divider;"_s)
                               + weight);
        return label;
    };
    // Column 0 is the leading column: Qt mirrors a grid under a right-to-left layout direction, so
    // the age group then stands at the right edge.
    for (int c = 0; c < head.size(); ++c)
        grid->addWidget(cell(head.at(c), true, false), 0, c);
    for (int r = 0; r < rows.size(); ++r) {
        // Grid row 0 holds the headings, hence r + 1: the infants' row, r = 0, lands in grid row
        // 1. Columns 1 and 2, the two ratios, are set in bold.
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->addWidget(cell(rows.at(r).at(c), false, c == 1 || c == 2), r + 1, c);
    }
    section->body()->addWidget(table);
    section->body()->addWidget(greyText(u"* מספרים בסוגריים = עם אישור ממונה"_s, section));
    section->body()->addWidget(
        greyText(u"מקור: חוק הפיקוח על מעונות יום לפעוטות, התשפ\"א-2021, תוספת ראשונה"_s, section));
    return section;
}

// Holds prose only, with no link to the calculators. It repeats the ratios, group limits and areas
// of legalReference(), so the two sections have to be edited together.
ExpandableSection *legalBasis(QWidget *parent)
{
    auto *section = new ExpandableSection(u"בסיס חוקי — חוק הפיקוח על מעונות יום, התשפ\"א-2021"_s, u"gavel"_s, parent);
    section->setObjectName(u"CapacityLegalBasis"_s);
    auto *intro = new QLabel(u"חוק הפיקוח על מעונות יום לפעוטות, התשפ\"א-2021, מסדיר את פעילותם של מעונות יום לילדים "
                             u"עד גיל 3. החוק קובע תקנים מחייבים ליחסי תקינה (מספר מטפלות לילד), מגבלות על גודל "
                             u"קבוצה, ודרישות שטח מינימלי לילד."_s,
                             section);
    intro->setWordWrap(true);
    intro->setProperty("textStyle", u"bodyMedium"_s);
    auto *rulesTitle = new QLabel(u"עיקרי התקנות:"_s, section);
    rulesTitle->setProperty("textStyle", u"titleSmall"_s);
    // The literals join into one string for a single label, and the blank lines between the rules
    // come from \n\n. QLabel keeps these only for plain text: a tag in the first line would make
    // it detect rich text, where line breaks collapse into spaces.
    const QString rules =
        u"1. יחס מטפלת:ילדים — נקבע לפי קבוצת גיל וסוג תקינה (רגילה/מורחבת). בתקינה רגילה: 1:6 לתינוקות, 1:9 "
        u"לפעוטות, 1:11 לבוגרים. בתקינה מורחבת (שעות פעילות ארוכות יותר): היחסים מחמירים יותר.\n\n"
        u"2. מקסימום ילדים בקבוצה — תינוקות: 20 (22 באישור), פעוטות: 24 (28 באישור), בוגרים: 30 (33 באישור). "
        u"חריגה מעבר למספרים באישור — אסורה.\n\n"
        u"3. שטח מינימלי — 2.8 מ\"ר לתינוק, 2.6 מ\"ר לפעוט, 2.2 מ\"ר לבוגר. השטח הנמדד הוא שטח חדר הפעילות "
        u"בלבד.\n\n"
        u"4. מינימום 2 מטפלות — בכל קבוצה עם 7 ילדים ומעלה חייבות להיות לפחות 2 מטפלות.\n\n"
        u"5. קבוצה מעורבת — כאשר הכיתה מכילה ילדים מקבוצות גיל שונות, החישוב נעשה לפי השכבה השלטת או לפי חישוב "
        u"משוקלל — הנוסחה המחמירה יותר."_s;
    section->body()->addWidget(intro);
    section->body()->addWidget(rulesTitle);
    section->body()->addWidget(greyText(rules, section, u"bodyMedium"_s));
    auto *closing =
        new QLabel(u"המחשבון מבוסס על התוספת הראשונה לחוק. יש לעקוב אחרי עדכוני חקיקה ותקנות הממונה."_s, section);
    closing->setWordWrap(true);
    closing->setProperty("textStyle", u"bodyMedium"_s);
    section->body()->addWidget(closing);
    return section;
}

} // namespace capacity_ui

namespace {

// Appends an icon and a wrapping title to the end of the column. The widgets get their parent
// directly because the row has none until addLayout() takes it over; pass the widget on which the
// column is installed. The returned row lets a caller add more after the title.
QHBoxLayout *titleRow(QVBoxLayout *column, const QString &iconName, const QString &title, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
    row->addWidget(icon);
    auto *label = new QLabel(title, parent);
    label->setProperty("textStyle", u"titleMedium"_s);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    column->addLayout(row);
    return row;
}

} // namespace

// regType is kept and asked again on each calculation, so the answer follows the page's current
// choice, but only once something here triggers a calculation. It must hold a callable, as calling
// an empty std::function throws. The starting key is infants, while the box starts on its first
// entry, so the table's list of groups has to begin with infants for the two to agree.
SingleClassCalculator::SingleClassCalculator(std::function<QString()> regType, QWidget *parent)
    : CardFrame(parent),
      m_regType(std::move(regType)),
      m_ageGroupKey(capacity::kInfants)
{
    setObjectName(u"SingleClassCalculator"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    titleRow(column, u"calculator"_s, u"מחשבון תפוסה לכיתה בודדת"_s, this);
    column->addWidget(capacity_ui::greyText(u"בחר קבוצת גיל והזן שטח חדר — תקבל מספר ילדים מרבי"_s, this));

    m_ageGroup = new QComboBox(this);
    m_ageGroup->setObjectName(u"SingleClassAgeGroup"_s);
    // The visible text is the label from the regular table, whatever regulation type is chosen;
    // the group key travels as item data and is what the slot below reads back. Each listed group
    // must have an entry in the regular table, since the lookup is dereferenced directly.
    for (const QString &group : capacity::ageGroupsOfTable())
        m_ageGroup->addItem(capacity::standardFor(capacity::kStandard, group)->label, group);
    m_area = capacity_ui::smallField(this, u"SingleClassArea"_s, true);
    setDirection(m_area, Direction::digits);
    auto *inputs = new QHBoxLayout;
    inputs->setSpacing(AppTheme::Space::m);
    // The stretch factors share the width 3 to 2: of 500 free pixels the age group gets about 300
    // and the area about 200.
    inputs->addWidget(capacity_ui::captioned(u"קבוצת גיל"_s, m_ageGroup, this), 3);
    inputs->addWidget(capacity_ui::captioned(u"שטח (מ\"ר)"_s, m_area, this), 2);
    column->addLayout(inputs);

    // The figure and its explanation share one container so that redraw() can show or hide them
    // together.
    m_resultBox = new QWidget(this);
    auto *resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(AppTheme::Space::xs);
    auto *box = new QFrame(m_resultBox);
    box->setObjectName(u"SingleClassResultBox"_s);
    AppTheme::setStyle(box, u"#SingleClassResultBox { background: @offlineTint; border-radius: 10px; }"_s);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *people = new QLabel(box);
    people->setPixmap(appIcon(u"people"_s, QColor::fromRgb(AppTheme::kOfflineBlue)).pixmap(24, 24));
    boxRow->addWidget(people);
    m_resultLabel = new QLabel(box);
    m_resultLabel->setObjectName(u"SingleClassResult"_s);
    m_resultLabel->setProperty("textStyle", u"titleMedium"_s);
    AppTheme::setStyle(m_resultLabel, u"font-weight: 700;"_s);
    boxRow->addWidget(m_resultLabel, 1);
    resultColumn->addWidget(box);
    m_explanation = capacity_ui::greyText(QString(), m_resultBox);
    m_explanation->setObjectName(u"SingleClassExplanation"_s);
    m_explanation->setAlignment(Qt::AlignCenter);
    resultColumn->addWidget(m_explanation);
    column->addWidget(m_resultBox);

    // activated fires only on a choice by the user. Code that sets the box's index has to update
    // m_ageGroupKey and call calculate() itself.
    connect(m_ageGroup, &QComboBox::activated, this, [this] {
        m_ageGroupKey = m_ageGroup->currentData().toString();
        calculate();
    });
    // Unlike activated above, textChanged also fires when code sets the text, so filling the field
    // from code recalculates too.
    connect(m_area, &QLineEdit::textChanged, this, [this] { calculate(); });
    // With no result yet, this hides the result box before the card is first shown.
    redraw();
}

// Runs on each change of the age group or the area. When the regulation type has no standard for
// the chosen group it returns early, leaving the previous result and what is on screen as they
// were.
void SingleClassCalculator::calculate()
{
    const QString regType = m_regType();
    if (!capacity::standardFor(regType, m_ageGroupKey))
        return;
    // The raw text is handed over unparsed. An input that yields no number of children comes back
    // as an empty optional, which redraw() turns into a hidden box.
    m_result = capacity::singleClassResult(regType, m_ageGroupKey, m_area->text());
    redraw();
}

// Visibility is set first and the early return follows, because *m_result may be read only when a
// value exists. The labels keep their old text while hidden and are rewritten before the next
// result can be seen, as painting waits for the event loop.
void SingleClassCalculator::redraw()
{
    m_resultBox->setVisible(m_result.has_value());
    if (!m_result)
        return;
    m_resultLabel->setText(u"מקסימום ילדים: "_s + QString::number(*m_result));
    // The explanation is built from the same type, group and area text as the result, so it must
    // be refreshed together with it; changing one of these without calculate() would make the two
    // disagree.
    m_explanation->setText(capacity::singleClassExplanation(m_regType(), m_ageGroupKey, m_area->text(), *m_result));
}

namespace {

// One figure of the shelter's results: an icon, the number, the caption.
QLabel *shelterFigure(QHBoxLayout *row, const QString &iconName, const QString &caption, const QString &name,
                      QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xxs);
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kDestructive)).pixmap(28, 28));
    icon->setAlignment(Qt::AlignCenter);
    auto *number = new QLabel(box);
    number->setObjectName(name);
    number->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(number, u"color: @destructive; font-size: @fs(28); font-weight: 700;"_s);
    auto *label = new QLabel(caption, box);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("textStyle", u"bodySmall"_s);
    column->addWidget(icon);
    column->addWidget(number);
    column->addWidget(label);
    // Each figure is added with the same stretch, so the two share the row's width evenly.
    row->addWidget(box, 1);
    // Only the number changes later; the icon and the caption are fixed, so the caller keeps just
    // this label.
    return number;
}

} // namespace

// Builds the whole card once; afterwards only texts and the visibility of the results change. The
// state is two values, m_mode and m_sqm, and each slot updates one of them and then calls
// redraw(), which derives the rest.
ShelterCalculator::ShelterCalculator(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"ShelterCalculator"_s);
    AppTheme::setStyle(this, u"#ShelterCalculator { background: @errorTint; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    titleRow(column, u"shield_tick"_s, u"🛡️ מחשבון מרחב מוגן (חירום)"_s, this);
    auto *source = new QLabel(u"לפי מכתב פיקוד העורף — מפתחות מיגון במוסדות חינוך"_s, this);
    source->setWordWrap(true);
    source->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(source, u"color: @errorStrong;"_s);
    column->addWidget(source);

    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(AppTheme::Space::s);
    auto *modeLabel = new QLabel(u"מתאר שהייה:"_s, this);
    modeLabel->setProperty("textStyle", u"labelLarge"_s);
    modeRow->addWidget(modeLabel);
    // In an exclusive group a click on the checked button cannot uncheck it, so one mode stays
    // chosen at all times.
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const QString segment =
        u"QPushButton { background: @surface; color: @text; border: 1px solid @border; border-radius: 10px;"
        u" padding: 8px 14px; font-size: @fs(14); font-weight: 500; }"
        u"QPushButton:checked { background: @chipSelected; border: 1px solid @main; font-weight: 700; }"_s;
    m_short = new QPushButton(u"🟢🟡 קצרה"_s, this);
    m_short->setObjectName(u"ShelterShort"_s);
    m_long = new QPushButton(u"🟠 ארוכה"_s, this);
    m_long->setObjectName(u"ShelterLong"_s);
    for (QPushButton *button : {m_short, m_long}) {
        button->setCheckable(true);
        AppTheme::setStyle(button, segment);
        m_modes->addButton(button);
        modeRow->addWidget(button);
    }
    // Only marks the button. setChecked() does not emit buttonClicked, so m_mode is not set here
    // and has to start out as the short stay for the buttons and the text to match.
    m_short->setChecked(true);
    modeRow->addStretch();
    column->addLayout(modeRow);

    auto *descriptionBox = new QFrame(this);
    descriptionBox->setObjectName(u"ShelterModeBox"_s);
    AppTheme::setStyle(descriptionBox, u"#ShelterModeBox { background: @surface; border-radius: 10px; }"_s);
    auto *descriptionColumn = new QVBoxLayout(descriptionBox);
    descriptionColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m,
                                          AppTheme::Space::s);
    m_description = new QLabel(descriptionBox);
    m_description->setObjectName(u"ShelterModeDescription"_s);
    m_description->setWordWrap(true);
    m_description->setProperty("textStyle", u"bodySmall"_s);
    descriptionColumn->addWidget(m_description);
    column->addWidget(descriptionBox);

    auto *areaRow = new QHBoxLayout;
    auto *areaLabel = new QLabel(u"גודל מרחב מוגן (מ\"ר):"_s, this);
    areaLabel->setProperty("textStyle", u"labelLarge"_s);
    areaRow->addWidget(areaLabel);
    m_area = capacity_ui::smallField(this, u"ShelterArea"_s, true);
    // This field is not wrapped by captioned(), which would have named it, so the accessible name
    // is set by hand from the label beside it.
    m_area->setAccessibleName(areaLabel->text());
    m_area->setMaximumWidth(AppTheme::scaledPx(110));
    setDirection(m_area, Direction::digits);
    areaRow->addWidget(m_area);
    areaRow->addStretch();
    column->addLayout(areaRow);

    // Everything that depends on a valid area sits in this one frame, so hiding it removes title,
    // figures, mix and conditions at once. The mode description stays outside because it applies
    // without an area.
    m_results = new QFrame(this);
    m_results->setObjectName(u"ShelterResults"_s);
    AppTheme::setStyle(m_results,
                       u"#ShelterResults { background: @surface; border: 1px solid @error;"
                       u" border-radius: 12px; }"_s);
    auto *results = new QVBoxLayout(m_results);
    results->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    results->setSpacing(AppTheme::Space::s);
    m_resultsTitle = new QLabel(m_results);
    m_resultsTitle->setObjectName(u"ShelterResultsTitle"_s);
    m_resultsTitle->setProperty("textStyle", u"titleSmall"_s);
    m_resultsTitle->setWordWrap(true);
    results->addWidget(m_resultsTitle);
    auto *figures = new QHBoxLayout;
    m_childrenOnly = shelterFigure(figures, u"child"_s, u"ילדים בלבד"_s, u"ShelterChildrenOnly"_s, m_results);
    m_adultsOnly = shelterFigure(figures, u"person"_s, u"מבוגרים בלבד"_s, u"ShelterAdultsOnly"_s, m_results);
    results->addLayout(figures);
    auto *line = new QFrame(m_results);
    line->setFixedHeight(1);
    AppTheme::setStyle(line, u"background: @divider;"_s);
    results->addWidget(line);
    auto *mixCaption = new QLabel(u"תמהיל מומלץ (2 מבוגרים מינימום):"_s, m_results);
    mixCaption->setProperty("textStyle", u"bodyMedium"_s);
    results->addWidget(mixCaption);
    m_mix = new QLabel(m_results);
    m_mix->setObjectName(u"ShelterMix"_s);
    m_mix->setProperty("textStyle", u"titleMedium"_s);
    results->addWidget(m_mix);
    results->addWidget(capacity_ui::greyText(
        u"יחס 1:6 (תינוקות — הכי זהיר). עבור פעוטות (1:9) או בוגרים (1:11) — אפשר יותר ילדים."_s, m_results));
    auto *condition = new QLabel(u"תנאי: מצליחים לסגור את דלת המרחב המוגן או המקלט.\n"
                                 u"לפי חוק הפיקוח — מינימום 2 מטפלות, יחס מטפלת:ילדים לפי גיל."_s,
                                 m_results);
    condition->setWordWrap(true);
    condition->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(condition, u"color: @errorStrong; font-style: italic;"_s);
    results->addWidget(condition);
    column->addWidget(m_results);

    // A button other than the long one counts as the short stay, so a third mode would need its
    // own case here and in the texts of redraw(). Clicking the mode already chosen just redraws
    // the same content.
    connect(m_modes, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        m_mode = button == m_long ? u"long"_s : u"short"_s;
        redraw();
    });
    // The area is parsed once here and kept, so a change of mode recalculates from m_sqm without
    // reading the field again.
    connect(m_area, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_sqm = capacity::decimalFromText(text);
        redraw();
    });
    // Fills in the mode description, which is still empty at this point, and sets the first
    // visibility of the results.
    redraw();
}

// Returns null when the last redraw() had no figures. isHidden() reports only the frame's own
// explicit state; isVisible() would also be false while the page or a parent is not on screen,
// even with results present.
QWidget *ShelterCalculator::resultsBox() const
{
    return m_results->isHidden() ? nullptr : m_results;
}

// Runs in two parts: the description is rewritten for the current mode on each call, and the
// results only when the area gives figures. Without figures it hides the frame and stops before
// the optional is dereferenced.
void ShelterCalculator::redraw()
{
    const capacity::ShelterRates rates = capacity::shelterRates(m_mode);
    // Ends at the adult's number without its unit, because both descriptions below append the unit
    // along with their own closing words.
    const QString areas =
        u"ילד: "_s + QString::number(rates.child) + u" מ\"ר | מבוגר: "_s + QString::number(rates.adult);
    m_description->setText(m_mode == u"long"_s
                               ? u"🟠 מדרג כתום — שהייה בתוך מרחב מוגן תקני\n"_s
                                   + areas + u" מ\"ר | פעילות חינוכית בתוך המרחב"_s
                               : u"🟢🟡 מדרג ירוק/צהוב — בסמיכות למרחב מוגן\n"_s
                                   + areas + u" מ\"ר | כניסה בהתרעה בלבד"_s);
    const std::optional<capacity::ShelterFigures> figures = capacity::shelterFigures(m_mode, m_sqm);
    m_results->setVisible(figures.has_value());
    if (!figures)
        return;
    m_resultsTitle->setText(u"📊 תוצאות — "_s
                            + (m_mode == u"long"_s ? u"שהייה ארוכה (פעילות חינוכית)"_s : u"שהייה קצרה (התרעה)"_s));
    m_childrenOnly->setText(QString::number(figures->childrenOnly));
    m_adultsOnly->setText(QString::number(figures->adultsOnly));
    m_mix->setText(QString::number(figures->mixChildren) + u" ילדים + "_s + QString::number(figures->mixAdults)
                   + u" מבוגרים"_s);
}

} // namespace nuvela

#include "moc_capacity_calc_sections.cpp"

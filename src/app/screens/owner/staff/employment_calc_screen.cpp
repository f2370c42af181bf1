/*
 * Builds the working-week calculator page and keeps it in step with three pieces of state: the
 * settings, the list of days and the last result. Controls call the setters, which change that
 * state first and then redraw the affected parts from it, so the widgets never hold the truth
 * themselves. Day cards are thrown away and built anew on most changes, while typing hours
 * refreshes just one net line. The result is computed by the button alone; a changed setting
 * clears it, and a changed day leaves it standing. The sums themselves come from the
 * employment_calc namespace.
 */
#include "screens/owner/staff/employment_calc_screen.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ec = employment_calc;

namespace {

const QString kEmploymentCalcTitle = u"מחשבון אחוזי משרה"_s;

// QColor::name() gives the #rrggbb form and drops the alpha, so 0xFF102030 becomes #102030, ready
// to be put into a style string.
QString calcHex(quint32 argb)
{
    return QColor::fromRgba(argb).name();
}

// The style selector uses the object name, so the border applies to this frame and not to the
// labels and frames inside it. That needs a name unique on the page. The frame has no parent yet:
// the layout it is added to gives it one, and with it an owner.
QFrame *calcCard(const QString &name)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    AppTheme::setStyle(frame,
                       u"#%1 { background: white; border: 1px solid @border; border-radius: 12px; }"_s.arg(name));
    return frame;
}

// Both parts are padded to two digits, so five past seven reads 07:05.
QString timeText(const QTime &time)
{
    return u"%1:%2"_s.arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Takes the shortest text that reads back as the same number and adds .0 to a whole one: 8 becomes
// 8.0, while 8.6 stays 8.6. The hours field starts with this text.
QString hoursText(double hours)
{
    QString out = QString::number(hours, 'g', QLocale::FloatingPointShortest);
    if (!out.contains(u'.'))
        out += u".0"_s;
    return out;
}

} // namespace

// The order matters. The settings card fills m_segments before renderSegments() runs, and both
// m_days and m_daysColumn must exist before rebuildDays() makes the cards. These two calls at the
// end bring the finished widgets in line with the default settings.
EmploymentCalcScreen::EmploymentCalcScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmploymentCalcScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A QWidget subclass paints a style sheet background only with this attribute; without it the
    // page colour would not show.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#EmploymentCalcScreen { background: @page; }"_s);
    m_days = ec::buildDays(m_settings.sector, m_settings.daysPerWeek);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new NuvelaAppBar(kEmploymentCalcTitle, this);
    outer->addWidget(m_bar);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"EmploymentCalcScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"EmploymentCalcBody"_s);
    ScreenA11y::body(content, kEmploymentCalcTitle);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xl);
    column->setSpacing(AppTheme::Space::m);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    column->addWidget(buildHeader());
    column->addWidget(buildSettings());
    auto *daysHost = new QWidget(content);
    m_daysColumn = new QVBoxLayout(daysHost);
    m_daysColumn->setContentsMargins(0, 0, 0, 0);
    m_daysColumn->setSpacing(AppTheme::Space::s);
    column->addWidget(daysHost);
    m_calculate = new CustomButton(u"חשב אחוזי משרה"_s, content);
    m_calculate->setObjectName(u"EmploymentCalcButton"_s);
    m_calculate->setColor(QColor::fromRgba(AppTheme::kIndigo));
    m_calculate->setFixedHeight(AppTheme::scaledPx(48));
    connect(m_calculate, &QPushButton::clicked, this, &EmploymentCalcScreen::calculate);
    column->addWidget(m_calculate);
    m_results = calcCard(u"EmploymentCalcResults"_s);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    m_resultsColumn->setSpacing(AppTheme::Space::s);
    // There is no result yet. renderResults() shows the panel once m_result holds one and hides it
    // again when a setting clears it.
    m_results->hide();
    column->addWidget(m_results);
    column->addWidget(buildLegalReference());
    // The stretch takes the spare height on a tall window, so the cards stay at the top instead of
    // spreading apart.
    column->addStretch();

    renderSegments();
    rebuildDays();
}

EmploymentCalcScreen::~EmploymentCalcScreen() = default;

// ---- Building ----

QWidget *EmploymentCalcScreen::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(kEmploymentCalcTitle, header);
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(title, u"color: %1; font-weight: bold; font-size: @fs(20);"_s.arg(calcHex(AppTheme::kIndigo)));
    auto *subtitle = new QLabel(u"לפי חוק שעות עבודה ומנוחה וצו ההרחבה 2018"_s, header);
    subtitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(13);"_s);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    return header;
}

// Makes one selector: a caption over a row of buttons. The buttons of all selectors land in the
// one list m_segments, so renderSegments() and segment() tell them apart by value alone. A value
// must therefore not occur in two selectors.
QWidget *EmploymentCalcScreen::toggleRow(const QString &caption, const QList<std::pair<QString, QString>> &options)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::xxs);
    auto *label = new QLabel(caption, row);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    layout->addWidget(label);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto &[value, text] : options) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(u"EmploymentCalcSegment_"_s + value);
        // The value is kept on the button itself because the visible text is only for reading;
        // renderSegments() and segment() compare this property.
        button->setProperty("value", value);
        // A click flips a checkable button, so pressing the chosen segment would switch it off.
        // The setter called by the click ends in renderSegments(), which checks it again.
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { background: white; color: @text; border: 1px solid @indigoBorder;"
                           " padding: 8px 6px; font-size: @fs(13); }"
                           " QPushButton:checked { background: %1; color: white; font-weight: bold; }"_s.arg(
                               calcHex(AppTheme::kIndigo)));
        // The value refers into the options list, a temporary of the caller, so the handler takes
        // its own copy to outlive it.
        const QString chosen = value;
        // The caption decides which setter runs, and the last branch takes whatever is neither of
        // the first two. A caption changed in buildSettings() must be changed here as well, and a
        // fourth selector needs its own branch.
        connect(button, &QPushButton::clicked, this, [this, caption, chosen] {
            if (caption == u"מגזר")
                setSector(chosen);
            else if (caption == u"ימי עבודה")
                setDaysPerWeek(chosen.toInt());
            else
                setInputMode(chosen);
        });
        segments->addWidget(button, 1);
        m_segments.append(button);
    }
    layout->addLayout(segments);
    return row;
}

QWidget *EmploymentCalcScreen::buildSettings()
{
    QFrame *frame = calcCard(u"EmploymentCalcSettings"_s);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    layout->setSpacing(AppTheme::Space::s);
    // The values are the strings stored in the settings, apart from the day count, which the click
    // handler turns into a number. The texts beside them are only shown.
    layout->addWidget(
        toggleRow(u"מגזר"_s, {{u"private"_s, u"פרטי (42 שעות)"_s}, {u"public"_s, u"ציבורי (40 שעות)"_s}}));
    layout->addWidget(toggleRow(u"ימי עבודה"_s, {{u"5"_s, u"5 ימים"_s}, {u"6"_s, u"6 ימים"_s}}));
    layout->addWidget(toggleRow(u"אופן הזנה"_s, {{u"range"_s, u"משעה עד שעה"_s}, {u"hours"_s, u"מספר שעות"_s}}));
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(u"הפחתת הפסקה אוטומטית"_s, frame);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(14);"_s);
    auto *subtitle = new QLabel(u"מעל 6 שעות: הפחתת 45 דקות (סעיף 20)"_s, frame);
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_breakSwitch = new QCheckBox(frame);
    m_breakSwitch->setObjectName(u"EmploymentCalcBreak"_s);
    m_breakSwitch->setAccessibleName(u"הפחתת הפסקה אוטומטית"_s);
    // The state is set before the signal is connected. A toggled signal at this point would run
    // setDeductBreak(), which rebuilds day cards in a column the constructor has not made yet.
    m_breakSwitch->setChecked(m_settings.deductBreak);
    AppTheme::setSwitchLook(m_breakSwitch);
    AppTheme::setStyle(m_breakSwitch, u"QCheckBox::indicator:checked { background: @indigo; }"_s);
    connect(m_breakSwitch, &QCheckBox::toggled, this, &EmploymentCalcScreen::setDeductBreak);
    row->addWidget(m_breakSwitch, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return frame;
}

// Builds a card from the state as it is now. It does not update itself: a change of the day goes
// through setDay(), which replaces the cards. The object names inside repeat from card to card, so
// the lookups below always search within one card.
QWidget *EmploymentCalcScreen::buildDayCard(int position)
{
    const ec::DayData &day = m_days.at(position);
    const QString name = u"EmploymentCalcDay%1"_s.arg(position);
    auto *frame = new QFrame;
    frame->setObjectName(name);
    AppTheme::setStyle(
        frame,
        day.works
            ? u"#%1 { background: white; border: 1.5px solid @indigoBorderStrong; border-radius: 12px; }"_s.arg(name)
            : u"#%1 { background: @restDayTint; border: 1px solid @handle; border-radius: 12px; }"_s.arg(name));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    layout->setSpacing(AppTheme::Space::s);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(ec::dayTitle(position), frame);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    top->addWidget(title, 1);
    auto *works = new QCheckBox(frame);
    works->setObjectName(u"EmploymentCalcDaySwitch"_s);
    works->setAccessibleName(ec::dayTitle(position));
    // Set before the connection below. Otherwise building a working day would fire toggled, call
    // setDay() and start another rebuild from inside this one.
    works->setChecked(day.works);
    // The day is read when the switch is used, not when the card was built, so hours typed since
    // then are kept. The handler changes one flag in a copy and hands the whole day to setDay().
    connect(works, &QCheckBox::toggled, this, [this, position](bool on) {
        ec::DayData changed = m_days.at(position);
        changed.works = on;
        setDay(position, changed);
    });
    top->addWidget(works);
    layout->addLayout(top);
    // A rest day ends here, with title and switch only. Its time buttons, hours field and net
    // label do not exist, and the lookups for them return null.
    if (!day.works)
        return frame;

    if (m_settings.inputMode == u"range") {
        auto *times = new QHBoxLayout;
        // The first pass makes the start column and the second the end column, so one body serves
        // both and the flag goes on to pickTime().
        for (const bool end : {false, true}) {
            auto *column = new QVBoxLayout;
            column->setSpacing(AppTheme::Space::xxs);
            auto *label = new QLabel(end ? u"עד"_s : u"מ-"_s, frame);
            AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
            auto *button = new QPushButton(timeText(end ? day.end : day.start), frame);
            button->setObjectName(end ? u"EmploymentCalcEnd"_s : u"EmploymentCalcStart"_s);
            button->setAccessibleName(end ? u"עד"_s : u"מ-"_s);
            button->setCursor(Qt::PointingHandCursor);
            setDirection(button, Direction::digits);
            AppTheme::setStyle(button,
                               u"QPushButton { background: @indigoTint; color: @text; border: 1px solid @indigoBorder;"
                               " border-radius: 8px; padding: 8px; font-size: @fs(15); }"_s);
            connect(button, &QPushButton::clicked, this, [this, position, end] { pickTime(position, end); });
            column->addWidget(label);
            column->addWidget(button);
            times->addLayout(column, 1);
        }
        layout->addLayout(times);
    } else {
        auto *label = new QLabel(u"שעות"_s, frame);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
        layout->addWidget(label);
        auto *field = new QLineEdit(hoursText(day.hours), frame);
        field->setObjectName(u"EmploymentCalcHours"_s);
        field->setAccessibleName(u"שעות"_s);
        field->setAlignment(Qt::AlignCenter);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setMinimumHeight(AppTheme::scaledPx(40));
        setDirection(field, Direction::digits);
        // textEdited fires for typing and not for setText. Empty text, a word or a comma as in 8,5
        // does not parse and counts as 0; so do inf and nan, which parse but are not finite. The
        // list is changed directly because setDay() would replace the field being typed in.
        connect(field, &QLineEdit::textEdited, this, [this, position](const QString &typed) {
            bool ok = false;
            const double hours = typed.trimmed().toDouble(&ok);
            // Only this day's line changes: the field keeps its focus and text.
            m_days[position].hours = ok && std::isfinite(hours) ? hours : 0;
            renderNet(position);
        });
        layout->addWidget(field);
    }
    // Left empty here. rebuildDays() fills it through renderNet() once the card is in m_dayCards,
    // where netLabel() looks it up.
    auto *net = new QLabel(frame);
    net->setObjectName(u"EmploymentCalcNet"_s);
    net->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(net, u"color: %1; font-size: @fs(14); font-weight: bold;"_s.arg(calcHex(AppTheme::kIndigo)));
    layout->addWidget(net);
    return frame;
}

QWidget *EmploymentCalcScreen::buildLegalReference()
{
    auto *section = new ExpandableSection(u"בסיס חוקי ונתוני ייחוס"_s, u"gavel"_s);
    section->setObjectName(u"EmploymentCalcLegal"_s);
    section->setExpanded(false);
    auto *table = new QWidget(section);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(AppTheme::Space::s);
    // Fixed text for reading; no calculation here takes a number from it. The monthly figures are
    // the weekly ones times 52 / 12: 42 gives 182 and 40 gives 173.33. If the rules change, these
    // texts have to be edited by hand.
    const QStringList rows[] = {
        {u"פרמטר"_s, u"מגזר פרטי"_s, u"מגזר ציבורי"_s},
        {u"שעות שבועיות (100%)"_s, u"42"_s, u"40"_s},
        {u"שעות חודשיות (100%)"_s, u"182"_s, u"173.33"_s},
        {u"יום רגיל (5 ימים, נטו)"_s, u"8 שעות 36 דקות"_s, u"8 שעות"_s},
        {u"הפסקה (מעל 6 שעות)"_s, u"45 דקות"_s, u"45 דקות"_s},
        {u"תחולה"_s, u"מ-01.04.2018"_s, u"מ-01.09.2024"_s},
    };
    // The first row is the heading and is set in bold. Each row must hold three texts, since the
    // inner loop reads indexes 0 to 2.
    for (int r = 0; r < int(std::size(rows)); ++r)
        for (int c = 0; c < 3; ++c) {
            auto *cell = new QLabel(rows[r].at(c), table);
            AppTheme::setStyle(cell,
                               r == 0 ? u"color: @text; font-weight: bold; font-size: @fs(13);"_s
                                      : u"color: @text; font-size: @fs(13);"_s);
            grid->addWidget(cell, r, c);
        }
    section->body()->addWidget(table);
    auto *formula = new QLabel(u"נוסחה: אחוזי משרה = (שעות שבועיות בפועל / שעות שבועיות למשרה מלאה) × 100"_s, section);
    formula->setWordWrap(true);
    AppTheme::setStyle(formula, u"color: @text; font-size: @fs(13);"_s);
    auto *disclaimer = new QLabel(u"* מחשבון זה מספק הערכה כללית. לייעוץ משפטי מחייב יש לפנות לעורך דין."_s, section);
    disclaimer->setWordWrap(true);
    AppTheme::setStyle(disclaimer, u"color: @secondaryText; font-size: @fs(12);"_s);
    section->body()->addWidget(formula);
    section->body()->addWidget(disclaimer);
    return section;
}

// ---- State into the page ----

void EmploymentCalcScreen::rebuildDays()
{
    // The rebuild can be started by a switch on one of these cards, so they are not deleted at
    // once: the sender must outlive its own signal. Hiding them now keeps old and new cards from
    // showing together until the event loop deletes them.
    for (QWidget *old : std::as_const(m_dayCards)) {
        old->hide();
        old->deleteLater();
    }
    m_dayCards.clear();
    for (int position = 0; position < m_days.size(); ++position) {
        QWidget *built = buildDayCard(position);
        m_daysColumn->addWidget(built);
        m_dayCards.append(built);
        // Must follow the append above, because the label is found through m_dayCards.
        renderNet(position);
    }
}

// Writes the net hours of one day from the current state. On a rest day there is no label and
// nothing happens.
void EmploymentCalcScreen::renderNet(int position)
{
    if (QLabel *net = netLabel(position))
        net->setText(ec::netHoursText(m_days.at(position), m_settings));
}

// Checks each button whose value equals one of the three current settings. With private, 5 and
// range chosen, exactly those three light up. The day count is compared as text because the
// buttons store text.
void EmploymentCalcScreen::renderSegments()
{
    const QString days = QString::number(m_settings.daysPerWeek);
    for (QPushButton *button : std::as_const(m_segments)) {
        const QString value = button->property("value").toString();
        button->setChecked(value == m_settings.sector || value == days || value == m_settings.inputMode);
    }
}

void EmploymentCalcScreen::renderResults()
{
    // Never called from a control of the panel itself, so the old panel goes at once.
    while (QLayoutItem *item = m_resultsColumn->takeAt(0)) {
        // Deletes the widget with its children, then the layout item that held it. What this panel
        // holds is added as widgets; a nested layout added here would leave its own widgets
        // behind.
        delete item->widget();
        delete item;
    }
    // With no result the panel is now empty and hidden, so figure(), percentText() and bandText()
    // return empty strings.
    m_results->setVisible(m_result.has_value());
    if (!m_result)
        return;
    const ec::Result &r = *m_result;
    auto *title = new QLabel(u"תוצאות החישוב"_s, m_results);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(17);"_s);
    m_resultsColumn->addWidget(title);
    auto *figures = new QWidget(m_results);
    auto *grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(AppTheme::Space::s);
    const std::pair<QString, QString> cards[] = {
        {u"שעות שבועיות"_s, ec::oneDecimal(r.weeklyHours)},
        {u"שעות חודשיות"_s, ec::oneDecimal(r.monthlyHours)},
        {u"ימי עבודה"_s, QString::number(r.workingDays)},
        {u"דקות הפסקה"_s, QString::number(r.breakMinutes)},
    };
    for (int i = 0; i < 4; ++i) {
        auto *box = new QFrame(figures);
        box->setObjectName(u"EmploymentCalcFigure"_s);
        // figure() finds a box by this caption, since the four boxes share one object name.
        box->setProperty("caption", cards[i].first);
        AppTheme::setStyle(box, u"#EmploymentCalcFigure { background: @indigoTint; border-radius: 10px; }"_s);
        auto *column = new QVBoxLayout(box);
        auto *value = new QLabel(cards[i].second, box);
        value->setObjectName(u"EmploymentCalcFigureValue"_s);
        value->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(value,
                           u"color: %1; font-weight: bold; font-size: @fs(20);"_s.arg(calcHex(AppTheme::kIndigo)));
        auto *caption = new QLabel(cards[i].first, box);
        caption->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
        column->addWidget(value);
        column->addWidget(caption);
        // Fills two columns row by row: index 0 goes to row 0, column 0, and index 3 to row 1,
        // column 1.
        grid->addWidget(box, i / 2, i % 2);
    }
    m_resultsColumn->addWidget(figures);
    const ec::Band band = ec::bandFor(r.percent);
    auto *bar = new QProgressBar(m_results);
    bar->setObjectName(u"EmploymentCalcBar"_s);
    bar->setRange(0, 1000);
    // The bar has 1000 steps, so tenths of a percent can show: 50 percent is 0.5 and gives 500.
    // More than a full position, say 120 percent, is held at 1000, while the label below still
    // shows the real figure.
    bar->setValue(int(std::clamp(r.percent / 100, 0.0, 1.0) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(AppTheme::scaledPx(12));
    AppTheme::setStyle(bar,
                       u"QProgressBar { background: @saveDoneBox; border: none; border-radius: 6px; }"
                       " QProgressBar::chunk { background: %1; border-radius: 6px; }"_s.arg(calcHex(band.bar)));
    m_resultsColumn->addWidget(bar);
    auto *percent = new QLabel(ec::oneDecimal(r.percent) + u"%"_s, m_results);
    percent->setObjectName(u"EmploymentCalcPercent"_s);
    percent->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(percent, u"color: %1; font-weight: bold; font-size: @fs(26);"_s.arg(calcHex(band.bar)));
    m_resultsColumn->addWidget(percent);
    auto *bandBox = new QLabel(band.text, m_results);
    bandBox->setObjectName(u"EmploymentCalcBand"_s);
    bandBox->setAlignment(Qt::AlignCenter);
    bandBox->setWordWrap(true);
    AppTheme::setStyle(bandBox,
                       u"background: %1; color: %2; border-radius: 10px; padding: 10px;"
                       " font-weight: bold; font-size: @fs(14);"_s.arg(calcHex(band.box), calcHex(band.boxText)));
    m_resultsColumn->addWidget(bandBox);
}

// ---- Actions ----

void EmploymentCalcScreen::setSector(const QString &sector)
{
    // A new sector brings its own default days, so anything entered on the cards is replaced. The
    // state is complete before the first redraw, because the redraws read it.
    m_settings.sector = sector;
    m_days = ec::buildDays(m_settings.sector, m_settings.daysPerWeek);
    m_result.reset();
    renderSegments();
    rebuildDays();
    renderResults();
}

void EmploymentCalcScreen::setDaysPerWeek(int days)
{
    // Only 5 and 6 are possible. A text that is not a number arrives as 0 and becomes 5.
    m_settings.daysPerWeek = days == 6 ? 6 : 5;
    m_days = ec::buildDays(m_settings.sector, m_settings.daysPerWeek);
    m_result.reset();
    renderSegments();
    rebuildDays();
    renderResults();
}

// The days are kept: each one carries both its times and its hours, so switching to the other mode
// and back loses neither. Only the cards change their inputs.
void EmploymentCalcScreen::setInputMode(const QString &mode)
{
    m_settings.inputMode = mode;
    m_result.reset();
    renderSegments();
    rebuildDays();
    renderResults();
}

// Serves the switch and direct callers alike. The cards are rebuilt because their net lines depend
// on the break.
void EmploymentCalcScreen::setDeductBreak(bool on)
{
    m_settings.deductBreak = on;
    // From the switch itself the states already agree. From a direct call the switch is moved with
    // its signals blocked, so that it does not call this method a second time.
    if (m_breakSwitch->isChecked() != on) {
        const QSignalBlocker blocker(m_breakSwitch);
        m_breakSwitch->setChecked(on);
    }
    m_result.reset();
    rebuildDays();
    renderResults();
}

// Replaces the whole day; a position outside the list is ignored.
void EmploymentCalcScreen::setDay(int position, const ec::DayData &day)
{
    if (position < 0 || position >= m_days.size())
        return;
    m_days[position] = day;
    // The results stay as they were until the button is pressed again.
    rebuildDays();
}

// Works on the days as they are at this moment and replaces an earlier result. The button lies
// outside the results panel, which lets renderResults() delete the old contents directly.
void EmploymentCalcScreen::calculate()
{
    m_result = ec::calculate(m_days, m_settings);
    renderResults();
}

// Waits for the time dialog without blocking the page. The position must be valid on entry. The
// chosen time then goes through setDay() like any other change of a day.
QCoro::Task<> EmploymentCalcScreen::pickTime(int position, bool end)
{
    // The page can be closed while the dialog is open; after the wait this pointer is null and no
    // member may be touched.
    const QPointer<EmploymentCalcScreen> self(this);
    const ec::DayData day = m_days.at(position);
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, end ? day.end : day.start);
    // Also ends when the dialog was left without a time, or when the week has become shorter:
    // position 5 exists with six days but not with five.
    if (!self || !picked || position >= m_days.size())
        co_return;
    // The day is read again after the wait, so a change made meanwhile is kept and only the start
    // or the end is replaced.
    ec::DayData changed = m_days.at(position);
    (end ? changed.end : changed.start) = *picked;
    setDay(position, changed);
}

// ---- Reading ----

QPushButton *EmploymentCalcScreen::segment(const QString &value) const
{
    // Returns the first button with this value, or null for an unknown one.
    for (QPushButton *button : m_segments)
        if (button->property("value").toString() == value)
            return button;
    return nullptr;
}

// The pointer is good until the next rebuildDays(), so fetch it anew after any change and do not
// keep it.
QWidget *EmploymentCalcScreen::dayCard(int position) const
{
    return position >= 0 && position < m_dayCards.size() ? m_dayCards.at(position) : nullptr;
}

// Null for an unknown position. Every card has this switch, on rest days too.
QCheckBox *EmploymentCalcScreen::daySwitch(int position) const
{
    QWidget *found = dayCard(position);
    return found ? found->findChild<QCheckBox *>(u"EmploymentCalcDaySwitch"_s) : nullptr;
}

// Null in the hours mode and on a rest day, because the card then has no time buttons.
QPushButton *EmploymentCalcScreen::timeButton(int position, bool end) const
{
    QWidget *found = dayCard(position);
    return found ? found->findChild<QPushButton *>(end ? u"EmploymentCalcEnd"_s : u"EmploymentCalcStart"_s) : nullptr;
}

// Null in the range mode and on a rest day.
QLineEdit *EmploymentCalcScreen::hoursField(int position) const
{
    QWidget *found = dayCard(position);
    return found ? found->findChild<QLineEdit *>(u"EmploymentCalcHours"_s) : nullptr;
}

QLabel *EmploymentCalcScreen::netLabel(int position) const
{
    QWidget *found = dayCard(position);
    return found ? found->findChild<QLabel *>(u"EmploymentCalcNet"_s) : nullptr;
}

// Matches the caption stored on the box and reads the value label inside it. An unknown caption,
// or no result, gives an empty string.
QString EmploymentCalcScreen::figure(const QString &caption) const
{
    for (QFrame *box : m_results->findChildren<QFrame *>(u"EmploymentCalcFigure"_s))
        if (box->property("caption").toString() == caption)
            if (auto *value = box->findChild<QLabel *>(u"EmploymentCalcFigureValue"_s))
                return value->text();
    return {};
}

QString EmploymentCalcScreen::percentText() const
{
    auto *label = m_results->findChild<QLabel *>(u"EmploymentCalcPercent"_s);
    return label ? label->text() : QString();
}

QString EmploymentCalcScreen::bandText() const
{
    auto *label = m_results->findChild<QLabel *>(u"EmploymentCalcBand"_s);
    return label ? label->text() : QString();
}

} // namespace nuvela

#include "moc_employment_calc_screen.cpp"

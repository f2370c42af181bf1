/*
 * Shows the form that creates or edits a class, and keeps a regulation check up to date beside it.
 * Edits to the room size, the capacity and the mixed counts, and changes of the three selectors,
 * lead to recalculate(), which stores a snapshot, writes computed values back into the fields and
 * redraws the panel. m_guard keeps those writes from starting the check again. An existing class
 * is shown at once from what the opener passed, then again from the provider's detail. save()
 * validates the fields, consults the snapshot and sends requestBody() through the provider.
 */
#include "screens/owner/classes/class_form_sheet.h"

#include "providers/owner_provider.h"
#include "screens/owner/classes/class_ui_callout.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/number_text.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/screen_a11y.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using Option = std::pair<QString, QString>;

// The first of each pair is the key that the check and the request use; the second is only shown.
// Order matters in these lists, because classShowValue() falls back to the first entry.
const QList<Option> kAgeGroups{
    {u"0_15"_s, u"תינוקות (לידה עד 15 חודשים)"_s},
    {u"15_24"_s, u"פעוטות (15 עד 24 חודשים)"_s},
    {u"24_plus"_s, u"בוגרים (מעל 24 חודשים)"_s},
    {u"mixed"_s, u"כיתה מעורבת גילאים"_s},
};
const QList<Option> kClassRegulationTypes{
    {u"standard"_s, u"תקינה רגילה"_s},
    {u"extended"_s, u"תקינה מורחבת"_s},
    {u"custom"_s, u"תקינה עצמאית"_s},
};
const QList<Option> kMethods{
    {u"dominant"_s, u"שכבת גיל שלטת (סעיף 5.2ב)"_s},
    {u"weighted"_s, u"שיקלול (תקנות 2021)"_s},
};

bool isOption(const QList<Option> &options, const QString &value)
{
    return std::any_of(options.cbegin(), options.cend(), [&value](const Option &o) { return o.first == value; });
}

// The key is stored as item data, so currentData() gives back what the form keeps. The size policy
// takes the width from the ten-character minimum rather than from the longest label, which lets
// the long Hebrew options fit a narrow sheet.
QComboBox *selector(const QList<Option> &options, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    for (const Option &option : options)
        box->addItem(option.second, option.first);
    return box;
}

// Signals are blocked because refreshSections() calls this from within the selectors' own
// handlers, and a changed index would enter them again. findData() gives -1 for an unknown key,
// which becomes index 0, the first option.
void classShowValue(QComboBox *box, const QString &value)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

QLineEdit *field(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    return label;
}

QLabel *hint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    return label;
}

QWidget *sideBySide(QWidget *parent, const QList<QWidget *> &parts)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    for (QWidget *part : parts)
        layout->addWidget(part, 1, Qt::AlignTop);
    return row;
}

// A whole number typed into a field; `fallback` when it is not one.
qint64 wholeOr(const QLineEdit *edit, qint64 fallback)
{
    return strictWholeNumber(edit->text().trimmed()).value_or(fallback);
}

// The regulation check takes int, while the fields are read as qint64. A value outside the int
// range counts as 0 instead of being cut to some other number: 3000000000 gives 0, 25 gives 25.
int wholeForCheck(const QLineEdit *edit)
{
    const qint64 value = wholeOr(edit, 0);
    return value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min() ? 0 : int(value);
}

QString integerText(const std::optional<qint64> &value, const QString &fallback)
{
    return value ? QString::number(*value) : fallback;
}

// At least one digit after the point: 45 is written 45.0.
QString classDecimalText(double value)
{
    // The shortest form drops a zero fraction, so 45 comes out as "45" and gains ".0", while 45.5
    // already has its point and stays as it is.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

QRgb messageColor(ComplianceMessageType type)
{
    switch (type) {
    case ComplianceMessageType::error:
        return AppTheme::kDestructive;
    case ComplianceMessageType::warning:
        return AppTheme::kDialFire;
    case ComplianceMessageType::success:
        return AppTheme::kCounterHolidayTotal;
    case ComplianceMessageType::info:
        // Info leaves the switch and takes the neutral colour below.
        break;
    }
    return AppTheme::kBlueGrey;
}

} // namespace

ClassFormSheet::ClassFormSheet(OwnerProvider *owner, std::optional<DaycareClass> existing, SavedCallback onSaved,
                               ErrorCallback onError, QWidget *parent)
    : BottomSheet(0.92, parent),
      m_owner(owner),
      m_existing(std::move(existing)),
      m_onSaved(std::move(onSaved)),
      m_onError(std::move(onError))
{
    setObjectName(u"ClassFormSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);
    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(u"ClassFormScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildForm() has to run before the connections and the refresh calls below, since it creates
    // the widgets they use. The scroll area takes ownership of the form, which is built without a
    // parent.
    scroll->setWidget(buildForm());
    content()->addWidget(scroll, 1);

    // Every edit of these fields runs the check again, unless the sheet is
    // writing them itself.
    for (QLineEdit *edit : {m_roomSize, m_capacity, m_mixed0, m_mixed15, m_mixed24}) {
        // m_guard is read when the signal fires, not when it is connected, so one connection
        // serves both the owner's typing and the sheet's own writes.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_guard)
                recalculate();
        });
    }
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refreshSaveButton(); });

    // Fills the form from the copy the opener passed, so that something is shown while
    // readDetail() is still waiting.
    if (m_existing)
        applyClass(*m_existing);
    refreshSections();
    refreshPanel();
    refreshSaveButton();

    const QPointer<ClassFormSheet> self(this);
    // Waits for the event loop, so the opener can connect to detailRead() before it is emitted.
    // For a new class there is nothing to fetch, and the first check runs on the default values.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_existing)
            self->readDetail(self->m_existing->id);
        else
            self->recalculate();
    });
}

ClassFormSheet::~ClassFormSheet() = default;

QWidget *ClassFormSheet::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"ClassForm"_s);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::m);

    m_title = new QLabel(m_existing ? u"עריכת כיתה"_s : u"כיתה חדשה"_s, form);
    m_title->setObjectName(u"ClassFormTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_title, u"color: @heading; font-size: @fs(20); font-weight: bold;"_s);
    column->addWidget(m_title);

    QLabel *explanation =
        hint(u"שם הכיתה הוא התווית שמוצגת למשתמשים (אפשר «פרפרים», «טרום חובה» וכו׳). החישוב לפי תקנות נשען על "
             u"«סוג כיתה» הטכני (תינוקות / פעוטות / בוגרים / מעורבת) ועל גילאים במספר חודשים — בלי סוג כיתה נפרד "
             u"במסד הנתונים."_s,
             form);
    explanation->setObjectName(u"ClassFormExplanation"_s);
    ScreenA11y::body(explanation, u"הסבר שם כיתה מול סוג גיל טכני"_s);
    column->addWidget(explanation);

    m_name = field(u"ClassNameField"_s, QString(), form);
    m_name->setPlaceholderText(u"לדוגמה: פרפרים, פעוטים א׳, טרום חובה"_s);
    QWidget *nameBox = labelledField(u"שם הכיתה *"_s, m_name, form);
    QLabel *nameHint = hint(u"שם חופשי לתצוגה בלבד — לא משנה את קוד סוג הגיל בשרת."_s, nameBox);
    nameHint->setMaximumHeight(2 * nameHint->fontMetrics().lineSpacing() + 4);
    nameBox->layout()->addWidget(nameHint);
    column->addWidget(nameBox);

    m_regulationBox = selector(kClassRegulationTypes, u"ClassRegulationBox"_s, form);
    column->addWidget(labelledField(u"סוג תקינה"_s, m_regulationBox, form));
    m_ageGroupBox = selector(kAgeGroups, u"ClassAgeGroupBox"_s, form);
    column->addWidget(labelledField(u"סוג כיתה"_s, m_ageGroupBox, form));
    column->addWidget(new ClassUiCallout(
        u"«סוג כיתה» כאן הוא הקבוצה הרגולטורית (תינוקות / פעוטות / בוגרים / מעורבת). שמות כמו טרום־טרום חובה או גן "
        u"חובה נכתבים בשם הכיתה; השיוך לרשומים ולילדים נשאר לפי הכיתה והגילאים כרגיל."_s,
        CalloutVariant::formBlue, form));

    // The starting texts of the number fields match the fallbacks in requestBody(): 0 and 72 for
    // the ages, 30 for the capacity, 2 and 1 for the staff, 8 for the ratio. Change them together.
    m_minAge = field(u"ClassMinAgeField"_s, u"0"_s, form);
    m_maxAge = field(u"ClassMaxAgeField"_s, u"72"_s, form);
    m_agesRow = new QWidget(form);
    m_agesRow->setObjectName(u"ClassAgesRow"_s);
    {
        auto *ages = new QVBoxLayout(m_agesRow);
        ages->setContentsMargins(0, 0, 0, 0);
        ages->addWidget(caption(u"גיל מינ׳/מקס׳ בחודשים (תקינה עצמאית — כמו באתר)"_s, m_agesRow));
        ages->addWidget(sideBySide(m_agesRow,
                                   {checkedField(u"מינימום (חודשים)"_s, m_minAge, field_checks::Format::wholeNumber),
                                    checkedField(u"מקסימום (חודשים)"_s, m_maxAge, field_checks::Format::wholeNumber)}));
    }
    column->addWidget(m_agesRow);

    m_roomSize = field(u"ClassRoomSizeField"_s, QString(), form);
    m_roomSize->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_capacity = field(u"ClassCapacityField"_s, u"30"_s, form);
    m_capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    QWidget *capacityBox = checkedField(u"קיבולת (רישיון)"_s, m_capacity, field_checks::Format::wholeNumber);
    m_capacityHint = hint(u"מחושב לפי סכום הילדים בשכבות"_s, capacityBox);
    m_capacityHint->setObjectName(u"ClassCapacityHint"_s);
    capacityBox->layout()->addWidget(m_capacityHint);
    column->addWidget(
        sideBySide(form, {checkedField(u"גודל חדר (מ״ר)"_s, m_roomSize, field_checks::Format::number), capacityBox}));

    column->addWidget(caption(u"כוח אדם (כמו ב־AJAX באתר)"_s, form));
    m_licensedStaff = field(u"ClassLicensedStaffField"_s, u"2"_s, form);
    m_minStaff = field(u"ClassMinStaffField"_s, u"1"_s, form);
    column->addWidget(
        sideBySide(form,
                   {checkedField(u"מספר עובדות לפי רישיון"_s, m_licensedStaff, field_checks::Format::wholeNumber),
                    checkedField(u"מינימום עובדות בכיתה"_s, m_minStaff, field_checks::Format::wholeNumber)}));
    m_childrenPerStaff = field(u"ClassChildrenPerStaffField"_s, u"8"_s, form);
    m_childrenPerStaff->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(
        checkedField(u"יחס ילדים למטפלת (מעוגל למספר שלם)"_s, m_childrenPerStaff, field_checks::Format::number, form));

    m_notes = new QPlainTextEdit(form);
    m_notes->setObjectName(u"ClassNotesField"_s);
    // Room for three lines of text plus a fixed 32 pixels: with a line spacing of 15 the height is
    // 45 + 24 + 8 = 77.
    m_notes->setFixedHeight(3 * m_notes->fontMetrics().lineSpacing() + 2 * 12 + 8);
    column->addWidget(labelledField(u"הערות"_s, m_notes, form));

    m_mixedSection = new QWidget(form);
    m_mixedSection->setObjectName(u"ClassMixedSection"_s);
    {
        auto *mixed = new QVBoxLayout(m_mixedSection);
        mixed->setContentsMargins(0, 0, 0, 0);
        mixed->setSpacing(AppTheme::Space::s);
        mixed->addWidget(caption(u"הרכב כיתה מעורבת (מספר ילדים לפי שכבה)"_s, m_mixedSection));
        m_methodBox = selector(kMethods, u"ClassMethodBox"_s, m_mixedSection);
        mixed->addWidget(labelledField(u"שיטת חישוב כיתה מעורבת"_s, m_methodBox, m_mixedSection));
        m_methodHint = hint(QString(), m_mixedSection);
        m_methodHint->setObjectName(u"ClassMethodHint"_s);
        mixed->addWidget(m_methodHint);
        m_mixed0 = field(u"ClassMixed0Field"_s, u"0"_s, m_mixedSection);
        m_mixed15 = field(u"ClassMixed15Field"_s, u"0"_s, m_mixedSection);
        m_mixed24 = field(u"ClassMixed24Field"_s, u"0"_s, m_mixedSection);
        mixed->addWidget(sideBySide(m_mixedSection,
                                    {checkedField(u"לידה–15 חודשים"_s, m_mixed0, field_checks::Format::wholeNumber),
                                     checkedField(u"15–24 חודשים"_s, m_mixed15, field_checks::Format::wholeNumber),
                                     checkedField(u"מעל 24"_s, m_mixed24, field_checks::Format::wholeNumber)}));
    }
    column->addWidget(m_mixedSection);

    m_panel = new QFrame(form);
    m_panel->setObjectName(u"ClassCompliancePanel"_s);
    AppTheme::setStyle(m_panel, u"#ClassCompliancePanel { background: @hoverGrey; border-radius: 12px; }"_s);
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *panelTitle = new QLabel(u"דרישות לפי התקנות (חישוב כמו באתר)"_s, m_panel);
    AppTheme::setStyle(panelTitle, u"color: @heading; font-size: @fs(14); font-weight: bold;"_s);
    panelColumn->addWidget(panelTitle);
    m_panelLines = new QVBoxLayout;
    m_panelLines->setSpacing(AppTheme::Space::xs);
    panelColumn->addLayout(m_panelLines);
    column->addWidget(m_panel);

    m_override = new QCheckBox(u"עקוף בדיקת תקינות (כמו באתר)"_s, form);
    m_override->setObjectName(u"ClassOverrideSwitch"_s);
    AppTheme::setStyle(m_override, u"QCheckBox { color: @text; font-size: @fs(14); }"_s);
    column->addWidget(m_override);

    m_save = new CustomButton(u"שמור"_s, form);
    m_save->setObjectName(u"ClassSaveButton"_s);
    column->addWidget(m_save);

    // The selectors are connected only now, after they have been filled. Adding the first item to
    // an empty combo box changes its index, and a handler running then would reach widgets that
    // did not exist yet. In each handler the new key is stored before refreshSections() and
    // recalculate(), which both read the member and not the box.
    connect(m_regulationBox, &QComboBox::currentIndexChanged, this, [this] {
        m_regulationType = m_regulationBox->currentData().toString();
        refreshSections();
        recalculate();
    });
    connect(m_ageGroupBox, &QComboBox::currentIndexChanged, this, [this] {
        m_ageGroupType = m_ageGroupBox->currentData().toString();
        refreshSections();
        recalculate();
    });
    connect(m_methodBox, &QComboBox::currentIndexChanged, this, [this] {
        m_mixedMethod = m_methodBox->currentData().toString();
        refreshSections();
        recalculate();
    });
    connect(m_override, &QCheckBox::toggled, this, [this](bool on) { m_overrideCompliance = on; });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    return form;
}

// Adds a hidden error line under a labelled field and registers the field in m_checked with its
// format. checkFields() and showProblem() look the field up there and use its error label without
// a null test, so a field added to the list in checkFields() must be made by this method.
QWidget *ClassFormSheet::checkedField(const QString &label, QLineEdit *field, field_checks::Format format,
                                      QWidget *parent)
{
    QWidget *box = labelledField(label, field, parent);
    auto *error = new QLabel(box);
    error->setObjectName(u"ClassFieldError"_s);
    error->setWordWrap(true);
    AppTheme::setStyle(error, u"color: @errorStrong; font-size: @fs(12);"_s);
    error->hide();
    box->layout()->addWidget(error);
    m_checked.insert(field, Checked{format, error});
    // A line shown goes, or changes, as the field is put right.
    connect(field, &QLineEdit::textChanged, error, [this, field, error] {
        if (!error->isHidden())
            showProblem(field);
    });
    return box;
}

// Gives the text of the first problem found, or nothing when the field is fine or was never
// registered. The field's own format is tested before the age range, so a maximum that is not a
// number gets the format message.
std::optional<QString> ClassFormSheet::problemOf(const QLineEdit *field) const
{
    const auto checked = m_checked.constFind(field);
    if (checked == m_checked.constEnd())
        return std::nullopt;
    if (std::optional<QString> problem = field_checks::problem(checked->format, field->text()))
        return problem;
    // The ages are a range: the maximum is not below the minimum.
    if (field == m_maxAge) {
        const std::optional<qint64> low = field_checks::readWholeNumber(m_minAge->text());
        const std::optional<qint64> high = field_checks::readWholeNumber(m_maxAge->text());
        // Compared only when both ages can be read. A minimum of 24 with a maximum of 15 is a
        // problem; 24 and 24 pass.
        if (low && high && *high < *low)
            return u"הגיל המקסימלי קטן מהגיל המינימלי"_s;
    }
    return std::nullopt;
}

void ClassFormSheet::showProblem(QLineEdit *field)
{
    // isVisibleTo() asks whether the field would show if the sheet did, so a field inside the
    // hidden ages row or mixed section has no problem to report and cannot block a save the user
    // has no way to put right.
    const Checked checked = m_checked.value(field);
    // A field the form does not show now is not sent for what it holds.
    const std::optional<QString> problem = field->isVisibleTo(this) ? problemOf(field) : std::nullopt;
    checked.error->setText(problem.value_or(QString()));
    checked.error->setVisible(problem.has_value());
}

// Goes through the whole list even after a problem is found, so that all error lines appear
// together. The list follows the form from top to bottom, which makes the first hit the topmost
// one, and the form scrolls there.
bool ClassFormSheet::checkFields()
{
    QWidget *first = nullptr;
    for (QLineEdit *field : {m_minAge, m_maxAge, m_roomSize, m_capacity, m_licensedStaff, m_minStaff,
                             m_childrenPerStaff, m_mixed0, m_mixed15, m_mixed24}) {
        showProblem(field);
        if (!first && !m_checked.value(field).error->isHidden())
            first = field;
    }
    if (first)
        if (auto *scroll = findChild<QScrollArea *>(u"ClassFormScroll"_s))
            scroll->ensureWidgetVisible(first);
    return !first;
}

QString ClassFormSheet::fieldError(const QLineEdit *field) const
{
    // An unregistered field yields a default entry, hence the test of the label pointer before it
    // is used.
    const Checked checked = m_checked.value(field);
    return checked.error && !checked.error->isHidden() ? checked.error->text() : QString();
}

// Copies a class into the widgets and the members behind the selectors, with defaults for what the
// class lacks. It does not run the check; readDetail() does that afterwards.
void ClassFormSheet::applyClass(const DaycareClass &c)
{
    // The sheet writes these itself: no check runs on the way.
    const bool wasGuarded = m_guard;
    // Without the guard, the first setText() on a watched field would run recalculate() on a mix
    // of old and new values, and its results would be written over fields just filled. The former
    // state is put back at the end, so a call made under a guard leaves it set.
    m_guard = true;
    m_name->setText(c.name);
    m_minAge->setText(integerText(c.minAge, u"0"_s));
    m_maxAge->setText(integerText(c.maxAge, u"72"_s));
    m_capacity->setText(integerText(c.capacity, u"30"_s));
    m_licensedStaff->setText(integerText(c.licensedStaff, u"2"_s));
    m_minStaff->setText(integerText(c.minStaff, u"1"_s));
    m_childrenPerStaff->setText(integerText(c.childrenPerStaff, u"8"_s));
    // A missing, zero or negative size is shown as an empty field, not as 0.0.
    m_roomSize->setText(c.roomSizeSqm && *c.roomSizeSqm > 0 ? classDecimalText(*c.roomSizeSqm) : QString());
    m_notes->setPlainText(c.notes.value_or(QString()));
    m_mixed0->setText(QString::number(c.mixedCount0_15.value_or(0)));
    m_mixed15->setText(QString::number(c.mixedCount15_24.value_or(0)));
    m_mixed24->setText(QString::number(c.mixedCount24Plus.value_or(0)));
    const QString group = c.ageGroupType.value_or(QString());
    // Keys outside the option lists are replaced, so the member and the selector cannot disagree:
    // an unknown age group becomes 24_plus and an unknown regulation becomes standard.
    m_ageGroupType = isOption(kAgeGroups, group) ? group : u"24_plus"_s;
    const QString regulation = c.regulationType.value_or(QString());
    m_regulationType = isOption(kClassRegulationTypes, regulation) ? regulation : u"standard"_s;
    m_overrideCompliance = c.overrideCompliance;
    // The method is not read from the class, so each load starts from the dominant age group.
    m_mixedMethod = u"dominant"_s;
    {
        const QSignalBlocker block(m_override);
        m_override->setChecked(m_overrideCompliance);
    }
    m_guard = wasGuarded;
    refreshSections();
    refreshPanel();
}

// Fetches the full class and shows it. When there is no provider, no reply or no class object in
// it, the form keeps the values it has; the check and detailRead() follow in those cases too, as
// long as the sheet is open.
QCoro::Task<> ClassFormSheet::readDetail(qint64 classId)
{
    const QPointer<ClassFormSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        const OwnerProvider::Reply reply = co_await owner->fetchOwnerClass(classId);
        // The sheet can be destroyed or closed during the wait. self must be tested before any
        // member is touched, including through isOpen().
        if (!self || !self->isOpen())
            co_return;
        if (reply && reply->value(u"class"_s).isObject())
            applyClass(DaycareClass::fromJson(reply->value(u"class"_s).toObject()));
    }
    if (!self || !self->isOpen())
        co_return;
    recalculate();
    Q_EMIT detailRead();
}

// Reads the fields, computes the snapshot and writes the derived values back. Only results the
// snapshot holds are written, so a field without one keeps its text.
void ClassFormSheet::recalculate()
{
    if (!isOpen())
        return;
    if (m_regulationType == u"custom") {
        // Custom regulation has no computed limits. The snapshot is emptied so that messages from
        // the earlier regulation do not linger, and the fields stay as typed.
        m_snapshot = ClassRegulationSnapshot();
        refreshPanel();
        return;
    }
    QString roomText = m_roomSize->text();
    roomText.replace(u',', u'.');
    bool roomRead = false;
    double room = roomText.trimmed().toDouble(&roomRead);
    if (!roomRead || !std::isfinite(room))
        room = 0;
    const int capacity = wholeForCheck(m_capacity);
    const int h0 = wholeForCheck(m_mixed0);
    const int h15 = wholeForCheck(m_mixed15);
    const int h24 = wholeForCheck(m_mixed24);
    const ClassRegulationSnapshot snapshot =
        computeClassRegulation(m_ageGroupType, capacity, h0, h15, h24, m_mixedMethod, room, m_regulationType);

    // From here the sheet writes into fields that are themselves watched, such as the capacity.
    // Without the guard, setText() would call this method again from inside itself.
    m_guard = true;
    // Widened to qint64 before adding, because three counts that each fit an int can overflow it
    // together.
    const qint64 total = qint64(h0) + h15 + h24;
    const bool mixed = m_ageGroupType == u"mixed";
    // In a mixed class the capacity is the sum of the counts: 3, 5 and 4 give 12. While all counts
    // are 0 the capacity is left alone.
    if (mixed && total >= 1)
        m_capacity->setText(QString::number(total));
    if (snapshot.requiredStaff)
        m_licensedStaff->setText(QString::number(*snapshot.requiredStaff));
    if (!snapshot.childrenPerStaffText.isEmpty())
        m_childrenPerStaff->setText(snapshot.childrenPerStaffText);
    // A mixed class takes its ages from the snapshot only once children are entered, and each
    // limit separately. Any other group writes both limits or neither, so the pair stays
    // consistent.
    if (mixed) {
        if (total >= 1) {
            if (snapshot.minAgeMonths)
                m_minAge->setText(QString::number(*snapshot.minAgeMonths));
            if (snapshot.maxAgeMonths)
                m_maxAge->setText(QString::number(*snapshot.maxAgeMonths));
        }
    } else if (snapshot.minAgeMonths && snapshot.maxAgeMonths) {
        m_minAge->setText(QString::number(*snapshot.minAgeMonths));
        m_maxAge->setText(QString::number(*snapshot.maxAgeMonths));
    }
    // Stored before refreshPanel(), which draws from m_snapshot; save() later reads hasError from
    // the same copy.
    m_snapshot = snapshot;
    m_guard = false;
    refreshPanel();
}

// Brings the selectors and the visibility of the sections in line with the three keys. It must run
// after any change to those members, as both the selector handlers and applyClass() do.
void ClassFormSheet::refreshSections()
{
    classShowValue(m_regulationBox, m_regulationType);
    classShowValue(m_ageGroupBox, m_ageGroupType);
    classShowValue(m_methodBox, m_mixedMethod);
    const bool custom = m_regulationType == u"custom";
    const bool mixed = m_ageGroupType == u"mixed";
    m_agesRow->setVisible(custom);
    // The capacity is computed only for a mixed class under a regulation other than custom. Mixed
    // with custom still shows the counts but leaves the capacity open for typing.
    const bool computedCapacity = mixed && !custom;
    m_capacity->setReadOnly(computedCapacity);
    m_capacityHint->setVisible(computedCapacity);
    AppTheme::setStyle(m_capacity,
                       computedCapacity ? u"QLineEdit { background: @page; color: @secondaryText; }"_s : QString());
    m_mixedSection->setVisible(mixed);
    m_methodHint->setText(
        m_mixedMethod == u"weighted"
            ? u"שיקלול: תפוסה מרבית לפי ממוצע משוקלל לפי מספר הילדים בכל שכבה (תקנות תשפ״א־2021)."_s
            : u"שכבת גיל שלטת: התפוסה נקבעת לפי שכבת הגיל עם הכי הרבה ילדים (נוהל רישוי ובקרה, סעיף 5.2ב)."_s);
}

// Puts the filled labels first and the messages last. refreshPanel() relies on that order to tell
// the two apart, so a new kind of line belongs among the labels, or the split there must change
// with it.
QStringList ClassFormSheet::panelLines() const
{
    QStringList lines;
    if (m_regulationType == u"custom")
        return lines;
    const std::pair<QString, QString> labels[] = {
        {u"שטח ממוצע לילד: "_s, m_snapshot.spacePerChildLabel},
        {u"מקס׳ לפי תקן: "_s, m_snapshot.maxChildrenLabel},
        {u"יחס: "_s, m_snapshot.ratioLabel},
        {u"מקס׳ לפי שטח: "_s, m_snapshot.maxByRoomLabel},
    };
    for (const auto &[title, value] : labels)
        if (!value.isEmpty())
            lines << title + value;
    for (const ComplianceMessage &message : m_snapshot.messages)
        lines << message.text;
    return lines;
}

void ClassFormSheet::refreshPanel()
{
    // Empties the layout by taking its first item until none is left. The layout item and its
    // label are separate objects: the item is deleted here, the label once control returns to the
    // event loop.
    while (QLayoutItem *item = m_panelLines->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const bool custom = m_regulationType == u"custom";
    m_panel->setVisible(!custom);
    if (custom)
        return;
    const QStringList lines = panelLines();
    const qsizetype labelCount = lines.size() - m_snapshot.messages.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto *line = new QLabel(lines.at(i), m_panel);
        line->setWordWrap(true);
        line->setObjectName(i < labelCount ? u"ClassPanelLabel"_s : u"ClassPanelMessage"_s);
        const QRgb color = i < labelCount ? AppTheme::kText : messageColor(m_snapshot.messages.at(i - labelCount).type);
        line->setProperty("lineColor", QColor(color));
        AppTheme::setStyle(line, u"color: %1; font-size: @fs(13);"_s.arg(QColor(color).name()));
        m_panelLines->addWidget(line);
    }
}

void ClassFormSheet::refreshSaveButton()
{
    // Without a provider the button stays enabled, and save() reports the failure itself.
    m_save->setDisabledFlag(m_owner && m_owner->isLoading());
}

// Builds the request from the fields, not from the snapshot, so what the owner typed over a
// computed value is what goes out. Whole numbers that cannot be read fall back to the form's
// defaults, and hidden fields are included.
OrderedJson ClassFormSheet::requestBody() const
{
    bool read = false;
    double perStaff = m_childrenPerStaff->text().trimmed().toDouble(&read);
    if (!read || !std::isfinite(perStaff))
        perStaff = 8;
    OrderedJson body;
    body.insert(u"name"_s, m_name->text().trimmed());
    body.insert(u"age_group_type"_s, m_ageGroupType);
    body.insert(u"regulation_type"_s, m_regulationType);
    body.insert(u"min_age"_s, wholeOr(m_minAge, 0));
    body.insert(u"max_age"_s, wholeOr(m_maxAge, 72));
    body.insert(u"capacity"_s, wholeOr(m_capacity, 30));
    // Sent as the trimmed text, unlike the numbers around it, so an empty size stays an empty
    // string.
    body.insert(u"room_size_sqm"_s, m_roomSize->text().trimmed());
    body.insert(u"licensed_staff"_s, wholeOr(m_licensedStaff, 2));
    body.insert(u"min_staff"_s, wholeOr(m_minStaff, 1));
    // The field may hold a fraction but a whole number is sent: 7.6 becomes 8 and 7.4 becomes 7.
    body.insert(u"children_per_staff"_s, qint64(std::round(perStaff)));
    body.insert(u"notes"_s, m_notes->toPlainText().trimmed());
    body.insert(u"override_compliance"_s, m_overrideCompliance);
    body.insert(u"mixed_count_0_15"_s, wholeOr(m_mixed0, 0));
    body.insert(u"mixed_count_15_24"_s, wholeOr(m_mixed15, 0));
    body.insert(u"mixed_count_24_plus"_s, wholeOr(m_mixed24, 0));
    return body;
}

// Validates in order, from the name through the field formats to the regulation check, and stops
// at the first step that fails. Each early exit emits saveEnded(), so a listener hears of a
// refused save as well.
QCoro::Task<> ClassFormSheet::save()
{
    const QPointer<ClassFormSheet> self(this);
    // Holds the QPointer rather than this, so it can be called after the wait below and does
    // nothing once the sheet is gone.
    const auto report = [self](const QString &text) {
        if (self && self->m_onError)
            self->m_onError(text);
    };
    if (m_name->text().trimmed().isEmpty()) {
        report(u"נא להזין שם כיתה"_s);
        Q_EMIT saveEnded();
        co_return;
    }
    if (!checkFields()) {
        Q_EMIT saveEnded();
        co_return;
    }
    // Custom regulation is exempt because it has no computed limits, and the override box lets the
    // owner save despite an error. Warnings do not set this barrier by themselves; only hasError
    // is asked.
    if (m_regulationType != u"custom" && m_snapshot.hasError && !m_overrideCompliance) {
        report(u"יש חריגה מהתקנות. יש לסמן עקיפת בדיקה או לתקן את הנתונים."_s);
        Q_EMIT saveEnded();
        co_return;
    }
    // A local copy, because after the wait m_owner may have gone with the sheet while the provider
    // still holds the error text.
    QPointer<OwnerProvider> owner = m_owner;
    if (!owner) {
        report(u"שגיאה בשמירה"_s);
        Q_EMIT saveEnded();
        co_return;
    }
    const QJsonObject body = requestBody().toObject();
    OwnerProvider::Reply reply;
    // The presence of m_existing, set when the sheet was opened, decides between updating that id
    // and adding a new class.
    if (m_existing)
        reply = co_await owner->updateClass(m_existing->id, body);
    else
        reply = co_await owner->addClass(body);
    // A sheet closed while the request was running stays silent: no callback and no saveEnded(),
    // although the request itself may have succeeded.
    if (!self || !self->isOpen())
        co_return;
    if (!reply) {
        // Nothing came back: a failure, with the holder's text when it has
        // one (without a session it has none, and nothing was saved).
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        report(error && !error->isEmpty() ? *error : u"שגיאה בשמירה"_s);
    } else if (m_onSaved) {
        m_onSaved();
    }
    // The callbacks belong to the opener and may destroy the sheet, so self is tested once more.
    if (self)
        Q_EMIT self->saveEnded();
}

// Marks the sheet closed for good, as nothing here clears the flag. isOpen() then stops
// recalculate() and the coroutines that resume later.
void ClassFormSheet::hideEvent(QHideEvent *event)
{
    BottomSheet::hideEvent(event);
    // The navigator hides a sheet as it closes it; a minimised window does not count.
    if (!event->spontaneous())
        m_closed = true;
}

} // namespace nuvela

#include "moc_class_form_sheet.cpp"

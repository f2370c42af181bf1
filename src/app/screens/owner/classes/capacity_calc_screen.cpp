/*
 * Builds the page on which an owner models a daycare's classrooms, staff, hours and working days
 * and has the model checked against the regulations. m_model is the shared state: the cards and
 * drop-downs write edits straight into it, and the refresh methods redraw widgets from it, so code
 * that changes the model must also call the matching refresh. runCheck stores its verdict in
 * m_check, which refreshResults draws until the next check. Loading a scenario or the daycare's
 * own data fills the model anew and hides the results. Saved scenarios sit in m_scenarios and go
 * back to Preferences as one whole list.
 */
#include "screens/owner/classes/capacity_calc_screen.h"

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/classes/capacity_calc_sections.h"
#include "services/children/capacity_scenarios.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace capacity;

namespace {

// Pairs of key and label. The key is what the drop-down carries as item data and what ends up in
// m_model.regType; the ratios in the label are display text only, so editing them changes no
// calculation.
const QList<std::pair<QString, QString>> kCapacityRegulationTypes{
    {kStandard, u"רגילה (1:6 / 1:9 / 1:11)"_s},
    {kExtended, u"מורחבת (1:5 / 1:8 / 1:10)"_s},
};
// The keys are written to m_model.sector and looked up again by selectData, so a renamed key would
// leave the box without a selection for a model that still holds the old one.
const QList<std::pair<QString, QString>> kSectors{
    {u"private_42"_s, u"פרטי (42 שעות/שבוע)"_s},
    {u"public_45"_s, u"ציבורי (45 שעות/שבוע)"_s},
    {u"arab_sector"_s, u"מגזר ערבי"_s},
};
// Indexed by the same day number as m_model.workingDays, from Sunday at 0 to Saturday at 6.
// buildWorkingDaysCard reads seven entries, so the length and order must stay as they are.
const QStringList kDayLabels{u"א"_s, u"ב"_s, u"ג"_s, u"ד"_s, u"ה"_s, u"ו"_s, u"שבת"_s};

// Selects the item whose data equals the value. When no item matches, findData gives -1 and the
// box is left with nothing selected rather than with a wrong choice.
void selectData(QComboBox *box, const QVariant &value)
{
    // Keeps the box from announcing a change that came from the model, so listeners hear only of
    // changes that start with the user.
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findData(value));
}

// Icon-only button shared by the classroom cards, the staff cards and the scenario tiles. The
// caller connects the click; the parent owns the button.
QToolButton *deleteButton(QWidget *parent, const QString &name, const QString &tooltip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(u"delete"_s, QColor::fromRgb(AppTheme::kDestructive)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    // The button has no text of its own, so without this a screen reader would have nothing that
    // says what is deleted.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Writes the shortest decimal text that reads back as the same number, with at least one decimal
// place: 20 becomes "20.0", 22.5 stays "22.5".
QString capacityDecimalText(double value)
{
    // The 'f' format rules out exponent notation, so a whole number comes out as bare digits and
    // the test for a point below is enough to tell the two cases apart.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

// The result cards side by side where the page is wide enough for two.
class ResultCardGrid final : public QWidget {
public:
    explicit ResultCardGrid(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
    {
        setObjectName(u"CapacityResultCards"_s);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(AppTheme::Space::s);
    }
    // Cards are placed again from the first one after each addition, using the width of the
    // moment. If the grid has not been given its real width yet, resizeEvent corrects the columns
    // later.
    void addCard(QWidget *card)
    {
        m_cards.append(card);
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only a change in the number of columns moves the cards. Going from 800 to 900 pixels
        // keeps two columns and leaves the layout alone; going from 720 to 719 drops to one.
        if (columnsFor(width()) != m_columns)
            arrange();
    }

private:
    static int columnsFor(int width) { return width >= 720 ? 2 : 1; }
    // Takes the cards out of the layout and puts them back in list order. The widgets themselves
    // stay alive and keep their parent; only their cells change.
    void arrange()
    {
        m_columns = columnsFor(width());
        // Each card has to leave its old cell first, otherwise the layout would hold it twice once
        // it is added again below.
        for (QWidget *card : std::as_const(m_cards))
            m_grid->removeWidget(card);
        // Fills row by row. With two columns, cards 0, 1 and 2 land in cells (0,0), (0,1) and
        // (1,0); with one column the row is simply the index.
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards.at(i), i / m_columns, i % m_columns, Qt::AlignTop);
        // Both columns are set each time because a stretch outlives the widgets in the column.
        // Without the reset to 0, an empty second column would still claim half the width after a
        // change from two columns to one.
        for (int c = 0; c < 2; ++c)
            m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    }

    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    int m_columns = 1;
};

// Takes every widget out of `layout`; they go at once from the screen and
// are deleted once their signals have run.
QLabel *capacitySectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("textStyle", u"titleMedium"_s);
    return label;
}

// "שמור תרחיש": the scenario's name; closes with the trimmed text, or
// without a value for "ביטול".
class ScenarioNameDialog final : public DismissibleModalCard {
public:
    ScenarioNameDialog() : DismissibleModalCard(u"שמור תרחיש"_s, u"bookmark_add"_s)
    {
        setObjectName(u"ScenarioNameDialog"_s);
        setDirection(this, Direction::rightToLeft);
        m_field = new QLineEdit(box());
        m_field->setObjectName(u"ScenarioNameField"_s);
        m_field->setPlaceholderText(u"לדוגמה: מצב נוכחי / תכנון הרחבה"_s);
        body()->addWidget(capacity_ui::captioned(u"שם התרחיש"_s, m_field, box()));
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"ScenarioNameCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *save = new QPushButton(u"שמור"_s, box());
        save->setObjectName(u"ScenarioNameSave"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(save);
        // Closes without a value. saveScenario turns that into an empty string, so cancelling and
        // confirming a blank name end the same way, with nothing saved.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        connect(save, &QPushButton::clicked, this, [this] { finish(m_field->text().trimmed()); });
        // Enter goes through the button's click, so keyboard and mouse share the one handler that
        // trims the text and closes the dialog.
        connect(m_field, &QLineEdit::returnPressed, save, &QPushButton::click);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        DismissibleModalCard::showEvent(event);
        // The show event arrives while the dialog is still being put on screen, so the focus
        // request waits for the next turn of the event loop. Passing the field as context drops
        // the request if the field is destroyed first.
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }

private:
    QLineEdit *m_field = nullptr;
};

} // namespace

// One classroom of the model: its name, age group, children, room area and,
// for a mixed classroom, its three counts.
class CapacityCalcScreen::ClassroomCard final : public QFrame {
public:
    // The room reference is used only while the card is built. Afterwards each handler looks the
    // classroom up by m_id and does nothing when it is gone, because the list in the model can
    // grow, shrink or be replaced while a card still exists.
    ClassroomCard(CapacityCalcScreen *screen, const Classroom &room) : QFrame(screen->m_content), m_id(room.id)
    {
        setObjectName(u"ClassroomCard_"_s + QString::number(room.id));
        // The selector names this one card by its id, so the background and border do not spread
        // to the frames and fields inside it.
        AppTheme::setStyle(this,
                           u"#ClassroomCard_%1 { background: @page; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s.arg(room.id));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        column->setSpacing(AppTheme::Space::s);

        auto *top = new QHBoxLayout;
        auto *name = capacity_ui::smallField(this, u"ClassroomName"_s, false);
        name->setText(room.name);
        top->addWidget(capacity_ui::captioned(u"שם כיתה"_s, name, this), 1);
        auto *remove = deleteButton(this, u"ClassroomRemove"_s, u"מחק כיתה"_s);
        top->addWidget(remove, 0, Qt::AlignBottom);
        column->addLayout(top);

        auto *ageGroup = new QComboBox(this);
        ageGroup->setObjectName(u"ClassroomAgeGroup"_s);
        // The items are the age groups of the table plus the mixed group. Labels are taken from
        // the standard table whichever regulation type is chosen, so each listed group must have a
        // row there: the result is dereferenced without a test.
        for (const QString &group : ageGroupsOfTable())
            ageGroup->addItem(standardFor(kStandard, group)->label, group);
        ageGroup->addItem(u"מעורב"_s, kMixed);
        selectData(ageGroup, room.ageGroup);
        auto *numbers = new QHBoxLayout;
        numbers->setSpacing(AppTheme::Space::s);
        numbers->addWidget(capacity_ui::captioned(u"קבוצת גיל"_s, ageGroup, this), 3);
        m_children = capacity_ui::smallField(this, u"ClassroomChildren"_s, true);
        m_children->setText(QString::number(room.children));
        setDirection(m_children, Direction::digits);
        numbers->addWidget(capacity_ui::captioned(u"ילדים"_s, m_children, this), 1);
        auto *sqm = capacity_ui::smallField(this, u"ClassroomSqm"_s, true);
        // An area of 0 is shown as an empty field, which reads as not filled in. The number of
        // children above is written even when it is 0.
        sqm->setText(room.roomSqm == 0 ? QString() : capacityDecimalText(room.roomSqm));
        setDirection(sqm, Direction::digits);
        numbers->addWidget(capacity_ui::captioned(u"מ\"ר"_s, sqm, this), 1);
        column->addLayout(numbers);

        m_mixedRow = new QWidget(this);
        auto *mixed = new QHBoxLayout(m_mixedRow);
        mixed->setContentsMargins(0, 0, 0, 0);
        mixed->setSpacing(AppTheme::Space::xs);
        // Ties each mixed count to the group key that setMixedCount expects. The key also
        // completes the field's object name, so changing a key renames the field.
        const std::array<std::tuple<QString, QString, qint64>, 3> counts{{{kInfants, u"0-15:"_s, room.mixed0_15},
                                                                          {kToddlers, u"15-24:"_s, room.mixed15_24},
                                                                          {kSeniors, u"24+:"_s, room.mixed24Plus}}};
        for (const auto &[group, caption, count] : counts) {
            auto *label = new QLabel(caption, m_mixedRow);
            label->setProperty("textStyle", u"labelMedium"_s);
            setDirection(label, Direction::digits); // "0-15:" reads as written
            auto *field = capacity_ui::smallField(m_mixedRow, u"ClassroomMixed"_s + group, true);
            field->setText(QString::number(count));
            field->setAccessibleName(caption);
            setDirection(field, Direction::digits);
            mixed->addWidget(label);
            mixed->addWidget(field, 1);
            // The group is copied into the handler because the array it comes from is local to
            // this constructor and is gone by the time the user types.
            connect(field, &QLineEdit::textEdited, this, [this, screen, group = group](const QString &text) {
                if (Classroom *r = screen->m_model.classroom(m_id)) {
                    CapacityModel::setMixedCount(*r, group, wholeFromText(text));
                    // The total is read back from the model after the count is stored, so the
                    // children field shows what the model holds. setText does not emit textEdited,
                    // so this does not run the children field's own handler.
                    m_children->setText(QString::number(r->children));
                }
            });
        }
        // The row is built for each classroom and merely hidden when the group is not mixed, so a
        // later switch to mixed only has to show it.
        m_mixedRow->setVisible(room.ageGroup == kMixed);
        column->addWidget(m_mixedRow);

        connect(name, &QLineEdit::textEdited, this, [this, screen](const QString &text) {
            if (Classroom *r = screen->m_model.classroom(m_id))
                r->name = text;
            // The staff cards list classrooms by display name and would go on showing the old one.
            // Only their choices are refilled; the classroom cards are not rebuilt, so the name
            // field keeps its focus and cursor while the user types.
            screen->refreshAssignmentChoices();
        });
        // Leads to refreshClassrooms, which retires this very card while its button is still
        // handling the click. That is why the cards are hidden and deleted later instead of at
        // once.
        connect(remove, &QToolButton::clicked, screen, [this, screen] { screen->removeClassroom(m_id); });
        // Writes only the age group. The three mixed counts stay in the model and in the hidden
        // fields, so a switch away from mixed and back shows them again. The activated signal
        // comes from a user's choice, not from selectData.
        connect(ageGroup, &QComboBox::activated, this, [this, screen, ageGroup] {
            if (Classroom *r = screen->m_model.classroom(m_id))
                r->ageGroup = ageGroup->currentData().toString();
            m_mixedRow->setVisible(ageGroup->currentData().toString() == kMixed);
        });
        connect(m_children, &QLineEdit::textEdited, this, [this, screen](const QString &text) {
            if (Classroom *r = screen->m_model.classroom(m_id))
                r->children = wholeFromText(text);
        });
        connect(sqm, &QLineEdit::textEdited, this, [this, screen](const QString &text) {
            if (Classroom *r = screen->m_model.classroom(m_id))
                r->roomSqm = decimalFromText(text);
        });
    }

    qint64 id() const { return m_id; }

private:
    // Key of the classroom in the model, used by the handlers above in place of a pointer that a
    // change to the list could leave dangling.
    qint64 m_id;
    QLineEdit *m_children = nullptr;
    QWidget *m_mixedRow = nullptr;
};

// One staff member of the model: name, role, classroom and whether the
// member counts towards the ratio.
class CapacityCalcScreen::StaffCard final : public QFrame {
public:
    // Follows the same pattern as the classroom card: the member is read while building, and the
    // handlers find it again by id. The member must already be in the screen's model, because
    // refreshChoices looks up its classroom there.
    StaffCard(CapacityCalcScreen *screen, const StaffMember &member) : QFrame(screen->m_content), m_id(member.id)
    {
        setObjectName(u"StaffCard_"_s + QString::number(member.id));
        AppTheme::setStyle(this,
                           u"#StaffCard_%1 { background: @page; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s.arg(member.id));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        column->setSpacing(AppTheme::Space::s);

        auto *top = new QHBoxLayout;
        auto *name = capacity_ui::smallField(this, u"StaffName"_s, false);
        name->setText(member.name);
        top->addWidget(capacity_ui::captioned(u"שם"_s, name, this), 1);
        auto *remove = deleteButton(this, u"StaffRemove"_s, u"מחק עובד/ת"_s);
        top->addWidget(remove, 0, Qt::AlignBottom);
        column->addLayout(top);

        auto *choices = new QHBoxLayout;
        choices->setSpacing(AppTheme::Space::s);
        auto *role = new QComboBox(this);
        role->setObjectName(u"StaffRole"_s);
        for (const StaffRole &row : staffRoles())
            role->addItem(row.label, row.key);
        selectData(role, member.role);
        choices->addWidget(capacity_ui::captioned(u"תפקיד"_s, role, this), 1);
        m_assignment = new QComboBox(this);
        m_assignment->setObjectName(u"StaffAssignment"_s);
        choices->addWidget(capacity_ui::captioned(u"שיוך לכיתה"_s, m_assignment, this), 1);
        column->addLayout(choices);

        m_counts = new QCheckBox(u"נספר/ת ביחס מטפלת:ילד"_s, this);
        m_counts->setObjectName(u"StaffCounts"_s);
        m_counts->setChecked(member.countsForRatio);
        column->addWidget(m_counts);

        connect(name, &QLineEdit::textEdited, this, [this, screen](const QString &text) {
            if (StaffMember *m = screen->m_model.staffMember(m_id))
                m->name = text;
        });
        connect(remove, &QToolButton::clicked, screen, [this, screen] { screen->removeStaff(m_id); });
        connect(role, &QComboBox::activated, this, [this, screen, role] {
            if (StaffMember *m = screen->m_model.staffMember(m_id)) {
                // setRole may change more than the role, so the tick box is set again from
                // countsForRatio. The user can still override the tick afterwards through the box
                // itself.
                CapacityModel::setRole(*m, role->currentData().toString());
                // Unlike clicked, toggled also fires when code changes the tick. The blocker keeps
                // the handler below for the user's own changes.
                const QSignalBlocker block(m_counts);
                m_counts->setChecked(m->countsForRatio);
            }
        });
        connect(m_assignment, &QComboBox::activated, this, [this, screen] {
            if (StaffMember *m = screen->m_model.staffMember(m_id)) {
                const QVariant value = m_assignment->currentData();
                // The first item carries an invalid value and becomes "no assignment". The item
                // for the whole daycare carries kAllClassrooms and is stored just like a
                // classroom's id, so that number must not be in use as a real one.
                m->assignedClassId = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
            }
        });
        connect(m_counts, &QCheckBox::toggled, this, [this, screen](bool on) {
            if (StaffMember *m = screen->m_model.staffMember(m_id))
                m->countsForRatio = on;
        });
        // Runs last because it fills the box created above. Until this call the drop-down is
        // empty.
        refreshChoices(screen->m_model);
    }

    // "ללא", "כל הכיתות", then every classroom by its display name.
    void refreshChoices(const CapacityModel &model)
    {
        // Clearing and refilling moves the current index several times; blocked signals keep those
        // steps from looking like changes of the assignment.
        const QSignalBlocker block(m_assignment);
        m_assignment->clear();
        m_assignment->addItem(u"ללא"_s, QVariant());
        m_assignment->addItem(u"כל הכיתות"_s, kAllClassrooms);
        QFont heavier = m_assignment->font();
        heavier.setWeight(QFont::DemiBold);
        // Index 1 is the item for the whole daycare. The number depends on the order of the two
        // addItem calls above, so an item put in before it would take the heavier font instead.
        m_assignment->setItemData(1, heavier, Qt::FontRole);
        for (const Classroom &room : model.classrooms)
            m_assignment->addItem(room.displayName(), room.id);
        const StaffMember *member = nullptr;
        for (const StaffMember &m : model.staff) {
            if (m.id == m_id)
                member = &m;
        }
        // A member without a classroom gets index 0. An id that is no longer listed makes findData
        // return -1, which the next line raises to 0, so the box shows "ללא". Only the display
        // falls back here; the model is not written.
        const int index = member && member->assignedClassId ? m_assignment->findData(*member->assignedClassId) : 0;
        m_assignment->setCurrentIndex(std::max(index, 0));
    }

    qint64 id() const { return m_id; }

private:
    qint64 m_id;
    QComboBox *m_assignment = nullptr;
    QCheckBox *m_counts = nullptr;
};

// Builds the page from top to bottom, connects the buttons and only then fills everything from the
// model. The refresh methods use widgets from all over the page, so they have to come after the
// last one is created.
CapacityCalcScreen::CapacityCalcScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_owner(owner)
{
    setObjectName(u"CapacityCalcScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // The page's drop-downs are compact, with a chevron at their end.
    AppTheme::setStyle(this,
                       u"QComboBox { padding: 8px 12px; border-radius: 10px; font-size: @fs(15); }"
                       u"QComboBox::drop-down { border: none; width: 28px; }"
                       u"QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 18px;"
                       u" height: 18px; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new NuvelaAppBar(u"מחשבון תקינה"_s, this);
    outer->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(page);
    m_content->setMaximumWidth(960);
    ScreenA11y::body(m_content, u"מחשבון תקינה"_s);
    centre->addStretch();
    // The large stretch factor gives the content the full width up to its maximum of 960. Beyond
    // that the two equal spacers share the rest: a page 1200 wide leaves 120 on either side.
    centre->addWidget(m_content, 100);
    centre->addStretch();
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xxxl);
    column->setSpacing(AppTheme::Space::l);

    column->addWidget(capacity_ui::header(m_content));

    m_loadButton = new QPushButton(m_content);
    m_loadButton->setObjectName(u"CapacityLoadFromDaycare"_s);
    m_loadButton->setMinimumHeight(CustomButton::kHeight - 8);
    m_loadButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_loadButton,
                       u"QPushButton { background: transparent; border: 1px solid @main;"
                       u" border-radius: 12px; padding: 8px; }"
                       u"QPushButton:disabled { border-color: @border; }"_s);
    // Icon, ring and text are child widgets in a layout on the button, whose own text stays empty.
    // This lets refreshLoadButton swap the icon for the ring while loading.
    auto *loadRow = new QHBoxLayout(m_loadButton);
    loadRow->setSpacing(AppTheme::Space::s);
    loadRow->addStretch();
    m_loadIcon = new QLabel(m_loadButton);
    m_loadIcon->setPixmap(appIcon(u"cloud_download"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
    m_loadRing = new ProgressRing(18, 2, m_loadButton);
    m_loadText = new QLabel(m_loadButton);
    m_loadText->setProperty("textStyle", u"labelLarge"_s);
    AppTheme::setStyle(m_loadText, u"color: @main;"_s);
    for (QWidget *part : {static_cast<QWidget *>(m_loadIcon), m_loadRing, static_cast<QWidget *>(m_loadText)}) {
        // The parts lie on top of the button; letting the mouse pass through them makes the whole
        // surface act as one button for hover and press.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        loadRow->addWidget(part);
    }
    loadRow->addStretch();
    column->addWidget(m_loadButton);

    m_scenariosSection = new ExpandableSection(QString(), u"bookmark"_s, m_content);
    m_scenariosSection->setObjectName(u"CapacityScenarios"_s);
    column->addWidget(m_scenariosSection);

    column->addWidget(buildSettingsCard());
    column->addWidget(buildWorkingDaysCard());
    // The two list cards share one builder, which hands the title, hint, button and list layout
    // back through these pointers. The refresh methods rely on these members being set.
    column->addWidget(buildListCard(u"הוסף כיתה"_s, u"לחץ \"הוסף כיתה\" להתחלה"_s, &m_classroomsTitle,
                                    &m_classroomsHint, &m_addClassroom, &m_classroomList));
    column->addWidget(buildListCard(u"הוסף עובד/ת"_s, u"לחץ \"הוסף עובד/ת\" להתחלה"_s, &m_staffTitle, &m_staffHint,
                                    &m_addStaff, &m_staffList));

    m_checkButton = new CustomButton(u"בדוק עמידה בתקנות"_s, m_content);
    m_checkButton->setObjectName(u"CapacityCheck"_s);
    column->addWidget(m_checkButton);

    m_results = new QWidget(m_content);
    m_results->setObjectName(u"CapacityResults"_s);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(AppTheme::Space::s);
    column->addWidget(m_results);
    m_saveButton = new CustomButton(u"שמור תרחיש"_s, m_content);
    m_saveButton->setObjectName(u"CapacitySaveScenario"_s);
    m_saveButton->setOutlined(true);
    m_saveButton->setColor(QColor::fromRgb(AppTheme::kSuccessGreen));
    m_saveButton->setIcon(appIcon(u"bookmark_add"_s, QColor::fromRgb(AppTheme::kSuccessGreen)));
    column->addWidget(m_saveButton);

    column->addWidget(capacity_ui::legalReference(m_content));
    column->addWidget(capacity_ui::legalBasis(m_content));
    // The calculator gets a function rather than a value, so it can ask for the regulation type in
    // force when it draws. It does not notice a change by itself: whoever changes regType must
    // call redraw.
    m_single = new SingleClassCalculator([this] { return m_model.regType; }, m_content);
    column->addWidget(m_single);
    m_shelter = new ShelterCalculator(m_content);
    column->addWidget(m_shelter);
    column->addStretch();

    m_scroll->setWidget(page);
    outer->addWidget(m_scroll, 1);

    // The returned task is dropped on purpose of the click: a QCoro task starts at once and keeps
    // running without its handle.
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadFromDaycare(); });
    connect(m_addClassroom, &QPushButton::clicked, this, &CapacityCalcScreen::addClassroom);
    connect(m_addStaff, &QPushButton::clicked, this, &CapacityCalcScreen::addStaff);
    connect(m_checkButton, &QPushButton::clicked, this, &CapacityCalcScreen::runCheck);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveScenario(); });

    // The stored list must be read before refreshScenarios draws it. The remaining calls bring the
    // empty widgets in line with the initial model.
    loadSavedScenarios();
    refreshScenarios();
    refreshLoadButton();
    refreshSettings();
    refreshClassrooms();
    refreshStaff();
    refreshResults();
}

CapacityCalcScreen::~CapacityCalcScreen() = default;

// Creates the widgets that refreshSettings fills and connects them to the model. No value is
// selected here, so the card is correct only after the first refreshSettings.
QWidget *CapacityCalcScreen::buildSettingsCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = capacity_ui::card(m_content, &column);
    column->addWidget(capacitySectionTitle(u"הגדרות מעון"_s, card));
    m_regTypeBox = new QComboBox(card);
    m_regTypeBox->setObjectName(u"CapacityRegType"_s);
    for (const auto &[key, label] : kCapacityRegulationTypes)
        m_regTypeBox->addItem(label, key);
    column->addWidget(capacity_ui::captioned(u"סוג תקינה"_s, m_regTypeBox, card));
    m_sectorBox = new QComboBox(card);
    m_sectorBox->setObjectName(u"CapacitySector"_s);
    for (const auto &[key, label] : kSectors)
        m_sectorBox->addItem(label, key);
    column->addWidget(capacity_ui::captioned(u"מגזר"_s, m_sectorBox, card));

    auto *times = new QHBoxLayout;
    times->setSpacing(AppTheme::Space::m);
    // The tuples carry the addresses of the two members, so the loop body creates each button
    // straight into m_openTime or m_closeTime.
    for (auto [button, caption, name] : {std::tuple{&m_openTime, u"שעת פתיחה"_s, u"CapacityOpenTime"_s},
                                         std::tuple{&m_closeTime, u"שעת סגירה"_s, u"CapacityCloseTime"_s}}) {
        // Drawn as a field: the time at the start, a clock at the end.
        *button = new QPushButton(card);
        (*button)->setObjectName(name);
        (*button)->setCursor(Qt::PointingHandCursor);
        (*button)->setMinimumHeight(AppTheme::scaledPx(44));
        AppTheme::setStyle(*button,
                           u"QPushButton { background: @surface; border: 1px solid @border;"
                           u" border-radius: 10px; padding: 0; }"
                           u"QPushButton:hover { background: @page; }"_s);
        auto *inside = new QHBoxLayout(*button);
        inside->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
        auto *text = new QLabel(*button);
        // Both time buttons use this name for their label. openTimeText, closeTimeText and
        // refreshSettings find the label by it and use the result without a null test, so the name
        // has to match in all of them.
        text->setObjectName(u"TimeText"_s);
        text->setProperty("textStyle", u"bodyLarge"_s);
        setDirection(text, Direction::digits);
        auto *clock = new QLabel(*button);
        clock->setPixmap(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kSecondaryText)).pixmap(20, 20));
        for (QLabel *part : {text, clock})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(text);
        inside->addStretch();
        inside->addWidget(clock);
        times->addWidget(capacity_ui::captioned(caption, *button, card), 1);
    }
    column->addLayout(times);

    // The single-class calculator follows the new type at once, while results already on the page
    // stay as the last check left them. The handler uses m_single, which is created after this
    // card; that works because it runs only on a user's choice, once the constructor is done.
    connect(m_regTypeBox, &QComboBox::activated, this, [this] {
        m_model.regType = m_regTypeBox->currentData().toString();
        m_single->redraw();
    });
    connect(m_sectorBox, &QComboBox::activated, this,
            [this] { m_model.sector = m_sectorBox->currentData().toString(); });
    connect(m_openTime, &QPushButton::clicked, this, [this] { pickOpenTime(); });
    connect(m_closeTime, &QPushButton::clicked, this, [this] { pickCloseTime(); });
    return card;
}

// Must run once and before refreshSettings: it appends seven buttons to m_days, and their place in
// that list is taken as the day number.
QWidget *CapacityCalcScreen::buildWorkingDaysCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = capacity_ui::card(m_content, &column);
    column->addWidget(capacitySectionTitle(u"ימי פעילות"_s, card));
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    for (int day = 0; day < 7; ++day) {
        auto *button = new QPushButton(kDayLabels.at(day), card);
        button->setObjectName(u"CapacityDay"_s + QString::number(day));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(AppTheme::scaledPx(44));
        button->setMinimumWidth(AppTheme::scaledPx(44));
        AppTheme::setStyle(button,
                           u"QPushButton { background: @divider; color: @muted; border: none;"
                           u" border-radius: 8px; padding: 0 6px; font-size: @fs(15); font-weight: 700; }"
                           u"QPushButton:checked { background: @main; color: white; }"
                           u"QPushButton:hover:!checked { background: @border; }"_s);
        // The clicked signal brings the new state with it and fires only for the user. setChecked
        // in refreshSettings therefore does not come back through here.
        connect(button, &QPushButton::clicked, this, [this, day](bool on) { m_model.workingDays[day] = on; });
        m_days.append(button);
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    return card;
}

// Shared frame of the classroom and staff lists. The four pointers are outputs and must not be
// null; the title is left empty because the refresh methods write it together with the count.
QWidget *CapacityCalcScreen::buildListCard(const QString &addText, const QString &hint, QLabel **title,
                                           QLabel **hintLabel, QPushButton **addButton, QVBoxLayout **list)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = capacity_ui::card(m_content, &column);
    auto *top = new QHBoxLayout;
    *title = capacitySectionTitle(QString(), card);
    top->addWidget(*title, 1);
    *addButton = new QPushButton(addText, card);
    (*addButton)->setProperty("buttonStyle", u"text"_s);
    (*addButton)->setIcon(appIcon(u"add_circle"_s, QColor::fromRgb(AppTheme::kMain)));
    (*addButton)->setCursor(Qt::PointingHandCursor);
    top->addWidget(*addButton);
    column->addLayout(top);
    *hintLabel = capacity_ui::greyText(hint, card, u"bodyMedium"_s);
    (*hintLabel)->setAlignment(Qt::AlignCenter);
    column->addWidget(*hintLabel);
    *list = new QVBoxLayout;
    (*list)->setSpacing(AppTheme::Space::s);
    column->addLayout(*list);
    return card;
}

// Reads the text shown on the button, not the model, so it reflects the last refreshSettings.
QString CapacityCalcScreen::openTimeText() const
{
    return m_openTime->findChild<QLabel *>(u"TimeText"_s)->text();
}

QString CapacityCalcScreen::closeTimeText() const
{
    return m_closeTime->findChild<QLabel *>(u"TimeText"_s)->text();
}

// Returns null for an unknown id. The pointer is good only until the next refreshClassrooms, which
// replaces the cards even for classrooms that did not change.
QWidget *CapacityCalcScreen::classroomCard(qint64 id) const
{
    for (ClassroomCard *card : m_classroomCards) {
        if (card->id() == id)
            return card;
    }
    return nullptr;
}

QWidget *CapacityCalcScreen::staffCard(qint64 id) const
{
    for (StaffCard *card : m_staffCards) {
        if (card->id() == id)
            return card;
    }
    return nullptr;
}

// The new classroom has to appear in three places: as a card, as a choice on each staff card, and
// in the banner, which depends on whether there are classrooms at all.
void CapacityCalcScreen::addClassroom()
{
    m_model.addClassroom();
    refreshClassrooms();
    refreshAssignmentChoices();
    refreshResults();
}

// Takes the id by value, which matters because the card that supplied it is retired during the
// call. A staff member whose classroom is gone shows "ללא" after the choices are refilled.
// Removing the last classroom while results are visible turns the banner into the invitation to
// add some; the issues and result cards of the last check stay.
void CapacityCalcScreen::removeClassroom(qint64 id)
{
    m_model.removeClassroom(id);
    refreshClassrooms();
    refreshAssignmentChoices();
    refreshResults();
}

// Results are not redrawn because nothing in them follows the staff list directly; staff changes
// show up with the next runCheck.
void CapacityCalcScreen::addStaff()
{
    m_model.addStaff();
    refreshStaff();
}

void CapacityCalcScreen::removeStaff(qint64 id)
{
    m_model.removeStaff(id);
    refreshStaff();
}

// Takes a snapshot of the verdict. Edits made later in the cards do not alter m_check, so the page
// can show an older verdict until the button is pressed again.
void CapacityCalcScreen::runCheck()
{
    m_check = m_model.check();
    m_showResults = true;
    refreshResults();
}

// Waits for the picker without blocking the page. Closing it without a choice leaves the model and
// the button as they were.
QCoro::Task<> CapacityCalcScreen::pickOpenTime()
{
    // The screen can be destroyed while the picker is open, so the guard is taken before the wait
    // and tested before any member is touched again.
    QPointer<CapacityCalcScreen> self(this);
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, m_model.openTime);
    if (!self || !picked)
        co_return;
    m_model.openTime = *picked;
    refreshSettings();
}

// Works as pickOpenTime does, with the same guard across the wait, and writes only the closing
// time.
QCoro::Task<> CapacityCalcScreen::pickCloseTime()
{
    QPointer<CapacityCalcScreen> self(this);
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, m_model.closeTime);
    if (!self || !picked)
        co_return;
    m_model.closeTime = *picked;
    refreshSettings();
}

// Fills m_scenarios when the screen is built. A missing key is the normal first start and passes
// silently; text that cannot be decoded is logged and the list stays empty. Such text remains
// stored until writeScenarios next replaces it with the current list.
void CapacityCalcScreen::loadSavedScenarios()
{
    Preferences &store = Preferences::instance();
    if (!store.contains(kScenariosKey))
        return;
    const StoredScenarios stored = decodeScenarios(store.string(kScenariosKey));
    if (stored.error) {
        qCWarning(lcCapacityCalc).noquote()
            << u"[capacityCalc/loadScenarios] jsonDecode failed — scenarios list stays empty: "_s + *stored.error;
        return;
    }
    m_scenarios = stored.scenarios;
}

// The whole list goes under one key on each call, so it must be called after m_scenarios has
// changed. The signal follows the write, so a listener that reads the preference then finds the
// new value.
void CapacityCalcScreen::writeScenarios()
{
    Preferences::instance().setValue(kScenariosKey, QString::fromUtf8(encodeScenarios(m_scenarios)));
    Q_EMIT scenariosWritten();
}

// Asks for a name, then stores the model as it stands when the dialog has closed. Names are not
// compared with existing ones, so two scenarios may share one; they are told apart by position.
QCoro::Task<> CapacityCalcScreen::saveScenario()
{
    QPointer<CapacityCalcScreen> self(this);
    const QVariant answer = co_await openPopup(this, new ScenarioNameDialog, u"/capacity-calc/save-scenario"_s);
    if (!self)
        co_return;
    // An invalid answer converts to an empty string, so a cancelled dialog and a name of nothing
    // but spaces both leave the list unchanged.
    const QString name = answer.toString().trimmed();
    if (name.isEmpty())
        co_return;
    m_scenarios.append(scenarioFromModel(m_model, name, Clock::instance().now()));
    refreshScenarios();
    writeScenarios();
    UiBridge::snack(u"תרחיש \""_s + name + u"\" נשמר"_s, SnackKind::success);
}

// Positions start at 0 and come from the tiles; one outside the list is ignored. The title helper
// is given a number that starts at 1, so the first scenario passes 1.
void CapacityCalcScreen::loadScenario(int position)
{
    if (position < 0 || position >= m_scenarios.size())
        return;
    const QJsonObject scenario = m_scenarios.at(position);
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member function and hides the free one.
    capacity::loadScenario(m_model, scenario);
    // m_check still describes the model from before the load, so the results are hidden until the
    // next runCheck instead of being shown next to other classrooms.
    m_showResults = false;
    refreshSettings();
    refreshClassrooms();
    // Builds the staff cards anew, and each fills its own classroom choices.
    // refreshAssignmentChoices is therefore not needed, but the model must already hold the loaded
    // classrooms.
    refreshStaff();
    refreshResults();
    m_single->redraw();
    UiBridge::snack(u"תרחיש \""_s + scenarioTitle(scenario, position + 1) + u"\" נטען"_s, SnackKind::success);
}

// Deletes without asking. The body waits for nothing, so the list, the tiles and the stored text
// are updated before the call returns.
QCoro::Task<> CapacityCalcScreen::deleteScenario(int position)
{
    if (position < 0 || position >= m_scenarios.size())
        co_return;
    // The title must be read before the removal; afterwards the same position belongs to the next
    // scenario or to none.
    const QString name = scenarioTitle(m_scenarios.at(position), position + 1);
    m_scenarios.removeAt(position);
    // The tiles hold their positions, so they must be drawn again after a removal. When the middle
    // one of 0, 1 and 2 goes, the last scenario moves to position 1 and its old tile would point
    // past the end.
    refreshScenarios();
    writeScenarios();
    UiBridge::snack(u"תרחיש \""_s + name + u"\" נמחק"_s, SnackKind::success);
}

// Fills the model from the daycare's own classes, children, employees and settings.
// daycareLoadEnded is emitted on success, on failure and when there is no login, but not when the
// screen was destroyed during the load.
QCoro::Task<> CapacityCalcScreen::loadFromDaycare()
{
    QPointer<CapacityCalcScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // An absent and an empty token are treated alike. This exit comes before the loading state is
    // set, so there is nothing to undo.
    if (!token || token->isEmpty()) {
        UiBridge::snack(u"יש להתחבר תחילה"_s, SnackKind::failure);
        Q_EMIT daycareLoadEnded();
        co_return;
    }
    // Disables the button through refreshLoadButton, which keeps a second click from starting
    // another load while this one waits.
    m_loadingFromDaycare = true;
    refreshLoadButton();
    try {
        // The provider has a life of its own and may vanish during a wait, so it is tested again
        // after each one. If it is gone, the remaining fetches are skipped and the exception
        // further down reports it.
        QPointer<OwnerProvider> owner = m_owner;
        if (!owner)
            throw AppException(u"נתוני המעון אינם זמינים"_s);
        owner->setToken(*token);
        // Only what the holder lacks is fetched; its own failures stay with
        // it and leave its lists as they were.
        if (owner && owner->classes().isEmpty())
            co_await owner->loadClasses();
        if (owner && owner->children().isEmpty())
            co_await owner->loadChildren();
        if (owner && owner->employees().isEmpty())
            co_await owner->loadEmployees();
        if (owner && !owner->settings())
            co_await owner->loadSettings();
        // Tested before the provider, because the model and the refresh calls below belong to the
        // screen. If it was destroyed, the coroutine must end without touching a member or showing
        // a message.
        if (!self)
            co_return;
        if (!owner)
            throw AppException(u"נתוני המעון אינם זמינים"_s);
        // The namespace is needed for the same reason as in loadScenario: the member of the same
        // name would be found first. The settings may still be absent at this point and are passed
        // on as they are.
        capacity::loadFromDaycare(m_model, owner->classes(), owner->children(), owner->employees(), owner->settings());
        m_showResults = false;
        refreshSettings();
        refreshClassrooms();
        refreshStaff();
        refreshResults();
        UiBridge::snack(u"נטענו "_s + QString::number(m_model.classrooms.size()) + u" כיתות ו-"_s
                            + QString::number(m_model.staff.size()) + u" עובדים"_s,
                        SnackKind::success);
    } catch (...) {
        // An exception can arrive after a wait during which the screen went away, so the guard is
        // tested here as well before the code below writes to members.
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בטעינת נתונים: "_s + friendlyErrorMessage(std::current_exception()),
                        SnackKind::failure);
    }
    // Reached after success and after a reported failure alike, so the button becomes usable again
    // in both cases and the user can retry.
    m_loadingFromDaycare = false;
    refreshLoadButton();
    Q_EMIT daycareLoadEnded();
}

// Copies from the model to the widgets and never the other way. It can be called after any change,
// since neither selectData nor setChecked triggers the handlers that write to the model.
void CapacityCalcScreen::refreshSettings()
{
    selectData(m_regTypeBox, m_model.regType);
    selectData(m_sectorBox, m_model.sector);
    for (auto [button, time, caption] : {std::tuple{m_openTime, m_model.openTime, u"שעת פתיחה"_s},
                                         std::tuple{m_closeTime, m_model.closeTime, u"שעת סגירה"_s}}) {
        button->findChild<QLabel *>(u"TimeText"_s)->setText(time.toString(u"HH:mm"_s));
        // The button itself has no text, so its spoken name is put together from caption and time
        // and must be renewed with each change, for example "שעת פתיחה 07:30".
        button->setAccessibleName(caption + u' ' + time.toString(u"HH:mm"_s));
    }
    for (int day = 0; day < 7; ++day)
        m_days.at(day)->setChecked(m_model.workingDays[day]);
}

// Replaces the cards one for one with the classrooms in the model, in its order. Focus and cursor
// are lost with the old cards, which is why typing in a field does not call this.
void CapacityCalcScreen::refreshClassrooms()
{
    // The member list is emptied before the loop, so it no longer holds cards that are on their
    // way out. Hiding removes a card from view and from the layout's space at once; deleteLater
    // waits until a click handler that may be running inside the card has returned.
    for (ClassroomCard *card : std::exchange(m_classroomCards, {})) {
        card->hide();
        card->deleteLater();
    }
    for (const Classroom &room : m_model.classrooms) {
        auto *card = new ClassroomCard(this, room);
        m_classroomList->addWidget(card);
        m_classroomCards.append(card);
    }
    m_classroomsTitle->setText(u"כיתות ("_s + QString::number(m_model.classrooms.size()) + u")"_s);
    m_classroomsHint->setVisible(m_model.classrooms.isEmpty());
}

// Same procedure as refreshClassrooms: old cards are retired with a delayed delete because the
// call can come from a card's own button, then new ones are built from the model.
void CapacityCalcScreen::refreshStaff()
{
    for (StaffCard *card : std::exchange(m_staffCards, {})) {
        card->hide();
        card->deleteLater();
    }
    for (const StaffMember &member : m_model.staff) {
        auto *card = new StaffCard(this, member);
        m_staffList->addWidget(card);
        m_staffCards.append(card);
    }
    m_staffTitle->setText(u"צוות ("_s + QString::number(m_model.staff.size()) + u")"_s);
    m_staffHint->setVisible(m_model.staff.isEmpty());
}

// Updates the classroom choices in place instead of rebuilding the staff cards, so the other
// fields on them are left alone.
void CapacityCalcScreen::refreshAssignmentChoices()
{
    for (StaffCard *card : m_staffCards)
        card->refreshChoices(m_model);
}

// Empty while the results are hidden, since there is no banner label then.
QString CapacityCalcScreen::bannerText() const
{
    return m_showResults && m_banner ? m_banner->text() : QString();
}

// Rebuilds the results from nothing on each call: banner, then one row per issue, then the grid of
// result cards. With the results hidden it only clears, so it can be called after any change to
// the model.
void CapacityCalcScreen::refreshResults()
{
    m_results->setVisible(m_showResults);
    m_saveButton->setVisible(m_showResults);
    page_parts::clearLayout(m_resultsColumn);
    // The old label goes away with the cleared layout. The pointer has to be reset before the
    // early return, or bannerText could reach a label that no longer exists.
    m_banner = nullptr;
    if (!m_showResults)
        return;

    const auto hasIssue = [this](const QString &severity) {
        return std::any_of(m_check.issues.cbegin(), m_check.issues.cend(),
                           [&severity](const ComplianceIssue &issue) { return issue.severity == severity; });
    };
    // The banner follows the classrooms on the page now; the rest shows the
    // last check until the next one.
    struct Look {
        QString icon, text, ink, tint; // colour tokens by name
    };
    // The order of the cases is the priority. No classrooms wins over leftover issues, and errors
    // win over warnings: one error and two warnings give the error banner.
    const Look look = m_model.classrooms.isEmpty()
        ? Look{u"info"_s, u"הוסף כיתות וצוות כדי לבדוק"_s, u"secondaryText"_s, u"divider"_s}
        : hasIssue(u"error"_s) ? Look{u"error"_s, u"לא עומד בתקנות — יש חריגות!"_s, u"destructive"_s, u"errorTint"_s}
        : hasIssue(u"warning"_s)
        ? Look{u"warning_2"_s, u"עומד בתנאים — יש אזהרות"_s, u"pendingDark"_s, u"pendingTint"_s}
        : Look{u"tick_circle"_s, u"עומד בכל התקנות!"_s, u"successDark"_s, u"successTint"_s};
    // Draws one tinted line and returns its text label, so the banner can be kept in m_banner; the
    // issue rows ignore the return value.
    const auto row = [this](const QString &icon, const QString &text, const QString &ink, const QString &tint,
                            const QString &name, const QString &textStyle) {
        auto *frame = new QFrame(m_results);
        frame->setObjectName(name);
        AppTheme::setStyle(frame, u"#%1 { background: @%2; border-radius: 12px; }"_s.arg(name, tint));
        auto *line = new QHBoxLayout(frame);
        line->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        line->setSpacing(AppTheme::Space::s);
        auto *glyph = new QLabel(frame);
        // The ink arrives as a token name because it serves twice: the style sheet resolves it for
        // the text, and AppTheme::color for the icon. A token unknown to the latter gives the icon
        // the normal text colour.
        glyph->setPixmap(appIcon(icon, QColor::fromRgb(AppTheme::color(ink).value_or(AppTheme::kText))).pixmap(22, 22));
        line->addWidget(glyph, 0, Qt::AlignTop);
        auto *label = new QLabel(text, frame);
        label->setWordWrap(true);
        label->setProperty("textStyle", textStyle);
        AppTheme::setStyle(label, u"color: @%1;"_s.arg(ink));
        line->addWidget(label, 1);
        m_resultsColumn->addWidget(frame);
        return label;
    };
    m_banner = row(look.icon, look.text, look.ink, look.tint, u"CapacityBanner"_s, u"titleLarge"_s);
    for (const ComplianceIssue &issue : m_check.issues) {
        // Anything that is not an error is drawn as a warning, so a new severity would need its
        // own case here.
        const bool error = issue.severity == u"error"_s;
        row(error ? u"error"_s : u"warning_2"_s, issue.message, error ? u"destructive"_s : u"pendingDark"_s,
            error ? u"errorTint"_s : u"pendingTint"_s, u"CapacityIssue"_s, u"bodyMedium"_s);
    }
    auto *cards = new ResultCardGrid(m_results);
    m_resultsColumn->addWidget(cards);
    for (const ClassResult &result : m_check.results) {
        auto *card = new QFrame(cards);
        card->setObjectName(u"CapacityResultCard"_s);
        // Any status other than "fail" or "warn" gets the green outline. The status is also set as
        // a property on the card, but the outline colour comes from this choice.
        const QString outline = result.status == u"fail"_s ? u"@errorStrong"_s
            : result.status == u"warn"_s                   ? u"@pendingAmber"_s
                                                           : u"@successGreen"_s;
        AppTheme::setStyle(card,
                           u"#CapacityResultCard { background: @surface; border: 2px solid %1;"
                           u" border-radius: 12px; }"_s.arg(outline));
        card->setProperty("status", result.status);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        column->setSpacing(AppTheme::Space::xs);
        auto *name = new QLabel(result.name, card);
        name->setProperty("textStyle", u"titleLarge"_s);
        column->addWidget(name);
        auto *divider = new QFrame(card);
        divider->setFixedHeight(1);
        AppTheme::setStyle(divider, u"background: @divider; border: none;"_s);
        column->addWidget(divider);
        for (const Metric &metric : result.metrics) {
            auto *line = new QHBoxLayout;
            auto *label = new QLabel(metric.label, card);
            label->setProperty("textStyle", u"bodyMedium"_s);
            line->addWidget(label, 1);
            auto *value = new QLabel(metric.value, card);
            value->setObjectName(u"MetricValue"_s);
            value->setProperty("textStyle", u"titleSmall"_s);
            // metric.ok has three states. Unset means the value is information only and stays in
            // the text colour without a mark; true gives green and a check, false gives red and a
            // cross. It must be tested for presence before it is dereferenced.
            const QString ink = !metric.ok ? u"@text"_s : *metric.ok ? u"@successDark"_s : u"@errorStrong"_s;
            AppTheme::setStyle(value, u"color: %1;"_s.arg(ink));
            line->addWidget(value);
            if (metric.ok) {
                auto *mark = new QLabel(card);
                mark->setPixmap(appIcon(*metric.ok ? u"check"_s : u"close"_s,
                                        QColor::fromRgb(*metric.ok ? AppTheme::kSuccessGreen : AppTheme::kErrorStrong))
                                    .pixmap(18, 18));
                line->addWidget(mark);
            }
            column->addLayout(line);
        }
        cards->addCard(card);
    }
}

// Draws the tiles anew from m_scenarios, hiding the section when there are none. It has to follow
// each change to the list, because title numbers and click handlers depend on the positions.
void CapacityCalcScreen::refreshScenarios()
{
    m_scenariosSection->setVisible(!m_scenarios.isEmpty());
    m_scenariosSection->setTitle(u"תרחישים שמורים ("_s + QString::number(m_scenarios.size()) + u")"_s);
    QVBoxLayout *list = m_scenariosSection->body();
    page_parts::clearLayout(list);
    for (int position = 0; position < m_scenarios.size(); ++position) {
        const QJsonObject &scenario = m_scenarios.at(position);
        auto *tile = new QFrame(m_scenariosSection);
        tile->setObjectName(u"ScenarioTile"_s);
        AppTheme::setStyle(tile, u"#ScenarioTile { border-top: 1px solid @divider; }"_s);
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(0, AppTheme::Space::s, 0, AppTheme::Space::s);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppTheme::Space::xxs);
        auto *title = new QLabel(scenarioTitle(scenario, position + 1), tile);
        title->setObjectName(u"ScenarioTitle"_s);
        title->setProperty("textStyle", u"bodyLarge"_s);
        auto *subtitle = capacity_ui::greyText(scenarioSubtitle(scenario), tile);
        subtitle->setObjectName(u"ScenarioSubtitle"_s);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *load = new QToolButton(tile);
        load->setObjectName(u"ScenarioLoad"_s);
        load->setIcon(appIcon(u"upload"_s, QColor::fromRgb(AppTheme::kMain)));
        load->setIconSize(QSize(22, 22));
        load->setToolTip(u"טען תרחיש"_s);
        load->setAccessibleName(u"טען תרחיש"_s);
        line->addWidget(load);
        QToolButton *remove = deleteButton(tile, u"ScenarioDelete"_s, u"מחק תרחיש"_s);
        line->addWidget(remove);
        // The position is captured by value and stays right only until the list changes; the range
        // checks in loadScenario and deleteScenario catch one that lies outside the list.
        connect(load, &QToolButton::clicked, this, [this, position] { loadScenario(position); });
        connect(remove, &QToolButton::clicked, this, [this, position] { deleteScenario(position); });
        list->addWidget(tile);
    }
}

// Derives the button's look from m_loadingFromDaycare alone, so it must be called after each
// change of that flag. Icon and ring are never shown together.
void CapacityCalcScreen::refreshLoadButton()
{
    m_loadButton->setEnabled(!m_loadingFromDaycare);
    m_loadIcon->setVisible(!m_loadingFromDaycare);
    m_loadRing->setVisible(m_loadingFromDaycare);
    m_loadText->setText(m_loadingFromDaycare ? u"טוען..."_s : u"טען נתונים מהמעון"_s);
    // Taken from the label after its text is set, so that a screen reader hears the loading state
    // too.
    m_loadButton->setAccessibleName(m_loadText->text());
}

} // namespace nuvela

#include "moc_capacity_calc_screen.cpp"

/*
 * Assembles and checks the owner's record forms. Frame::build() lays out the bar, the scrolling
 * column and the photo; sections are appended to that column next and the main button last, since
 * the order of calls is the order on screen. RequiredFields wraps fields in labelled boxes,
 * remembers those with something to check, and on mark() shows their problems and scrolls to the
 * first. The remaining functions fill fields with their signals blocked, so that showing a record
 * does not look like typing.
 */
#include "screens/owner/parts/owner_form_parts.h"

#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_widgets.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_form {

// The field becomes the filter's parent, so the two are deleted together and callers need not keep
// the pointer.
TapFilter::TapFilter(QWidget *field, std::function<void()> onTap) : QObject(field), m_onTap(std::move(onTap))
{
    field->installEventFilter(this);
}

bool TapFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid only for mouse events. The event is
    // then passed on, so the field still handles the click itself.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        m_onTap();
    return QObject::eventFilter(watched, event);
}

// ---- The frame ----

void Frame::build(QWidget *form, const QString &namePrefix, const QString &title, const std::function<void()> &onSave)
{
    // Kept first, because addSection() and addMainButton() build on the stored screen and prefix.
    screen = form;
    prefix = namePrefix;
    screen->setObjectName(prefix + u"Screen"_s);
    setDirection(screen, Direction::rightToLeft);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    screen->setAttribute(Qt::WA_StyledBackground);
    // With the prefix "ChildForm" the selector becomes #ChildFormScreen, which must match the
    // object name set above.
    AppTheme::setStyle(screen, u"#%1Screen { background: @page; }"_s.arg(prefix));

    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar = new NuvelaAppBar(title, screen);
    appBar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    saveAction = new QToolButton(appBar);
    saveAction->setObjectName(prefix + u"SaveAction"_s);
    saveAction->setIcon(appIcon(u"check"_s, Qt::white));
    saveAction->setIconSize(QSize(24, 24));
    saveAction->setAutoRaise(true);
    saveAction->setToolTip(u"שמור"_s);
    saveAction->setAccessibleName(u"שמור"_s);
    // With the screen as context, the connection ends when the screen is deleted.
    QObject::connect(saveAction, &QToolButton::clicked, screen, onSave);
    appBar->addAction(saveAction);
    savingRing = new ProgressRing(20, 2, appBar);
    savingRing->setColor(Qt::white);
    ScreenA11y::loading(savingRing, u"שומר"_s);
    // The ring waits hidden beside the check button until showSaving() swaps the two.
    savingRing->hide();
    appBar->addAction(savingRing);
    outer->addWidget(appBar);

    auto *scroll = new QScrollArea(screen);
    scroll->setObjectName(prefix + u"Scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget(scroll);
    content->setObjectName(prefix + u"Body"_s);
    ScreenA11y::body(content, title);
    column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xl);
    column->setSpacing(AppTheme::Space::m);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    photo = new ChildPhotoButton(content);
    column->addWidget(photo, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(u"הקש/י לבחירת תמונת פרופיל"_s, content);
    caption->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(caption);
}

ExpandableSection *Frame::addSection(const QString &title, const QString &icon, bool open)
{
    auto *added = new ExpandableSection(title, icon, content);
    // The sections of a form share one object name; section() tells them apart by title, and of
    // two equal titles it finds the one added first.
    added->setObjectName(prefix + u"Section"_s);
    added->setExpanded(open);
    column->addWidget(added);
    sections.append(added);
    return added;
}

ExpandableSection *Frame::section(const QString &title) const
{
    for (ExpandableSection *found : sections)
        if (found->title() == title)
            return found;
    return nullptr;
}

void Frame::addMainButton(const QString &text, const QString &icon, const std::function<void()> &onSave)
{
    main = new CustomButton(text, content);
    main->setObjectName(prefix + u"MainButton"_s);
    main->setIcon(appIcon(icon, Qt::white));
    main->setFixedHeight(AppTheme::scaledPx(50));
    QObject::connect(main, &QPushButton::clicked, screen, onSave);
    column->addSpacing(AppTheme::Space::s);
    column->addWidget(main);
    // The stretch pushes the content up when the form is shorter than the view. A section added
    // after this call would land below the button.
    column->addStretch();
}

// Needs both build() and addMainButton() to have run, since the main button is null until then.
void Frame::showSaving(bool saving) const
{
    saveAction->setVisible(!saving);
    savingRing->setVisible(saving);
    main->setDisabledFlag(saving);
    photo->setEnabled(!saving);
}

// ---- Required fields ----

namespace {

// A dynamic property lets a plain QLineEdit carry its format without a subclass.
constexpr char kFormatProperty[] = "nuvelaFieldFormat";

// The text field a laid-out field is, or holds (a field with a unit beside it).
QLineEdit *editOf(QWidget *field)
{
    // The cast gives null for a null field as well, which the last line then covers.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit;
    return field ? field->findChild<QLineEdit *>() : nullptr;
}

// Opens every section that holds `widget`.
void openSectionsOf(QWidget *widget)
{
    // Goes up through all the parents, so a section nested in a closed one is opened together with
    // it.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *section = qobject_cast<ExpandableSection *>(w))
            section->setExpanded(true);
}

} // namespace

void setFormat(QWidget *field, field_checks::Format format)
{
    // RequiredFields reads the property from the line edit itself, so set it there and not on a
    // widget that wraps the edit.
    field->setProperty(kFormatProperty, int(format));
}

field_checks::Format formatOf(const QWidget *field)
{
    const QVariant format = field ? field->property(kFormatProperty) : QVariant();
    return format.isValid() ? field_checks::Format(format.toInt()) : field_checks::Format::text;
}

field_checks::Format formatForHints(Qt::InputMethodHints hints)
{
    using F = field_checks::Format;
    // The tests run in order and the first match wins: hints with both the dialable and the digits
    // flag give a phone.
    if (hints.testFlag(Qt::ImhDialableCharactersOnly))
        return F::phone;
    if (hints.testFlag(Qt::ImhEmailCharactersOnly))
        return F::email;
    if (hints.testFlag(Qt::ImhDigitsOnly))
        return F::digits;
    if (hints.testFlag(Qt::ImhFormattedNumbersOnly))
        return F::number;
    return F::text;
}

QWidget *RequiredFields::box(const QString &label, QWidget *field, const QString &key)
{
    QLabel *error = nullptr;
    QWidget *out = child_form_ui::fieldBox(label, field, &error);
    QLineEdit *edit = editOf(field);
    // A field with neither a key nor a format has nothing to check and gets no entry. The format
    // is read here, so for a field without a key setFormat() must come before box().
    if (key.isEmpty() && formatOf(edit) == field_checks::Format::text)
        return out;
    m_entries.append({key, error, edit, {}, true});
    if (edit) {
        // A line shown goes, or changes, as the field is put right.
        const qsizetype at = m_entries.size() - 1;
        // The handler keeps the index because appending later entries may move the list's storage
        // and leave a reference dangling. It also captures this object, which must therefore stay
        // at its address while the fields live.
        QObject::connect(edit, &QLineEdit::textChanged, error, [this, at] {
            // The test below uses isHidden() since isVisible() is also false for a line inside a
            // closed section.
            Entry &entry = m_entries[at];
            if (!entry.error->isHidden())
                show(entry, problemOf(entry));
        });
    }
    return out;
}

QString RequiredFields::problemOf(const Entry &entry) const
{
    const QString text = entry.edit ? entry.edit->text() : QString();
    // Text of spaces alone counts as empty, and the required message takes precedence over the
    // format's.
    if (!entry.key.isEmpty() && entry.requiredChecked && entry.edit && text.trimmed().isEmpty())
        return entry.requiredMessage;
    return field_checks::problem(formatOf(entry.edit), text).value_or(QString());
}

void RequiredFields::show(Entry &entry, const QString &problem)
{
    entry.error->setText(problem);
    entry.error->setVisible(!problem.isEmpty());
}

bool RequiredFields::mark(QStringView message, const std::function<bool(const QString &key)> &checked)
{
    QWidget *first = nullptr;
    for (Entry &entry : m_entries) {
        // Stored in the entry so that the textChanged handler can judge the field later by the
        // same message and choice.
        entry.requiredMessage = message.toString();
        // The caller's test never sees an empty key. A key it turns down may stay empty, but its
        // text is still checked against the format.
        entry.requiredChecked = !checked || entry.key.isEmpty() || checked(entry.key);
        const QString problem = problemOf(entry);
        show(entry, problem);
        if (!problem.isEmpty()) {
            // Sections open before the scrolling below, as a field in a closed section has no
            // place to scroll to.
            openSectionsOf(entry.error);
            if (!first)
                first = entry.error->parentWidget();
        }
    }
    // The first field marked comes into view.
    if (first) {
        for (QWidget *w = first->parentWidget(); w; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                // The opened sections and new lines have only requested a new layout; activating
                // it now gives the field its final position before the scroll area reads it.
                if (QLayout *column = scroll->widget() ? scroll->widget()->layout() : nullptr)
                    column->activate();
                scroll->ensureWidgetVisible(first);
                break;
            }
        }
    }
    return !first;
}

// ---- Fields ----

void makeDateField(QLineEdit *field, const std::function<void()> &onTap)
{
    field->setReadOnly(true);
    field->setCursor(Qt::PointingHandCursor);
    setDirection(field, Direction::digits);
    field->addAction(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)), QLineEdit::TrailingPosition);
    // QLineEdit has no clicked signal, hence the filter.
    new TapFilter(field, onTap);
}

void showText(QWidget *field, const QString &value)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // Setting the same text again would still move the cursor to the end and clear the undo
        // history.
        if (line->text() != value) {
            // The blocked signal also keeps the RequiredFields handler from running, so a
            // validation line already shown is judged again at the next edit or mark().
            const QSignalBlocker blocker(line);
            line->setText(value);
        }
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        if (plain->toPlainText() != value) {
            const QSignalBlocker blocker(plain);
            plain->setPlainText(value);
        }
    }
}

void showChoice(QComboBox *box, const QString &value)
{
    child_form_ui::showValue(box, value);
}

QComboBox *classPicker(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(u"כיתה"_s);
    box->setMinimumHeight(AppTheme::scaledPx(42));
    return box;
}

void fillClasses(QComboBox *box, const OwnerProvider *owner, qint64 classId)
{
    // The value "0" stands for no class, so a classId of 0 selects this first row.
    QList<std::pair<QString, QString>> rows{{u"0"_s, u"לא משויך"_s}};
    if (owner)
        for (const DaycareClass &cls : owner->classes())
            rows.append({QString::number(cls.id), cls.name});
    // Values and names are both compared, so a renamed class causes a refill. With three classes
    // the box must hold four rows to count as the same.
    bool same = box->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = box->itemData(i).toString() == rows.at(i).first && box->itemText(i) == rows.at(i).second;
    // classId is not applied on this path; to change the choice among unchanged rows use
    // showChoice().
    if (same)
        return;
    // clear() and the first addItem() change the current index, which would otherwise reach
    // listeners as a choice.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const auto &[value, label] : rows)
        box->addItem(label, value);
    child_form_ui::showValue(box, QString::number(classId));
}

} // namespace nuvela::owner_form

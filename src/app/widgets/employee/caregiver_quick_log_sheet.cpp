/*
 * A bottom sheet that records one journal entry for a child in two steps: a grid of entry types,
 * then the form of the chosen type. All answers live in m_choices, and m_choices.type decides
 * which step is shown. The controls write their changes straight into m_choices, so rebuild() can
 * throw the body away and make it again without losing answers. submit() turns m_choices into an
 * entry, sends it, and then either finishes the sheet or lets the user try again.
 */
#include "widgets/employee/caregiver_quick_log_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr std::chrono::milliseconds kSavedSnack{2000};
constexpr std::chrono::milliseconds kFailedSnack{3000};

QString quickLogRgba(const QColor &color, qreal alpha)
{
    // The alpha is written as a byte with the fraction cut off: 0.1 gives 25 and 0.3 gives 76.
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(int(alpha * 255));
}

// A grid tile: as tall as it is wide, up to a limit.
class TypeTile final : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool hasHeightForWidth() const override { return true; }
    // A tile 60 wide is 72 tall, one of 96 is 96 tall, and one of 150 stops at 112.
    int heightForWidth(int width) const override { return std::clamp(width, 72, 112); }
    QSize sizeHint() const override { return {96, 96}; }
};

QLabel *quickLogCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    return label;
}

} // namespace

CaregiverQuickLogSheet::CaregiverQuickLogSheet(qint64 childId, QString firstName, AuthProvider *auth, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_childId(childId),
      m_firstName(std::move(firstName)),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"CaregiverQuickLogSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();
    auto *header = new QHBoxLayout;
    m_back = new QToolButton(host);
    m_back->setObjectName(u"QuickLogBack"_s);
    m_back->setAccessibleName(u"חזרה"_s);
    m_back->setIcon(appIcon(u"arrow_forward"_s, QColor::fromRgb(AppTheme::kText)));
    m_back->setAutoRaise(true);
    // Going back drops every answer, not just the type, so the next form starts empty.
    connect(m_back, &QToolButton::clicked, this, &CaregiverQuickLogSheet::resetForms);
    header->addWidget(m_back);
    m_title = new QLabel(host);
    m_title->setObjectName(u"QuickLogTitle"_s);
    m_title->setProperty("textStyle", u"titleLarge"_s);
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    content()->addLayout(header);
    // A holder with a layout of its own, so rebuild() can replace what is inside while the header
    // and the save button stay.
    m_body = new QWidget(host);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    content()->addWidget(m_body);
    m_save = new CustomButton(u"שמירה"_s, host);
    m_save->setObjectName(u"QuickLogSave"_s);
    m_save->setIcon(appIcon(u"check"_s, Qt::white));
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_save);
    // Comes last because it uses the back button, title, body and save button made above.
    rebuild();
}

CaregiverQuickLogSheet::~CaregiverQuickLogSheet() = default;

QCoro::Task<> CaregiverQuickLogSheet::show(QWidget *context, qint64 childId, QString firstName, AuthProvider *auth)
{
    // The coroutine waits on the opened sheet, so a caller that awaits show() goes on only after
    // open() has completed.
    co_await BottomSheet::open(context, new CaregiverQuickLogSheet(childId, std::move(firstName), auth),
                               u"/caregiver-quick-log"_s);
}

void CaregiverQuickLogSheet::selectType(const QString &key)
{
    // Only the type changes here; the other answers keep their values. A key that buildForm() does
    // not know leads to an empty form.
    m_choices.type = key;
    rebuild();
}

void CaregiverQuickLogSheet::resetForms()
{
    m_choices = {};
    rebuild();
}

void CaregiverQuickLogSheet::rebuild()
{
    const bool typed = m_choices.type.has_value();
    m_back->setVisible(typed);
    m_title->setText(typed ? QString(quick_log::typeLabel(*m_choices.type) + u" — "_s + m_firstName)
                           : QString(u"לוג יומי — "_s + m_firstName));
    setAccessibleName(m_title->text());
    // The cast relies on the constructor having given m_body a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // The old body is hidden at once but deleted later, since rebuild() often runs inside
            // a signal of one of its own children, such as a clicked tile or the stool checkbox.
            // Deleting it directly would destroy the sender while its handler is still running.
            old->hide();
            old->deleteLater();
        }
        // Frees only the layout's item; the widget it pointed to is handled above.
        delete item;
    }
    QWidget *shown = typed ? buildForm() : buildTypeGrid();
    layout->addWidget(shown);
    shown->show();
    m_save->setVisible(typed);
    // Carries a running save over, so a rebuild during the wait does not make the save button look
    // ready again.
    m_save->setLoading(m_busy);
    // Runs after the new body is in place and the save button's visibility is settled.
    refit();
}

QWidget *CaregiverQuickLogSheet::buildTypeGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(u"QuickLogTypeGrid"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::m);
    int index = 0;
    for (const quick_log::EntryType &type : quick_log::entryTypes()) {
        const QColor color = QColor::fromRgba(type.color);
        auto *tile = new TypeTile(grid);
        tile->setObjectName(u"QuickLogType_"_s + type.key.toString());
        tile->setText(type.label.toString());
        tile->setAccessibleName(type.label.toString());
        tile->setIcon(appIcon(type.icon.toString(), color));
        tile->setIconSize(QSize(32, 32));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(tile,
                           u"QToolButton { background: %1; border: 1px solid %2; border-radius: 12px; color: %3;"
                           u" font-weight: bold; font-size: %4px; }"_s
                               .arg(quickLogRgba(color, 0.1), quickLogRgba(color, 0.3), color.name())
                               .arg(AppTheme::scaledPx(14)));
        const QString key = type.key.toString();
        connect(tile, &QToolButton::clicked, this, [this, key] { selectType(key); });
        // Three tiles to a row: index 4 lands in row 1, column 1.
        layout->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    // Equal stretch keeps the three columns the same width whatever the length of their labels.
    for (int column = 0; column < 3; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

// Adds a caption and a row of chips of which at most one is chosen. The member pointer names the
// answer the chips edit, so one method serves meals, sleep, moods, stool and drinks.
void CaregiverQuickLogSheet::addChips(QVBoxLayout *form, const quick_log::OptionList &list,
                                      std::optional<QString> quick_log::Choices::*field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    column->addWidget(quickLogCaption(list.caption.toString(), box));
    auto *chipHost = new QWidget(box);
    auto *chips = new FlowLayout(chipHost, AppTheme::Space::s);
    // Shared because every click handler holds a copy of refresh, made while the list is still
    // being filled. Through the shared pointer all copies see the complete list, not just the
    // chips that existed when they were made.
    auto buttons = std::make_shared<QList<QPair<QString, QPushButton *>>>();
    const auto refresh = [this, buttons, field] {
        // A checkable button flips itself when clicked, so the marks are set again from the stored
        // answer. setChecked() does not emit clicked(), so this cannot call the handler again.
        for (const auto &[key, button] : std::as_const(*buttons))
            button->setChecked((m_choices.*field).has_value() && *(m_choices.*field) == key);
    };
    for (const LabelRow &option : list.options) {
        auto *chip = new QPushButton(option.label.toString(), chipHost);
        chip->setObjectName(u"QuickLogChip_"_s + option.key.toString());
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
                           u" border-radius: 16px; padding: 6px 14px; font-size: @fs(13); }"
                           u" QPushButton:checked { background: @main; color: white; border-color: @main; }"_s);
        const QString key = option.key.toString();
        connect(chip, &QPushButton::clicked, this, [this, field, key, refresh] {
            std::optional<QString> &value = m_choices.*field;
            // A click on the chosen chip clears the answer; a click on another replaces it. With A
            // chosen, clicking B stores B and unchecks A, and clicking B again leaves nothing
            // chosen.
            if (value && *value == key)
                value.reset();
            else
                value = key;
            refresh();
        });
        chips->addWidget(chip);
        buttons->append({key, chip});
    }
    // Shows an answer given before the form was rebuilt.
    refresh();
    column->addWidget(chipHost);
    form->addWidget(box);
}

// Edits one text answer. The caption and the editor are made without a parent and get one from the
// layout they are added to.
QPlainTextEdit *CaregiverQuickLogSheet::addNote(QVBoxLayout *form, QString quick_log::Choices::*field)
{
    form->addWidget(quickLogCaption(u"הערה (לא חובה)"_s, nullptr));
    auto *note = new QPlainTextEdit;
    note->setObjectName(u"QuickLogNote"_s);
    note->setAccessibleName(u"הערה (לא חובה)"_s);
    // Filled before the signal is connected, so restoring the text does not write it back.
    note->setPlainText(m_choices.*field);
    // Room for two lines plus 20 pixels: with a line spacing of 17 the field is 54 high.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 2 + 20);
    connect(note, &QPlainTextEdit::textChanged, this, [this, note, field] { m_choices.*field = note->toPlainText(); });
    form->addWidget(note);
    return note;
}

QWidget *CaregiverQuickLogSheet::buildForm()
{
    using quick_log::Choices;
    auto *form = new QWidget;
    form->setObjectName(u"QuickLogForm"_s);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::m);
    // An empty or unknown type matches no branch below and gives a form without fields.
    const QString type = m_choices.type.value_or(QString());
    if (type == u"meal"_s) {
        addChips(layout, quick_log::mealTypes(), &Choices::mealType);
        addChips(layout, quick_log::mealRatings(), &Choices::mealRating);
        // Meal and diaper share this note field, while mood has its own. Going back clears both,
        // so a meal's note does not turn up under a diaper entry.
        addNote(layout, &Choices::note);
    } else if (type == u"sleep"_s) {
        auto *row = new QHBoxLayout;
        const auto timeField = [this, row](const QString &label, const QString &hint, QString Choices::*field,
                                           const QString &name) {
            auto *column = new QVBoxLayout;
            column->addWidget(quickLogCaption(label, nullptr));
            auto *edit = new QLineEdit;
            edit->setObjectName(name);
            edit->setAccessibleName(label);
            edit->setPlaceholderText(hint);
            // Limits the characters, not the shape: 12:30, 1230 and an empty field all pass here.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9:]*"_s), edit));
            edit->setText(m_choices.*field);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, field](const QString &text) { m_choices.*field = text; });
            column->addWidget(edit);
            row->addLayout(column, 1);
        };
        timeField(u"שעת התחלה"_s, u"12:30"_s, &Choices::sleepStart, u"QuickLogSleepStart"_s);
        timeField(u"שעת סיום"_s, u"14:00"_s, &Choices::sleepEnd, u"QuickLogSleepEnd"_s);
        // Joining the form's layout is what gives the captions and edits, made without a parent,
        // their parent widget.
        layout->addLayout(row);
        addChips(layout, quick_log::sleepQualities(), &Choices::sleepQuality);
    } else if (type == u"mood"_s) {
        addChips(layout, quick_log::moods(), &Choices::mood);
        addNote(layout, &Choices::moodNote);
    } else if (type == u"diaper"_s) {
        auto *urine = new QCheckBox(u"היה שתן"_s, form);
        urine->setObjectName(u"QuickLogUrine"_s);
        urine->setChecked(m_choices.urine);
        connect(urine, &QCheckBox::toggled, this, [this](bool on) { m_choices.urine = on; });
        layout->addWidget(urine);
        auto *stool = new QCheckBox(u"היה צואה"_s, form);
        stool->setObjectName(u"QuickLogStool"_s);
        // Must come before the toggled connection below. With stool already set, a connected
        // handler would call rebuild(), which would build this form and check the box again
        // without end.
        stool->setChecked(m_choices.stool);
        layout->addWidget(stool);
        auto *stoolBox = new QWidget(form);
        auto *stoolLayout = new QVBoxLayout(stoolBox);
        stoolLayout->setContentsMargins(0, 0, 0, 0);
        addChips(stoolLayout, quick_log::stoolTypes(), &Choices::stoolType);
        // An explicit hide lasts when rebuild() shows the form, so the stool types appear only
        // with the box checked.
        stoolBox->setVisible(m_choices.stool);
        layout->addWidget(stoolBox);
        connect(stool, &QCheckBox::toggled, this, [this](bool on) {
            m_choices.stool = on;
            // The chips are about to disappear, so their answer goes too; otherwise a stool type
            // could stay behind without stool.
            if (!on)
                m_choices.stoolType.reset();
            // Builds the whole form again to show or hide the stool types; urine, note and the
            // rest come back from m_choices.
            rebuild();
        });
        addNote(layout, &Choices::note);
    } else if (type == u"drink"_s) {
        addChips(layout, quick_log::drinkTypes(), &Choices::drinkType);
        addChips(layout, quick_log::drinkAmounts(), &Choices::drinkAmount);
    }
    return form;
}

QCoro::Task<> CaregiverQuickLogSheet::submit()
{
    // The sheet may be closed and destroyed during the request, so members are used again only
    // after this pointer is checked.
    QPointer<CaregiverQuickLogSheet> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token, or while a save is running, the press does nothing; the m_busy check is
    // what keeps a double click from creating two entries.
    if (!token || token->isEmpty() || m_busy)
        co_return;
    // Built before the wait and kept in the coroutine, so edits made during the request do not
    // change the entry being saved.
    const std::optional<quick_log::Entry> entry = quick_log::buildEntry(m_choices);
    if (!entry)
        co_return;
    // An incomplete form only brings a message: m_busy is not set yet and the answers stay as they
    // are.
    if (entry->missing) {
        UiBridge::snack(*entry->missing, SnackKind::failure);
        co_return;
    }
    m_busy = true;
    m_save->setLoading(true);
    try {
        co_await m_api->createJournalEntry(*token, entry->fields, m_childId, entry->content, entry->entryType);
    } catch (...) {
        // Needs nothing from the sheet, so it can precede the check. If the sheet is gone, the
        // error is dropped without a message.
        const QString text = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        // Lets the user press save again with the same answers. After a success m_busy stays true,
        // so no second save can start while the sheet finishes.
        m_busy = false;
        m_save->setLoading(false);
        UiBridge::snack(text, SnackKind::failure, kFailedSnack);
        co_return;
    }
    if (!self)
        co_return;
    // The message is prepared first, and nothing after finish() uses a member of the sheet.
    const QString saved = quick_log::savedMessage(entry->entryType);
    finish();
    UiBridge::snack(saved, SnackKind::success, kSavedSnack);
}

} // namespace nuvela

#include "moc_caregiver_quick_log_sheet.cpp"

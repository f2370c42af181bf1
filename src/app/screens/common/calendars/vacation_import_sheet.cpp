/*
 * Holds the small widgets and helpers the vacation calendar screens share, and the two bottom
 * sheets of the import. The first sheet answers with the source of the file. The second shows the
 * suggested events as editable rows, where the input widgets themselves hold the state: fields()
 * and selection() read them when needed, and payloadsForSelected() turns them into request bodies.
 * Adding goes straight to apply(), while replacing passes through confirmReplaceAll() first.
 * Writes run through vacation_ui::runWrite(), which keeps the buttons off while a request is under
 * way.
 */
#include "screens/common/calendars/vacation_import_sheet.h"

#include "services/api_service.h"
#include "services/calendars/vacation_calendar_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace vc = vacation_calendar;

namespace vacation_ui {

// Gives back the switch, and through `row` the line that holds it with its label. Nothing is added
// to the parent's layout, so the caller has to place that line. A caller that does not need it can
// pass null.
QCheckBox *switchRow(const QString &label, const QString &objectName, QWidget *parent, QWidget **row)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *text = new QLabel(label, line);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"color: @text; font-size: @fs(14);"_s);
    layout->addWidget(text, 1);
    auto *toggle = new QCheckBox(line);
    toggle->setObjectName(objectName);
    // The switch carries no text of its own, so a screen reader needs the label's words here.
    toggle->setAccessibleName(label);
    toggle->setCursor(Qt::PointingHandCursor);
    AppTheme::setSwitchLook(toggle);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    if (row)
        *row = line;
    return toggle;
}

// Puts the invisible right-to-left mark (U+200F) before text that Qt does not see as right to
// left, such as "2025" or a Latin title, so that it is laid out like the Hebrew lines around it.
// The mark itself counts as right to left, so a second call changes nothing.
QString rightToLeftLine(const QString &text)
{
    return text.isEmpty() || text.isRightToLeft() ? text : QChar(0x200F) + text;
}

QToolButton *barAction(NuvelaAppBar *bar, const QString &objectName, const QString &icon, const QString &label)
{
    auto *action = new QToolButton(bar);
    action->setObjectName(objectName);
    action->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    action->setIconSize(QSize(24, 24));
    action->setToolTip(label);
    action->setAccessibleName(label);
    action->setAutoRaise(true);
    bar->addAction(action);
    return action;
}

// A card that carries an id. Cards of one kind share an object name, and the property named by
// `idProperty` tells them apart. With an id below 1 there is nothing to open: the tap is swallowed
// and the cursor is a plain arrow.
QFrame *idCard(QWidget *parent, const QString &objectName, const char *idProperty, qint64 id, const QString &spoken,
               int radius, std::function<void()> onTap)
{
    auto *card = new TapFrame(
        [id, onTap = std::move(onTap)] {
            if (id >= 1)
                onTap();
        },
        parent);
    card->setObjectName(objectName);
    card->setProperty(idProperty, id);
    card->setAccessibleName(spoken);
    if (id < 1)
        card->setCursor(Qt::ArrowCursor);
    // The rule is bound to the object name so that the border does not appear on the labels
    // inside, which are QFrames too. It must be the same name that was set on the card above.
    AppTheme::setStyle(
        card,
        u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: %2px; }"_s.arg(objectName)
            .arg(radius));
    return card;
}

// Gives back a layout without a parent, which the caller must add to the card's own layout. The
// labels already belong to the card. An empty subtitle still gets its label, just with no text.
QVBoxLayout *cardLines(QWidget *card, const QString &title, const QString &titleName, int titleSize,
                       const QString &subtitle, const QString &subtitleName)
{
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel *top = layouts::wrappedLabel(
        rightToLeftLine(title), u"color: @heading; font-size: @fs(%1); font-weight: bold;"_s.arg(titleSize), card);
    top->setObjectName(titleName);
    text->addWidget(top);
    QLabel *under =
        layouts::wrappedLabel(rightToLeftLine(subtitle), u"color: @secondaryText; font-size: @fs(13);"_s, card);
    under->setObjectName(subtitleName);
    text->addWidget(under);
    return text;
}

// Appends the page to the stack, so its index depends on when this is called among the other
// pages. The label starts empty and is returned for the caller to fill.
QLabel *textPage(QStackedWidget *states, const QString &objectName)
{
    auto *page = new QWidget(states);
    auto *box = new QVBoxLayout(page);
    QLabel *line = layouts::wrappedLabel(QString(), u"color: @secondaryText; font-size: @fs(15);"_s, page);
    line->setObjectName(objectName);
    line->setAlignment(Qt::AlignCenter);
    box->addWidget(line, 0, Qt::AlignCenter);
    states->addWidget(page);
    return line;
}

// Empties the layout completely, stretches included. Rows must be added as widgets: for a nested
// layout, just the layout item would go, and the widgets in it would stay on the page.
void clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once, deleted once what it started has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete the widget
        // it stood for.
        delete item;
    }
}

// The strings are taken by value because a coroutine's references could outlive the caller's
// temporaries.
QCoro::Task<bool> confirm(QWidget *context, QString title, QString text, QString confirmLabel, bool danger,
                          QString objectName, QString routeName)
{
    auto *dialog = new ConfirmDialog(title, text, u"ביטול"_s, confirmLabel, danger);
    dialog->setObjectName(objectName);
    const QVariant answer = co_await openPopup(context, dialog, routeName);
    // An invalid QVariant turns into false, so a dialog closed without an answer counts as no.
    co_return answer.toBool() == true;
}

// Runs one write with its buttons off. The caller tests `busy` beforehand, as it is set here
// without a look. `busy` usually lives in `context`, so after the wait it is touched only if
// `context` still exists. `write` is held by value in this coroutine, which keeps the lambda's
// captures alive while the lambda itself is suspended.
QCoro::Task<> runWrite(QObject *context, bool &busy, std::function<void()> refresh,
                       std::function<QCoro::Task<bool>()> write, std::function<void()> ended)
{
    const QPointer<QObject> self(context);
    busy = true;
    refresh();
    // Starts as true so that a write that throws still reaches the end below: the message is
    // shown, the buttons come back and `ended` runs.
    bool going = true;
    try {
        going = co_await write();
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // False from `write` means that it has already tidied up for itself or that its owner is gone,
    // so `busy`, `refresh` and `ended` are left alone.
    if (!self || !going)
        co_return;
    // Cleared before `ended`, so that whoever listens there finds the write finished and may start
    // another.
    busy = false;
    refresh();
    ended();
}

} // namespace vacation_ui

namespace {

// Adds a caption and its input to `column`. The caption is a separate label, so the same words are
// also set as the input's accessible name.
QLineEdit *field(const QString &label, const QString &name, const QString &value, QWidget *parent, QVBoxLayout *column)
{
    column->addWidget(layouts::wrappedLabel(label, u"color: @secondaryText; font-size: @fs(12);"_s, parent));
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    AppTheme::setStyle(edit,
                       u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 6px;"
                       u" font-size: @fs(14); background: @surface; }"_s);
    column->addWidget(edit);
    return edit;
}

} // namespace

// Closes with the word "gallery" or "file". These are values for whoever opened the sheet, not
// texts for display, so a change here needs the same change there.
VacationImportSourceSheet::VacationImportSourceSheet(QWidget *parent) : BottomSheet(0.0, parent)
{
    setObjectName(u"VacationImportSourceSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setAccessibleName(u"בחירת מקור קובץ לייבוא לוח באמצעות בינה מלאכותית"_s);
    const QColor ink = QColor::fromRgba(AppTheme::kMain);
    auto *gallery = new SheetListRow({.icon = appIcon(u"gallery"_s, ink), .title = u"תמונה מגלריה"_s}, panel());
    gallery->setObjectName(u"VacationImportFromGallery"_s);
    connect(gallery, &QPushButton::clicked, this, [this] { finish(u"gallery"_s); });
    content()->addWidget(gallery);
    auto *file =
        new SheetListRow({.icon = appIcon(u"document_upload"_s, ink), .title = u"קובץ (PDF או תמונה)"_s}, panel());
    file->setObjectName(u"VacationImportFromFile"_s);
    connect(file, &QPushButton::clicked, this, [this] { finish(u"file"_s); });
    content()->addWidget(file);
}

// Reads the widgets as they are now, with the texts exactly as typed. Whether the row is ticked is
// not part of it; that comes separately from selection().
vc::EventFields VacationImportPreviewSheet::Row::fields() const
{
    vc::EventFields out;
    out.title = title->text();
    out.start = start->text();
    out.end = end->text();
    out.note = note->text();
    out.minutes = minutes->text();
    out.skipSchedule = skipSchedule->isChecked();
    out.affectsOpening = affectsOpening->isChecked();
    out.affectsClosing = affectsClosing->isChecked();
    return out;
}

// Makes one row per suggestion, in the same order. The rows start ticked, so confirming without
// any change sends all those that are usable. `onApplied` is called after a successful apply, once
// the sheet has been told to close.
VacationImportPreviewSheet::VacationImportPreviewSheet(QString token, qint64 calendarId,
                                                       const QList<QJsonObject> &suggestions,
                                                       std::shared_ptr<ApiService> api, std::function<void()> onApplied,
                                                       QWidget *parent)
    : BottomSheet(0.92, parent),
      m_token(std::move(token)),
      m_calendarId(calendarId),
      m_api(std::move(api)),
      m_onApplied(std::move(onApplied))
{
    setObjectName(u"VacationImportPreviewSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setAccessibleName(u"תצוגה מקדימה לייבוא אירועי חופשה. עריכה, סימון שורות ואישור"_s);
    setContentFills(true);
    QWidget *host = panel();

    auto *header = new QHBoxLayout;
    // Counts the suggestions received, not the ticked rows, so it does not change while the sheet
    // is open.
    QLabel *heading = layouts::wrappedLabel(vc::importHeader(suggestions.size()),
                                            u"color: @heading; font-size: @fs(17); font-weight: bold;"_s, host);
    heading->setObjectName(u"VacationImportHeader"_s);
    heading->setAccessibleName(vc::importHeaderSpoken(suggestions.size()));
    header->addWidget(heading, 1);
    m_selectAll = new QPushButton(u"סמן הכל"_s, host);
    m_selectAll->setObjectName(u"VacationImportSelectAll"_s);
    m_selectAll->setProperty("buttonStyle", u"text"_s);
    m_clear = new QPushButton(u"בטל סימון"_s, host);
    m_clear->setObjectName(u"VacationImportClear"_s);
    m_clear->setProperty("buttonStyle", u"text"_s);
    header->addWidget(m_selectAll);
    header->addWidget(m_clear);
    content()->addLayout(header);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllSelected(true); });
    connect(m_clear, &QPushButton::clicked, this, [this] { setAllSelected(false); });

    auto *scroll = new QScrollArea(host);
    scroll->setObjectName(u"VacationImportRows"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *list = new QVBoxLayout(page);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        // Suggestion and edited row share the type EventFields, so the starting values here and
        // the values read back in Row::fields() cover the same set.
        const vc::EventFields start = vc::EventFields::fromSuggestion(suggestions.at(i));
        Row row;
        row.card = new ExpansionCard(QString(), page);
        row.card->setObjectName(u"VacationImportRow"_s);
        row.selected = new QCheckBox(row.card->header());
        row.selected->setObjectName(u"VacationImportRowSelected"_s);
        row.selected->setChecked(true);
        row.selected->setAccessibleName(u"סימון שורה "_s + QString::number(i + 1) + u" לייבוא"_s);
        // The tick box goes in front of the heading, which works if the header is laid out by a
        // QHBoxLayout; the cast tests this before the insert.
        if (auto *headerRow = qobject_cast<QHBoxLayout *>(row.card->header()->layout()))
            headerRow->insertWidget(0, row.selected, 0, Qt::AlignVCenter);
        QWidget *body = row.card->bodyWidget();
        QVBoxLayout *column = row.card->body();
        row.title = field(u"כותרת"_s, u"VacationImportTitle"_s, start.title, body, column);
        row.start = field(u"מתאריך YYYY-MM-DD"_s, u"VacationImportStart"_s, start.start, body, column);
        row.end = field(u"עד תאריך"_s, u"VacationImportEnd"_s, start.end, body, column);
        row.note = field(u"הערה ציבורית"_s, u"VacationImportNote"_s, start.note, body, column);
        row.minutes = field(u"דקות Δ"_s, u"VacationImportMinutes"_s, start.minutes, body, column);
        // One pointer serves all three switches. Each call overwrites it, so a line has to be
        // added to the column before the next switch is made.
        QWidget *line = nullptr;
        row.skipSchedule = vacation_ui::switchRow(u"דילוג במחולל"_s, u"VacationImportSkip"_s, body, &line);
        column->addWidget(line);
        row.affectsOpening = vacation_ui::switchRow(u"השפעה על פתיחה"_s, u"VacationImportOpening"_s, body, &line);
        column->addWidget(line);
        row.affectsClosing = vacation_ui::switchRow(u"השפעה על סגירה"_s, u"VacationImportClosing"_s, body, &line);
        column->addWidget(line);
        row.skipSchedule->setChecked(start.skipSchedule);
        row.affectsOpening->setChecked(start.affectsOpening);
        row.affectsClosing->setChecked(start.affectsClosing);
        // Connected after the starting values are set, so filling in a row does not set off
        // refreshHeadings() while the list is still half built.
        for (QCheckBox *box : {row.selected, row.skipSchedule, row.affectsOpening, row.affectsClosing})
            connect(box, &QCheckBox::toggled, this, [this] { refreshHeadings(); });
        // Opens the first row as an example of what can be edited; the rest start closed.
        row.card->setExpanded(i == 0);
        list->addWidget(row.card);
        // A Row holds plain pointers to widgets that the page owns, so copying it is cheap and it
        // is valid as long as the sheet's widgets are.
        m_rows.append(row);
    }
    list->addStretch();
    scroll->setWidget(page);
    content()->addWidget(scroll, 1);

    m_add = new QPushButton(u"יישום מסומנים — הוספה ללוח (ללא מחיקת קיים)"_s, host);
    m_add->setObjectName(u"VacationImportAdd"_s);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 20px;"
                       u" padding: 10px; font-size: @fs(14); font-weight: bold; }"
                       u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    content()->addWidget(m_add);
    m_replace = new QPushButton(u"החלפת כל אירועי הלוח במסומנים"_s, host);
    m_replace->setObjectName(u"VacationImportReplace"_s);
    m_replace->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_replace,
                       u"QPushButton { background: transparent; color: @emergencyTab;"
                       u" border: 1px solid @border; border-radius: 20px; padding: 10px; font-size: @fs(14); }"
                       u" QPushButton:disabled { color: @disabledText; }"_s);
    content()->addWidget(m_replace);
    connect(m_add, &QPushButton::clicked, this, [this] { apply(false); });
    connect(m_replace, &QPushButton::clicked, this, [this] { confirmReplaceAll(); });
    // The cards were made with an empty title, and this gives them their first headings.
    refreshHeadings();
}

// The positions match m_rows, and payloadsForSelected() relies on that when it hands over fields
// and marks as two parallel lists.
QList<bool> VacationImportPreviewSheet::selection() const
{
    QList<bool> out;
    for (const Row &row : m_rows)
        out.append(row.selected->isChecked());
    return out;
}

void VacationImportPreviewSheet::setAllSelected(bool selected)
{
    for (const Row &row : std::as_const(m_rows)) {
        // Without the block, each box that changes would refresh all the headings: 20 rows could
        // mean 400 updates in place of the 20 done once below.
        const QSignalBlocker block(row.selected);
        row.selected->setChecked(selected);
    }
    refreshHeadings();
}

void VacationImportPreviewSheet::refreshHeadings()
{
    for (const Row &row : std::as_const(m_rows))
        row.card->setTitle(vc::importRowHeading(row.fields()));
}

void VacationImportPreviewSheet::refreshButtons()
{
    m_add->setEnabled(!m_applying);
    m_replace->setEnabled(!m_applying);
}

// Can be shorter than the number of ticked rows, because a ticked row without a usable start date
// gives no body. An empty list therefore means either no ticks or no valid rows.
QList<OrderedJson> VacationImportPreviewSheet::payloadsForSelected() const
{
    QList<vc::EventFields> fields;
    for (const Row &row : m_rows)
        fields.append(row.fields());
    return vc::importBodies(fields, selection());
}

// Sends the ticked rows, added to the calendar or in place of its events. On failure the sheet
// stays open with the edits untouched, so the user can try again. applyEnded is emitted once for
// an attempt, unless another is already running or the sheet has gone.
QCoro::Task<> VacationImportPreviewSheet::apply(bool replaceAll)
{
    const QPointer<VacationImportPreviewSheet> self(this);
    if (m_applying)
        co_return;
    // Read once before sending, so later typing cannot change what this request carries.
    const QList<OrderedJson> bodies = payloadsForSelected();
    if (bodies.isEmpty()) {
        UiBridge::snack(u"אין שורות תקינות: סמנו לפחות אחת והזינו תאריך התחלה בפורמט YYYY-MM-DD"_s);
        Q_EMIT applyEnded();
        co_return;
    }
    // Both buttons wait for the answer: a second tap would send the rows again.
    co_await vacation_ui::runWrite(
        this, m_applying, [this] { refreshButtons(); },
        [this, self, bodies, replaceAll]() -> QCoro::Task<bool> {
            // A copy of its own keeps the service alive if the sheet is deleted while the request
            // is out.
            const std::shared_ptr<ApiService> api = m_api;
            const QJsonObject reply =
                co_await api->ownerVacationCalendarImportApply(m_token, m_calendarId, bodies, replaceAll);
            if (!self)
                co_return false;
            UiBridge::snack(vc::appliedText(vc::addedCount(reply, bodies.size()), replaceAll), SnackKind::success);
            // Copied out first, because the sheet is on its way out after finish() and its members
            // should not be relied on from there.
            const std::function<void()> applied = m_onApplied;
            // Done by hand, since returning false makes runWrite() skip its own ending. That also
            // keeps applyEnded from being emitted twice.
            m_applying = false;
            Q_EMIT applyEnded();
            finish();
            if (applied)
                applied();
            co_return false; // the sheet has closed
        },
        [this] { Q_EMIT applyEnded(); });
}

// Stands before apply(true), because replacing removes the events the calendar already has.
// apply() reads the rows again after the answer and makes its own check for an empty list.
QCoro::Task<> VacationImportPreviewSheet::confirmReplaceAll()
{
    const QPointer<VacationImportPreviewSheet> self(this);
    if (m_applying)
        co_return;
    // Kept in a variable because selection() builds a new list at each call, and both iterators
    // must come from the same one.
    const QList<bool> marks = selection();
    const qsizetype selected = std::count(marks.cbegin(), marks.cend(), true);
    // The question gets both numbers: with five rows ticked and one lacking a usable date, valid
    // is 4 and selected is 5, so the user can see that a row will be left out.
    const qsizetype valid = payloadsForSelected().size();
    // Stops before the question, so a calendar is not offered for replacement with nothing to put
    // in it.
    if (valid == 0) {
        UiBridge::snack(u"אין שורות תקינות ליישום — בדקו תאריכים"_s);
        Q_EMIT applyEnded();
        co_return;
    }
    const bool yes = co_await vacation_ui::confirm(
        this, u"מחיקת כל האירועים בלוח"_s, vc::replaceAllQuestion(valid, selected), u"החלף לוח"_s, true,
        u"VacationReplaceAllDialog"_s, u"/owner/vacation-calendars/replace-all"_s);
    if (!self)
        co_return;
    // With yes, apply() reports the end itself; with no, it has to be reported here, so that a
    // listener is not left waiting.
    if (yes)
        co_await apply(true);
    else
        Q_EMIT applyEnded();
}

} // namespace nuvela

#include "moc_vacation_import_sheet.cpp"

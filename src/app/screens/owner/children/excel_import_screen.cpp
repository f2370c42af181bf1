/*
 * Imports children or employees from a spreadsheet the owner picks, with the server reading the
 * file through OwnerProvider. Children go through a preview first: in flexible mode up to two
 * dialogs settle the columns, each non-empty choice is previewed again, and at most five parsed
 * rows are shown before the owner confirms the import. Employees are imported right after the file
 * is picked. The choices gather in one JSON object, from field key to zero-based column index,
 * sent with the file path. These steps are coroutines that can outlive the screen or the provider,
 * so they test a QPointer on resuming before they touch members.
 */
#include "screens/owner/children/excel_import_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/work_hours/bulk_records_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/file_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace excel_import {

// The one table of child fields: it gives the mapping dialogs their labels and the unrecognised
// columns dialog its choices. The key, not the label, is what goes into the mapping sent to the
// server, so a changed key changes the request, while a changed label changes only what is read on
// screen.
const QList<ImportField> &childFields()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const QList<ImportField> fields{
        {u"first_name"_s, u"שם פרטי"_s},
        {u"last_name"_s, u"שם משפחה"_s},
        {u"full_name"_s, u"שם מלא"_s},
        {u"personal_id"_s, u"ת״ז"_s},
        {u"date_of_birth"_s, u"תאריך לידה"_s},
        {u"gender"_s, u"מין"_s},
        {u"class_name"_s, u"כיתה"_s},
        {u"father_name"_s, u"שם אב"_s},
        {u"father_phone"_s, u"טלפון אב"_s},
        {u"father_email"_s, u"מייל אב"_s},
        {u"mother_name"_s, u"שם אם"_s},
        {u"mother_phone"_s, u"טלפון אם"_s},
        {u"mother_email"_s, u"מייל אם"_s},
        {u"address"_s, u"כתובת"_s},
        {u"city"_s, u"עיר"_s},
        {u"parent_phone_1"_s, u"טלפון הורה 1"_s},
        {u"parent_phone_2"_s, u"טלפון הורה 2"_s},
        {u"status"_s, u"סטטוס"_s},
        {u"monthly_payment"_s, u"תשלום חודשי"_s},
        {u"notes"_s, u"הערות"_s},
        {u"allergies"_s, u"אלרגיות"_s},
        {u"health_issues"_s, u"הערות רפואיות"_s},
        {u"emergency_contact"_s, u"איש קשר חירום"_s},
        {u"emergency_first_name"_s, u"חירום: שם פרטי"_s},
        {u"emergency_last_name"_s, u"חירום: שם משפחה"_s},
        {u"emergency_phone"_s, u"טלפון חירום"_s},
        {u"planned_entry_date"_s, u"תאריך כניסה מתוכנן"_s},
        {u"registered_at"_s, u"תאריך רישום"_s},
        {u"hmo"_s, u"קופת חולים"_s},
        {u"insurance_cost"_s, u"עלות ביטוח"_s},
        {u"allergies_json"_s, u"קודי אלרגיה"_s},
        {u"reg_entrance_questionnaire_ok"_s, u"רישום: שאלון כניסה"_s},
        {u"reg_contract_ok"_s, u"רישום: חוזה"_s},
        {u"reg_insurance_paid"_s, u"רישום: ביטוח שולם"_s},
        {u"reg_epipen_provided"_s, u"רישום: אפיפן"_s},
        {u"reg_payment_method"_s, u"רישום: אמצעי תשלום"_s},
        {u"reg_additional_support"_s, u"רישום: תמיכה נוספת"_s},
    };
    return fields;
}

// Turns a server field key into the text shown above its picker, by a linear search of
// childFields(). A key the table lacks comes back unchanged, so a field known only to the server
// still gets a readable line.
QString childFieldLabel(const QString &key)
{
    for (const ImportField &field : childFields())
        if (field.key == key)
            return field.label;
    return key;
}

// Reads the server's "results" into two counts and one text line per refused row. It tolerates
// missing or oddly typed members, which become zero or nothing; showOutcome() picks its notice
// from the counts and appends the lines to the result text.
ImportOutcome importOutcome(const QJsonValue &results)
{
    ImportOutcome outcome;
    // Anything but an object gives zero counts and no refused rows.
    if (!results.isObject())
        return outcome;
    const QJsonObject object = results.toObject();
    // A count may come as a JSON number or as text: 12 and " 12 " both give 12. Text that is not a
    // whole number, and a missing value, give 0.
    const auto count = [](const QJsonValue &value) {
        if (value.isDouble())
            return qint64(value.toDouble());
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : qint64(0);
    };
    outcome.imported = count(object.value(u"success"_s));
    outcome.failed = count(object.value(u"failed"_s));
    // toArray() is empty for a missing or non-array value, so neither this loop nor the inner one
    // needs a check of its own.
    for (const QJsonValue &entry : object.value(u"errors"_s).toArray()) {
        const QJsonObject row = entry.toObject();
        QStringList reasons;
        for (const QJsonValue &reason : row.value(u"errors"_s).toArray())
            if (reason.isString() && !reason.toString().trimmed().isEmpty())
                reasons.append(reason.toString().trimmed());
        // A row with no usable reason gets no line, so there can be fewer lines than the failed
        // count says.
        if (reasons.isEmpty())
            continue;
        // The row number is optional. With sheet_row 7 and the reasons "a" and "b" the line starts
        // with the row prefix and 7, then reads "a, b"; without a numeric sheet_row only "a, b" is
        // left.
        const QJsonValue at = row.value(u"sheet_row"_s);
        const QString where = at.isDouble() ? u"שורה "_s + QString::number(qint64(at.toDouble())) + u": "_s : QString();
        outcome.refusedRows.append(where + reasons.join(u", "_s));
    }
    return outcome;
}

} // namespace excel_import

namespace {

namespace ei = excel_import;

// Gives any JSON value a display form: text as it is, numbers and booleans as text, null or absent
// as an empty string, and arrays or objects as compact JSON. Callers rely on the empty string to
// skip or replace missing values.
QString cellText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isNull() || value.isUndefined())
        return QString();
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// The heading line above a picker in both mapping dialogs.
QLabel *boldLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // AlignAbsolute keeps the text on the physical right. Without it Qt mirrors AlignRight to the
    // left in a right-to-left layout.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(label, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    return label;
}

QComboBox *picker(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    page_parts::styleDropDown(box);
    return box;
}

// The dialogs' body scrolls when it is longer than the window.
QVBoxLayout *scrollingBody(FittedModalCard *card, int maxHeight)
{
    auto *scroll = new QScrollArea(card->box());
    scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the width of the viewport, so wrapped labels break their lines inside it.
    // This matters because the horizontal scroll bar is off and wider content could not be
    // reached.
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(maxHeight);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    scroll->setWidget(host);
    // Only the scroll area goes into the card. Callers fill the returned column, which lies inside
    // it, and the buttons they add to the card's actions do not scroll away with the list.
    card->body()->addWidget(scroll);
    return column;
}

// Kept equal to the number in the preview dialog's title; the two have to change together.
constexpr qsizetype kPreviewRows = 5;

// True only for an array with at least one element; a missing key or another type counts as empty.
// importChildren() uses it to decide whether a mapping dialog has anything to ask.
bool nonEmptyList(const QJsonObject &object, const QString &key)
{
    return object.value(key).isArray() && !object.value(key).toArray().isEmpty();
}

// Strict on purpose of the reply's shape: no reply, a missing "success", or a value such as 1 or
// "true" all count as failure.
bool succeeded(const std::optional<QJsonObject> &reply)
{
    return reply && reply->value(u"success"_s).isBool() && reply->value(u"success"_s).toBool();
}

// The @ names are theme placeholders, not Qt style sheet syntax, so these two strings have to be
// applied through AppTheme::setStyle().
const QString kPickerStyle =
    u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; font-weight: bold;"
    u" font-size: @fs(15); padding: 0 16px; } QPushButton:disabled { background: @border; color: @disabledText; }"_s;
const QString kImportOutlinedStyle =
    u"QPushButton { background: @surface; color: @main; border: 1px solid @main; border-radius: 12px;"
    u" font-size: @fs(14); padding: 0 12px; } QPushButton:disabled { color: @disabledText; border-color: @border; }"_s;

} // namespace

// ---- Column mapping dialog ----

ExcelColumnMappingDialog::ExcelColumnMappingDialog(const QJsonArray &headers, const QStringList &fields,
                                                   QWidget *parent)
    : FittedModalCard(u"ExcelColumnMappingDialog"_s, u"מיפוי עמודות (S14)"_s, {}, parent)
{
    // One picker per unmatched field, listing the file's header cells. The dialog ends with a JSON
    // object from field key to column index, or with an invalid QVariant on cancel.
    addText(u"נמצאו שדות שלא מול אוטומטית לעמודות בקובץ. בחרו לכל שדה את עמודת המקור (מספר 0 = עמודה ראשונה)."_s);
    QVBoxLayout *column = scrollingBody(this, 420);
    for (const QString &field : fields) {
        column->addWidget(boldLine(ei::childFieldLabel(field), box()));
        QComboBox *box = picker(u"ExcelMappingPicker_"_s + field, this->box());
        for (qsizetype i = 0; i < headers.size(); ++i) {
            // At most two lines of the cell, cut with an ellipsis.
            QString cell = cellText(headers.at(i));
            const QStringList lines = cell.split(u'\n');
            if (lines.size() > 2)
                cell = lines.mid(0, 2).join(u'\n') + u"…"_s;
            // The item shows the zero-based index before the cell text, so blank or repeated
            // headers can still be told apart. The same index is the item's data, which confirm()
            // puts into the mapping.
            box->addItem(QString::number(i) + u" — "_s + cell, int(i));
        }
        // A combo box selects its first item as soon as one is added. Clearing that makes the
        // owner choose, and lets confirm() see a field nobody has mapped.
        box->setCurrentIndex(-1);
        column->addWidget(box);
        m_pickers.append({field, box});
    }
    // The invalid QVariant is how importChildren() tells a cancel from a mapping.
    addAction(u"ExcelMappingCancel"_s, u"ביטול"_s, u"text"_s, QVariant());
    // Made by hand rather than with addAction(), because a click has to pass the check in
    // confirm() before the dialog may finish.
    m_continue = new QPushButton(u"המשך"_s, this->box());
    m_continue->setObjectName(u"ExcelMappingContinue"_s);
    m_continue->setProperty("buttonStyle", u"filled"_s);
    actions()->addWidget(m_continue);
    connect(m_continue, &QPushButton::clicked, this, [this] { confirm(); });
}

// Finds the picker of a field, or nullptr when the dialog did not ask about it.
QComboBox *ExcelColumnMappingDialog::pickerFor(const QString &field) const
{
    for (const auto &[key, box] : m_pickers)
        if (key == field)
            return box;
    return nullptr;
}

// Finishes only when every picker has a choice. The first one without stops it with a notice, and
// the dialog stays open with the other choices intact. Choosing column 2 for "gender" and 5 for
// "city" gives {"city": 5, "gender": 2}.
void ExcelColumnMappingDialog::confirm()
{
    QJsonObject mapping;
    for (const auto &[key, box] : std::as_const(m_pickers)) {
        if (box->currentIndex() < 0) {
            UiBridge::snack(u"יש למפות את כל השדות המוצגים"_s, SnackKind::info, std::chrono::seconds(4));
            return;
        }
        mapping.insert(key, box->currentData().toInt());
    }
    finish(QVariant(mapping));
}

// ---- Unrecognised columns dialog ----

int ExcelUnmappedColumnsDialog::entryIndex(const QJsonValue &entry)
{
    // An entry that is not an object, or has no "index", is taken as column 0.
    if (!entry.isObject() || !entry.toObject().contains(u"index"_s))
        return 0;
    const QJsonValue index = entry.toObject().value(u"index"_s);
    // Text is read as a double first, so both "3" and "3.0" give 3; text that is not a number
    // gives 0.
    if (index.isString())
        return int(index.toString().trimmed().toDouble());
    return int(index.toDouble());
}

// Picks the name shown for an unrecognised column: the server's own label when it is present and
// not null, even if empty, otherwise the header cell at the entry's index.
QString ExcelUnmappedColumnsDialog::entryLabel(const QJsonValue &entry, const QJsonArray &headers)
{
    const QJsonObject object = entry.toObject();
    if (object.contains(u"label"_s) && !object.value(u"label"_s).isNull())
        return cellText(object.value(u"label"_s));
    const int index = entryIndex(entry);
    // The index comes from the reply and may lie outside the header row; then the label is empty
    // and the dialog shows its "empty" text.
    if (index >= 0 && index < headers.size())
        return cellText(headers.at(index));
    return QString();
}

// Works in the opposite direction to the column mapping dialog: each picker stands for a file
// column and offers the system's fields. The result still has the same shape, field key to column
// index, so importChildren() can merge the two.
ExcelUnmappedColumnsDialog::ExcelUnmappedColumnsDialog(const QJsonArray &headers, const QJsonArray &entries,
                                                       QWidget *parent)
    : FittedModalCard(u"ExcelUnmappedColumnsDialog"_s, u"עמודות ללא זיהוי (S14)"_s, {}, parent)
{
    addText(u"נמצאו עמודות בקובץ שלא שויכו אוטומטית. בחרו לכל עמודה שדה במערכת, או התעלמות."_s);
    // A copy, since the shared table has to keep its own order.
    QList<ei::ImportField> sorted = ei::childFields();
    // Ordered by key, not by the label the owner sees: "address", "allergies" and "allergies_json"
    // come first.
    std::sort(sorted.begin(), sorted.end(),
              [](const ei::ImportField &a, const ei::ImportField &b) { return a.key < b.key; });
    QVBoxLayout *column = scrollingBody(this, 420);
    for (const QJsonValue &entry : entries) {
        const int index = entryIndex(entry);
        const QString label = entryLabel(entry, headers);
        // The line is added before the check for a repeated column, so two entries for column 3
        // show two lines but only one picker, under the first.
        column->addWidget(
            boldLine(u"עמודה "_s + QString::number(index) + u" — "_s + (label.isEmpty() ? u"(ריק)"_s : label), box()));
        // Entries with the same column share its one choice.
        const bool seen = std::any_of(m_pickers.cbegin(), m_pickers.cend(),
                                      [index](const auto &pair) { return pair.first == index; });
        if (seen)
            continue;
        QComboBox *box = picker(u"ExcelUnmappedPicker_"_s + QString::number(index), this->box());
        // Added first, so it is selected from the start and an untouched column is ignored. Its
        // empty key is what the continue handler skips.
        box->addItem(u"— התעלם —"_s, QString());
        for (const ei::ImportField &field : std::as_const(sorted))
            box->addItem(field.label, field.key);
        column->addWidget(box);
        m_pickers.append({index, box});
    }
    addAction(u"ExcelUnmappedCancel"_s, u"ביטול"_s, u"text"_s, QVariant());
    m_continue = new QPushButton(u"המשך"_s, this->box());
    m_continue->setObjectName(u"ExcelUnmappedContinue"_s);
    m_continue->setProperty("buttonStyle", u"filled"_s);
    actions()->addWidget(m_continue);
    // No choice is required here, unlike in the column mapping dialog. Ignored columns are left
    // out, and when two columns are given the same field the later picker's index replaces the
    // earlier one.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        QJsonObject mapping;
        for (const auto &[index, box] : std::as_const(m_pickers))
            if (const QString key = box->currentData().toString(); !key.isEmpty())
                mapping.insert(key, index);
        // With every column ignored this is an empty object, yet still a valid QVariant, so
        // importChildren() goes on instead of treating it as a cancel.
        finish(QVariant(mapping));
    });
}

// Looks up by the file's column index, not by position in the list; nullptr when no entry named
// that column.
QComboBox *ExcelUnmappedColumnsDialog::pickerFor(int column) const
{
    for (const auto &[index, box] : m_pickers)
        if (index == column)
            return box;
    return nullptr;
}

// ---- Preview dialog ----

QStringList ExcelPreviewDialog::rowLines(const QJsonValue &row, int position)
{
    // Builds the text of one preview row: a status line, then one line per filled field, then the
    // errors. A row that is not an object is reduced to its position, which the caller counts from
    // 1.
    if (!row.isObject())
        return {u"שורה "_s + QString::number(position)};
    const QJsonObject object = row.toObject();
    // Only a real true marks the row as valid; a missing flag shows it as having problems.
    const bool valid = object.value(u"valid"_s).isBool() && object.value(u"valid"_s).toBool();
    QStringList lines{u"שורת גיליון: "_s + cellText(object.value(u"sheet_row"_s)) + u" · "_s
                      + (valid ? u"תקין"_s : u"בעיות"_s)};
    const QJsonObject data = object.value(u"data"_s).toObject();
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QString value = cellText(it.value());
        // Blank cells are dropped, so a wide sheet shows only what it holds. With {"city": " ",
        // "gender": "x"} the only field line is "gender: x".
        if (!value.trimmed().isEmpty())
            lines.append(it.key() + u": "_s + value);
    }
    const QJsonArray errors = object.value(u"errors"_s).toArray();
    // Errors are listed only for a row not marked valid; a valid row that still carries some shows
    // none.
    if (!valid && !errors.isEmpty()) {
        QStringList texts;
        for (const QJsonValue &error : errors)
            texts.append(cellText(error));
        lines.append(u"שגיאות: "_s + texts.join(u", "_s));
    }
    return lines;
}

// Turns the server's column notes into lines of "label: note", or the note alone when it has no
// label. Entries without note text, or that are not objects, are skipped, and a value that is not
// an array gives an empty list.
QStringList ExcelPreviewDialog::noteLines(const QJsonValue &notes)
{
    QStringList lines;
    for (const QJsonValue &note : notes.toArray()) {
        const QString text = cellText(note[u"note"_s]).trimmed();
        if (text.isEmpty())
            continue;
        const QString label = cellText(note[u"label"_s]).trimmed();
        lines.append(label.isEmpty() ? text : label + u": "_s + text);
    }
    return lines;
}

// Shows the parsed rows and asks for the final word: true from the confirm button, false from
// cancel. It lays out every row it is given, so the limit of five is the caller's to apply.
ExcelPreviewDialog::ExcelPreviewDialog(const QJsonArray &rows, const QStringList &notes, QWidget *parent)
    : FittedModalCard(u"ExcelPreviewDialog"_s, u"תצוגה מקדימה — עד 5 שורות"_s, {}, parent)
{
    if (!notes.isEmpty()) {
        QLabel *shown = addText(notes.join(u'\n'));
        shown->setObjectName(u"ExcelPreviewNotes"_s);
        // The notes come from the reply and may quote the sheet. Plain text keeps QLabel from
        // reading something like "<b>" in them as markup.
        shown->setTextFormat(Qt::PlainText);
        AppTheme::setStyle(shown, u"color: @secondaryText; font-size: @fs(12);"_s);
    }
    if (rows.isEmpty()) {
        addText(u"לא נמצאו שורות נתונים (אחרי כותרות)."_s)->setObjectName(u"ExcelPreviewEmpty"_s);
    } else {
        QVBoxLayout *column = scrollingBody(this, 460);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame(box());
                divider->setFrameShape(QFrame::HLine);
                AppTheme::setStyle(divider, u"color: @divider;"_s);
                column->addWidget(divider);
            }
            auto *block = new QLabel(rowLines(rows.at(i), int(i) + 1).join(u'\n'), box());
            block->setObjectName(u"ExcelPreviewRow"_s);
            // Cell contents have to appear exactly as they are in the file, without being taken
            // for rich text.
            block->setTextFormat(Qt::PlainText);
            block->setWordWrap(true);
            block->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop);
            AppTheme::setStyle(block, u"color: @text; font-size: @fs(13);"_s);
            column->addWidget(block);
        }
    }
    addAction(u"ExcelPreviewCancel"_s, u"ביטול"_s, u"text"_s, false);
    addAction(u"ExcelPreviewConfirm"_s, u"אשר וייבא"_s, u"filled"_s, true);
}

// ---- The screen ----

ExcelImportScreen::ExcelImportScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    // Builds the page from top to bottom, then connects to the provider and calls render() last,
    // since render() touches the controls, the busy ring and the result label.
    setObjectName(u"ExcelImportScreen"_s);
    auto *page = page_parts::pageColumn(this, u"ייבוא מאקסל"_s);
    auto *bar = new NuvelaAppBar(u"ייבוא מאקסל"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    page->addWidget(bar);

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"ExcelImportBody"_s, 640, &column);
    ScreenA11y::body(scroll, u"ייבוא מאקסל"_s);
    page->addWidget(scroll, 1);

    // The flexible switch in its card.
    auto *card = new QFrame;
    card->setObjectName(u"ExcelFlexibleCard"_s);
    AppTheme::setStyle(card,
                       u"QFrame#ExcelFlexibleCard { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(u"ייבוא גמיש (מיפוי עמודות AI)"_s, card);
    title->setWordWrap(true);
    biometric_views::alignToStart(title);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    texts->addWidget(title);
    auto *subtitle =
        new QLabel(u"כמו באתר — לקבצים שאינם לפי התבנית הקבועה. אם עמודה לא מזוהה — יוצג מיפוי ידני (S14)."_s, card);
    subtitle->setWordWrap(true);
    biometric_views::alignToStart(subtitle);
    AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(subtitle);
    cardRow->addLayout(texts, 1);
    // Starts unchecked. Without it importChildren() never opens a mapping dialog, whatever the
    // server says about the columns.
    m_flexible = new QCheckBox(card);
    m_flexible->setObjectName(u"ExcelFlexibleSwitch"_s);
    m_flexible->setAccessibleName(u"ייבוא גמיש (מיפוי עמודות AI)"_s);
    AppTheme::setSwitchLook(m_flexible);
    cardRow->addWidget(m_flexible, 0, Qt::AlignVCenter);
    column->addWidget(card);

    auto *note = new QLabel(
        u"ייבוא ילדים: קובץ Excel \u200E(.xlsx / .xls)\u200E או CSV \u200E(.csv)\u200E — כמו בשרת. במצב גמיש: AI + "
        u"אפשרות מיפוי עמודות אינטראקטיבי, תצוגה מקדימה של עד 5 שורות ואז אישור."_s);
    note->setObjectName(u"ExcelImportNote"_s);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(note);

    m_bulk = new QPushButton(u"עריכת רשימה מרוכזת (ווב) — טבלה ושמירה לכולם"_s);
    m_bulk->setObjectName(u"ExcelBulkButton"_s);
    m_bulk->setIcon(appIcon(u"clipboard_text"_s, QColor::fromRgb(AppTheme::kMain)));
    m_bulk->setMinimumHeight(44);
    AppTheme::setStyle(m_bulk, kImportOutlinedStyle);
    // Does nothing when the screen is not inside a navigator.
    connect(m_bulk, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new BulkRecordsScreen(m_owner), RouteSettings(u"BulkRecordsScreen"_s));
    });
    column->addWidget(m_bulk);

    m_children = new QPushButton(u"ייבוא ילדים \u200E(.xlsx / .xls / .csv)\u200E"_s);
    m_children->setObjectName(u"ExcelImportChildren"_s);
    // The marks keep the extension list in its reading order; the name is the plain text.
    m_children->setAccessibleName(u"ייבוא ילדים (.xlsx / .xls / .csv)"_s);
    m_children->setIcon(appIcon(u"document_upload"_s, Qt::white));
    m_children->setMinimumHeight(48);
    AppTheme::setStyle(m_children, kPickerStyle);
    connect(m_children, &QPushButton::clicked, this, [this] { importChildren(); });
    column->addWidget(m_children);

    m_employees = new QPushButton(u"ייבוא עובדים \u200E(.xlsx / .xls / .csv)\u200E"_s);
    m_employees->setObjectName(u"ExcelImportEmployees"_s);
    m_employees->setAccessibleName(u"ייבוא עובדים (.xlsx / .xls / .csv)"_s);
    m_employees->setIcon(appIcon(u"document_upload"_s, Qt::white));
    m_employees->setMinimumHeight(48);
    AppTheme::setStyle(m_employees, kPickerStyle);
    connect(m_employees, &QPushButton::clicked, this, [this] { importEmployees(); });
    column->addWidget(m_employees);

    auto *spinner = new ProgressRing(32, 3);
    spinner->setColor(QColor::fromRgb(AppTheme::kMain));
    // m_busy holds the widget returned by the loading wrapper, not the ring itself, so render()
    // shows and hides the two together.
    m_busy = ScreenA11y::loading(spinner, u"מייבא…"_s);
    m_busy->setObjectName(u"ExcelImportBusy"_s);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);

    m_result = new QLabel;
    m_result->setObjectName(u"ExcelImportResult"_s);
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setWordWrap(true);
    // The result can hold server reasons or a whole reply as JSON, so it is shown literally.
    m_result->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(m_result, u"color: @heading; font-weight: bold; font-size: @fs(17);"_s);
    column->addWidget(m_result);
    // Takes up the spare height, so the controls stay at the top.
    column->addStretch();

    // The busy state is redrawn from this signal; the import steps never set it themselves. With
    // this screen as the context, the connection ends when the screen is destroyed.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { render(); });
    render();
}

// Draws the screen from two pieces of state: the provider's isLoading() and m_resultLine. While
// loading, the switch and all three buttons are disabled, so a second import cannot be started
// from here. Without a provider the screen counts as idle.
void ExcelImportScreen::render()
{
    const bool busy = m_owner && m_owner->isLoading();
    for (QWidget *control : {static_cast<QWidget *>(m_flexible), static_cast<QWidget *>(m_bulk),
                             static_cast<QWidget *>(m_children), static_cast<QWidget *>(m_employees)})
        control->setEnabled(!busy);
    m_busy->setVisible(busy);
    // Hidden until the first outcome. An import that ends with an error leaves the previous result
    // line in place.
    m_result->setVisible(m_resultLine.has_value());
    m_result->setText(m_resultLine.value_or(QString()));
}

// Asks for one spreadsheet file. A failure of the picker gives the same empty result as no choice,
// so callers have a single case to handle and simply stop.
QCoro::Task<std::optional<QString>> ExcelImportScreen::pickFile()
{
    std::optional<QString> path;
    const QString title = u"בחירת קובץ לייבוא"_s;
    const QStringList kinds{u"xlsx"_s, u"xls"_s, u"csv"_s};
    // Both the call and the await are inside the block, so an exception thrown at the start or
    // while waiting is caught here.
    try {
        QCoro::Task<std::optional<QString>> picking = FilePicker::instance().pick(this, title, kinds);
        path = co_await std::move(picking);
    } catch (...) {
        path.reset();
    }
    co_return path;
}

// Repeats the preview with the owner's mapping and reports a failure itself, so the caller only
// has to stop on nullopt. The parameters are taken by value: they live in the coroutine and stay
// valid while it waits.
QCoro::Task<std::optional<QJsonObject>> ExcelImportScreen::previewAgain(QString path, QJsonObject mapping,
                                                                        QString fallback)
{
    // QPointer turns null when the screen is destroyed, whereas "this" would dangle after the
    // await.
    const QPointer<ExcelImportScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    std::optional<QJsonObject> reply;
    if (owner) {
        const bool flexible = m_flexible->isChecked();
        const std::optional<QJsonObject> sent = mapping;
        reply = co_await owner->previewChildrenExcel(path, flexible, sent);
    }
    // nullopt here means the screen is gone, below it means the preview failed. That is why
    // callers test their own pointer before they look at the result.
    if (!self)
        co_return std::nullopt;
    // The provider's own error text is preferred. The fallback covers a reply that is missing or
    // does not report success, and a provider that went away during the wait.
    if ((owner && owner->error()) || !succeeded(reply)) {
        UiBridge::snack(owner && owner->error() ? *owner->error() : fallback, SnackKind::failure);
        co_return std::nullopt;
    }
    std::optional<QJsonObject> out = reply;
    co_return out;
}

// Runs the whole children import: pick, preview, up to two mapping dialogs, confirmation, import.
// "reply" is always the latest preview and "mapping" the choices that produced it, so both are
// replaced together. Leaving the file picker or a dialog ends the run without importEnded; a
// failed preview emits it.
QCoro::Task<> ExcelImportScreen::importChildren()
{
    const QPointer<ExcelImportScreen> self(this);
    const std::optional<QString> picked = co_await pickFile();
    // self is tested first, because m_owner is a member and can be read only while the screen
    // exists.
    if (!self || !picked || !m_owner)
        co_return;
    const QString path = *picked;
    const bool flexible = m_flexible->isChecked();
    const QPointer<OwnerProvider> owner(m_owner);
    const std::optional<QJsonObject> noMapping;
    std::optional<QJsonObject> reply = co_await owner->previewChildrenExcel(path, flexible, noMapping);
    // The provider is checked as well as the screen, since the next step reads its error.
    if (!self || !owner)
        co_return;
    if (owner->error()) {
        UiBridge::snack(*owner->error(), SnackKind::failure);
        Q_EMIT importEnded();
        co_return;
    }
    if (!succeeded(reply)) {
        UiBridge::snack(u"תצוגה מקדימה נכשלה"_s, SnackKind::failure);
        Q_EMIT importEnded();
        co_return;
    }

    // Fields the server could not give a column.
    std::optional<QJsonObject> mapping;
    const QJsonObject first = reply->value(u"preview"_s).toObject();
    // Asked only in flexible mode, and only with header cells to choose from; without them each
    // picker would be empty and the dialog could not be completed.
    if (flexible && reply->value(u"preview"_s).isObject() && nonEmptyList(first, u"columns_needing_mapping"_s)
        && nonEmptyList(first, u"header_row_cells"_s)) {
        QStringList fields;
        for (const QJsonValue &field : first.value(u"columns_needing_mapping"_s).toArray())
            fields.append(field.isString() ? field.toString() : QString::number(field.toDouble()));
        auto *dialog = new ExcelColumnMappingDialog(first.value(u"header_row_cells"_s).toArray(), fields);
        const QString route = u"/owner/excel-import/mapping"_s;
        const QVariant answer = co_await openPopup(this, dialog, route);
        // An invalid answer is a cancel and ends the import before anything has been stored.
        if (!self || !answer.isValid())
            co_return;
        const QJsonObject chosen = answer.toJsonObject();
        const QString fallback = u"תצוגה מקדימה אחרי מיפוי נכשלה"_s;
        reply = co_await previewAgain(path, chosen, fallback);
        if (!self)
            co_return;
        if (!reply) {
            Q_EMIT importEnded();
            co_return;
        }
        // Set only once the new preview has succeeded, so the later steps never carry a mapping
        // the server turned down.
        mapping = chosen;
    }

    // File columns the server did not recognise.
    const QJsonObject current = reply->value(u"preview"_s).toObject();
    if (flexible && reply->value(u"preview"_s).isObject() && nonEmptyList(current, u"unmapped_source_columns"_s)
        && nonEmptyList(current, u"header_row_cells"_s)) {
        auto *dialog = new ExcelUnmappedColumnsDialog(current.value(u"header_row_cells"_s).toArray(),
                                                      current.value(u"unmapped_source_columns"_s).toArray());
        const QString route = u"/owner/excel-import/columns"_s;
        const QVariant answer = co_await openPopup(this, dialog, route);
        if (!self || !answer.isValid())
            co_return;
        const QJsonObject choice = answer.toJsonObject();
        // When every column was ignored, the present preview still holds and no further request is
        // made.
        if (!choice.isEmpty()) {
            // The new choices are laid over the first dialog's, and on the same field the later
            // one wins: {"city": 5} with {"city": 7, "notes": 8} becomes {"city": 7, "notes": 8}.
            // The whole set is sent, not just the additions.
            QJsonObject merged = mapping.value_or(QJsonObject());
            for (auto it = choice.begin(); it != choice.end(); ++it)
                merged.insert(it.key(), it.value());
            const QString fallback = u"תצוגה מקדימה אחרי מיפוי עמודות נכשלה"_s;
            reply = co_await previewAgain(path, merged, fallback);
            if (!self)
                co_return;
            if (!reply) {
                Q_EMIT importEnded();
                co_return;
            }
            mapping = merged;
        }
    }

    // The parsed rows, then the owner's word.
    const QJsonValue inner = reply->value(u"preview"_s).toObject().value(u"preview"_s);
    QJsonArray rows = reply->value(u"preview"_s).isObject() && inner.isArray() ? inner.toArray() : QJsonArray();
    // The dialog shows five rows, however many the server sent.
    while (rows.size() > kPreviewRows)
        rows.removeLast();
    auto *previewDialog = new ExcelPreviewDialog(
        rows, ExcelPreviewDialog::noteLines(reply->value(u"preview"_s).toObject().value(u"column_notes"_s)));
    const QString previewRoute = u"/owner/excel-import/preview"_s;
    const QVariant confirmed = co_await openPopup(this, previewDialog, previewRoute);
    // An invalid QVariant also reads as false, so closing the dialog without an answer counts as a
    // refusal.
    if (!self || !confirmed.toBool())
        co_return;
    // The provider may have gone while the dialogs were open, so it is tested again before use.
    if (!owner)
        co_return;
    // With no mapping made, an empty object is sent. This is the first request of the run that
    // imports; those before it only previewed.
    const QJsonObject importMapping = mapping.value_or(QJsonObject());
    const std::optional<QJsonObject> imported = co_await owner->importChildrenExcel(path, importMapping, flexible);
    if (!self)
        co_return;
    showOutcome(imported);
}

// The shorter path: no preview, mapping or confirmation, so choosing a file starts the import at
// once. The flexible switch is passed on to the server, and the outcome is shown the same way as
// for children.
QCoro::Task<> ExcelImportScreen::importEmployees()
{
    const QPointer<ExcelImportScreen> self(this);
    const std::optional<QString> picked = co_await pickFile();
    if (!self || !picked || !m_owner)
        co_return;
    const QPointer<OwnerProvider> owner(m_owner);
    const QString path = *picked;
    const bool flexible = m_flexible->isChecked();
    const std::optional<QJsonObject> imported = co_await owner->importEmployeesExcel(path, flexible);
    if (!self)
        co_return;
    showOutcome(imported);
}

// The common end of both imports. An error from the provider takes precedence over any reply; with
// neither error nor reply nothing is shown. importEnded is emitted in every case.
void ExcelImportScreen::showOutcome(const std::optional<QJsonObject> &reply)
{
    if (m_owner && m_owner->error()) {
        UiBridge::snack(*m_owner->error(), SnackKind::failure);
    } else if (reply) {
        const QJsonValue results = reply->value(u"results"_s);
        // The parsed counts choose the notice, while the result line prints the server's own
        // values. With 10 imported and 2 failed the owner gets the warning with both numbers; with
        // 0 and 2, the failure.
        const ei::ImportOutcome outcome = ei::importOutcome(results);
        if (results.isObject())
            m_resultLine = u"הצלחות: "_s + cellText(results.toObject().value(u"success"_s)) + u", כשלונות: "_s
                + cellText(results.toObject().value(u"failed"_s));
        else
            m_resultLine = QString::fromUtf8(QJsonDocument(*reply).toJson(QJsonDocument::Compact));
        // The rows the server refused, each with its reasons.
        for (const QString &line : outcome.refusedRows)
            *m_resultLine += u'\n' + line;
        // No provider signal follows from setting m_resultLine, so the label has to be refreshed
        // here.
        render();
        // Rows refused are said as such: a sheet none of whose rows came in
        // has not been imported.
        if (outcome.failed <= 0)
            UiBridge::snack(u"הייבוא הושלם"_s, SnackKind::info, std::chrono::seconds(4));
        else if (outcome.imported <= 0)
            UiBridge::snack(u"לא יובאו שורות: %1 שורות נדחו. הפירוט במסך."_s.arg(outcome.failed), SnackKind::failure,
                            std::chrono::seconds(4));
        else
            UiBridge::snack(u"יובאו %1 שורות, %2 שורות נדחו. הפירוט במסך."_s.arg(outcome.imported).arg(outcome.failed),
                            SnackKind::warning, std::chrono::seconds(4));
    }
    // Comes last, so a listener already finds the result text in place.
    Q_EMIT importEnded();
}

} // namespace nuvela

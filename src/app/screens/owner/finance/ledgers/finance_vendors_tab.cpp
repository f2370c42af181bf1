/*
 * Shows the vendor rules as a list of cards that can be searched and filtered, and edits them in a
 * popup form. load() fetches the whole list into m_all and m_counts; after that the search text
 * and the chips narrow it locally, with no further request. A filter change ends in
 * applyFilters(), which brings m_filtered, the checked chips and the cards into line with each
 * other. Adding, editing and deleting go to the backend first and then call load() again instead
 * of patching m_all. The coroutines test a QPointer before they touch their widget after a wait,
 * since it can be destroyed meanwhile.
 */
#include "screens/owner/finance/ledgers/finance_vendors_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/frame/bottom_sheet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The label, group and value are plain char16_t pointers so that the table below can be constexpr;
// buildColumn() turns them into QStrings.
struct VendorChip {
    const char16_t *label;
    const char16_t *group; // "type" or "source"
    const char16_t *value; // empty: the group's "all"
};

// The order here is the order on the screen. Each group has one chip with an empty value, which
// pressChip() takes as "no filter".
constexpr VendorChip kVendorChips[] = {
    {u"כל הסוגים", u"type", u""},     {u"🏢 עסקי", u"type", u"business"}, {u"🏠 ביתי", u"type", u"home"},
    {u"כל המקורות", u"source", u""},  {u"ידני", u"source", u"manual"},   {u"AI", u"source", u"ai"},
    {u"אוטומטי", u"source", u"auto"}, {u"גלובלי", u"source", u"global"},
};

// The words with @ are not Qt style-sheet syntax, so this text has to go through
// AppTheme::setStyle() and not straight to setStyleSheet().
const QString kVendorChipStyle = u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
                                 u" border-radius: 14px; padding: 4px 12px; font-size: @fs(13); }"
                                 u" QPushButton:checked { background: @chipSelected; border-color: @main; }"_s;

// Builds one card from the rule's raw JSON, leaving out the pattern, category and source parts
// that have no text. The two buttons keep their own copy of the rule, so they act on it as it was
// when the card was drawn, even after m_all is replaced.
QWidget *vendorCard(const QJsonObject &vendor, FinanceVendorsTab *tab, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceVendorCard"_s, parent, &column);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::m);
    QLabel *icon = finance_parts::coloured(ledger::vendorTypeIcon(ledger::textForm(vendor.value(u"vendor_type"_s))),
                                           u"@text"_s, false, frame, 22);
    icon->setObjectName(u"FinanceVendorIcon"_s);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name = ledger::textForm(vendor.value(u"vendor_display_name"_s));
    const QString pattern = ledger::textForm(vendor.value(u"vendor_pattern"_s));
    QLabel *title = finance_parts::coloured(ledger::vendorTitle(vendor), u"@text"_s, true, frame, 15);
    title->setObjectName(u"FinanceVendorTitle"_s);
    texts->addWidget(title);
    // The pattern gets a line of its own only next to a display name; with either one missing the
    // title stands alone.
    if (!name.isEmpty() && !pattern.isEmpty())
        texts->addWidget(finance_parts::note(pattern, frame, u"FinanceVendorPattern"_s));
    const QString category = ledger::textForm(vendor.value(u"category_name"_s));
    if (!category.isEmpty())
        texts->addWidget(finance_parts::coloured(category, u"@text"_s, false, frame, 12));
    row->addLayout(texts, 1);
    const QString source = ledger::textForm(vendor.value(u"source"_s));
    if (!source.isEmpty())
        row->addWidget(ledger_parts::badge(ledger::vendorSourceLabel(source), ledger::vendorSourceColor(source),
                                           u"FinanceVendorSource"_s, frame),
                       0, Qt::AlignVCenter);
    // The click handlers are bound to the card's frame and not to the tab, so they reach the tab
    // through a QPointer and do nothing once it is gone.
    const QPointer<FinanceVendorsTab> owner(tab);
    QToolButton *edit =
        finance_parts::cardAction(u"FinanceVendorEdit"_s, u"עריכה"_s, u"edit"_s, AppTheme::kMainDeep, frame);
    QObject::connect(edit, &QToolButton::clicked, frame, [owner, vendor] {
        if (owner)
            owner->openVendorEditor(vendor);
    });
    QToolButton *remove =
        finance_parts::cardAction(u"FinanceVendorDelete"_s, u"מחיקה"_s, u"delete"_s, AppTheme::kErrorStrong, frame);
    QObject::connect(remove, &QToolButton::clicked, frame, [owner, vendor] {
        if (owner)
            owner->confirmDeleteVendor(vendor);
    });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return frame;
}

} // namespace

// The constructor sends no request; the list stays empty until load() runs. buildColumn() comes
// first because load() and the render methods use m_search, m_cards and m_footer without a null
// check.
FinanceVendorsTab::FinanceVendorsTab(FinanceScreen *screen)
    : FinanceOwnListTab(screen, u"FinanceVendorsTab"_s, u"FinanceVendorsList"_s)
{
    buildColumn();
    m_add = addFloatingButton(u"ספק חדש"_s, u"FinanceVendorAdd"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { openVendorEditor(); });
}

// Lays out the column once. Later renders replace only the contents of m_cards and some texts, so
// the search field keeps its text and focus while the cards below it change.
void FinanceVendorsTab::buildColumn()
{
    QWidget *body = listBody();
    QVBoxLayout *summaryColumn = nullptr;
    QFrame *summary = finance_parts::card(u"FinanceVendorSummary"_s, body, &summaryColumn);
    auto *figures = new QHBoxLayout;
    const struct {
        const char16_t *label;
        const char16_t *color;
    } items[] = {{u"סה\"כ", u"@text"}, {u"🏢 עסק", u"#1976D2"}, {u"🏠 בית", u"#388E3C"}, {u"🤖 אוטו", u"#F57C00"}};
    for (const auto &item : items) {
        auto *cell = new QVBoxLayout;
        QLabel *count = finance_parts::coloured(u"0"_s, QString::fromUtf16(item.color), true, summary, 20);
        count->setObjectName(u"FinanceVendorFigure"_s);
        count->setAlignment(Qt::AlignCenter);
        QLabel *label = finance_parts::note(QString::fromUtf16(item.label), summary);
        label->setAlignment(Qt::AlignCenter);
        cell->addWidget(count);
        cell->addWidget(label);
        figures->addLayout(cell, 1);
        m_figures.append(count);
    }
    summaryColumn->addLayout(figures);
    m_rows->addWidget(summary);

    m_search = new QLineEdit(body);
    m_search->setObjectName(u"FinanceVendorSearch"_s);
    m_search->setPlaceholderText(u"חיפוש ספק..."_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    m_search->setMaxLength(100);
    // Connected before m_cards exists, so no text may be set on the field until the column is
    // complete: applyFilters() clears and refills m_cards.
    connect(m_search, &QLineEdit::textChanged, this, [this] { applyFilters(); });
    m_rows->addWidget(m_search);

    auto *chips = new QWidget(body);
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    for (const VendorChip &chip : kVendorChips) {
        auto *button = new QPushButton(QString::fromUtf16(chip.label), chips);
        button->setObjectName(u"FinanceVendorChip"_s);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button, kVendorChipStyle);
        const QString group = QString::fromUtf16(chip.group);
        const QString value = QString::fromUtf16(chip.value);
        // The two properties let applyFilters() find which filter a button stands for without
        // going back to the table.
        button->setProperty("chipGroup", group);
        button->setProperty("chipValue", value);
        // Uses clicked and not toggled: applyFilters() calls setChecked() on the chips, which
        // emits toggled but not clicked, so a refresh cannot press a chip again.
        connect(button, &QPushButton::clicked, this, [this, group, value] { pressChip(group, value); });
        flow->addWidget(button);
        m_chips.append(button);
    }
    m_rows->addWidget(chips);

    auto *cards = new QWidget(body);
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(AppTheme::Space::m);
    m_rows->addWidget(cards);

    m_footer = finance_parts::note(QString(), body, u"FinanceVendorFooter"_s);
    m_footer->setAlignment(Qt::AlignCenter);
    m_rows->addWidget(m_footer);
    // The stretch takes the spare height, so a short list stays at the top.
    m_rows->addStretch(1);
    // Gives the footer its text from the initial counts, before a reply has arrived.
    renderCounts();
}

// Compares the whole label, emoji included, and gives null when no chip carries it.
QPushButton *FinanceVendorsTab::chip(const QString &label) const
{
    for (QPushButton *button : m_chips)
        if (button->text() == label)
            return button;
    return nullptr;
}

QList<QWidget *> FinanceVendorsTab::cards() const
{
    return shownInList(u"FinanceVendorCard"_s);
}

QStringList FinanceVendorsTab::figureTexts() const
{
    QStringList out;
    for (const QLabel *figure : m_figures)
        out.append(figure->text());
    return out;
}

// Changes the filter of one group and leaves the other as it is, so a type and a source can apply
// together. An empty value clears the group; another value goes through toggledFilter() with the
// filter now set. A group other than "type" is taken as the source.
void FinanceVendorsTab::pressChip(const QString &group, const QString &value)
{
    QString &filter = group == u"type"_s ? m_filter.type : m_filter.source;
    filter = value.isEmpty() ? QString() : ledger::toggledFilter(filter, value);
    applyFilters();
}

// Replaces m_all and m_counts only once a reply has been parsed, so a failed request shows the
// error but leaves the earlier data in memory.
QCoro::Task<> FinanceVendorsTab::load()
{
    const QPointer<FinanceVendorsTab> self(this);
    showLoading();
    const std::optional<QString> session = token();
    if (!session) {
        showError(u"לא מחובר"_s);
        co_return;
    }
    // The coroutine's own reference keeps the service alive until the request ends, even if the
    // tab is destroyed first.
    const std::shared_ptr<ApiService> client = api();
    try {
        const QJsonObject reply = co_await client->ownerListVendors(*session);
        if (!self)
            co_return;
        // Parsing stays inside the try, so an exception from it ends in the error view just like a
        // failed request.
        ledger::VendorList list = ledger::parseVendors(reply);
        m_all = std::move(list.vendors);
        m_counts = list.counts;
    } catch (...) {
        if (self)
            showError(friendlyErrorMessage(std::current_exception()));
        co_return;
    }
    renderCounts();
    showColumn();
    // Applies the search text and chips that are already set, so a reload after saving or deleting
    // keeps the narrowed view.
    applyFilters();
}

// The figures and the footer come from the reply's counts and not from m_filtered, so searching
// does not change them.
void FinanceVendorsTab::renderCounts()
{
    // Same order as the labels in buildColumn(), which adds one figure for each of its four items.
    // A fifth label there needs a fifth value here, or the loop would read past the array.
    const qint64 values[] = {m_counts.total, m_counts.business, m_counts.home, m_counts.autoLearned};
    for (int i = 0; i < m_figures.size(); ++i)
        m_figures.at(i)->setText(QString::number(values[i]));
    m_footer->setText(ledger::vendorFooter(m_counts));
}

// Filters from m_all each time and not from the last result, so deleting a letter of the search
// brings back the rules it had hidden.
void FinanceVendorsTab::applyFilters()
{
    m_filter.search = m_search->text();
    m_filtered = ledger::filterVendors(m_all, m_filter);
    for (QPushButton *button : m_chips) {
        const QString group = button->property("chipGroup").toString();
        const QString &current = group == u"type"_s ? m_filter.type : m_filter.source;
        // Sets the state afresh because a checkable button flips itself when clicked: pressing the
        // lit "all" chip would otherwise turn it off. Qt treats a null and an empty QString as
        // equal, so "all" is checked when its group has no filter.
        button->setChecked(current == button->property("chipValue").toString());
    }
    renderCards();
}

// Throws the old cards away, the empty note included, and builds new ones. The note appears both
// when there are no rules at all and when the filters match none.
void FinanceVendorsTab::renderCards()
{
    finance_parts::clear(m_cards);
    QWidget *parent = m_cards->parentWidget();
    for (const QJsonObject &vendor : m_filtered)
        m_cards->addWidget(vendorCard(vendor, this, parent));
    if (m_filtered.isEmpty()) {
        QLabel *none = finance_parts::note(u"אין ספקים מתאימים"_s, parent, u"FinanceVendorsEmpty"_s);
        none->setAlignment(Qt::AlignCenter);
        m_cards->addWidget(none);
    }
}

QCoro::Task<> FinanceVendorsTab::openVendorEditor(std::optional<QJsonObject> existing)
{
    const QPointer<FinanceVendorsTab> self(this);
    // Noted before `existing` is moved into the editor, since the notice after saving depends on
    // it.
    const bool editing = existing.has_value();
    auto *editor = new FinanceVendorEditor(std::move(existing), api(), token());
    const QVariant answer = co_await openPopup(this, editor, u"/owner/finance/vendor"_s);
    // save() finishes with true only after the backend call succeeded. A false or invalid answer
    // means nothing was stored, so there is neither a notice nor a reload.
    if (!self || !answer.isValid() || !answer.toBool())
        co_return;
    UiBridge::snack(editing ? u"הספק עודכן"_s : u"הספק נוסף בהצלחה"_s);
    co_await load();
}

// Takes the rule by value: a coroutine keeps its parameters in its own frame, so the rule outlives
// the card and the handler it came from.
QCoro::Task<> FinanceVendorsTab::confirmDeleteVendor(QJsonObject vendor)
{
    const QPointer<FinanceVendorsTab> self(this);
    const QString name = ledger::vendorDeleteName(vendor);
    const bool yes = co_await ledger_parts::confirmDelete(
        this, u"מחיקת ספק"_s, u"למחוק את הספק \"%1\"? פעולה זו תסיר את הספק מהרשימה."_s.arg(name),
        u"FinanceVendorDeleteDialog"_s);
    if (!self || !yes)
        co_return;
    // Read after the dialog has closed, so the session at the moment of confirming counts, not the
    // one when the dialog opened.
    const std::optional<QString> session = token();
    const qint64 id = ledger::intOf(vendor.value(u"id"_s));
    // With no session or an id below 1 it ends without a request or a notice.
    if (!session || id < 1)
        co_return;
    const std::shared_ptr<ApiService> client = api();
    try {
        co_await client->ownerDeleteVendor(*session, id);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה במחיקה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"הספק הוסר"_s);
    // Reloads instead of dropping one card, because the counts and the footer have to change too.
    co_await load();
}

// The base class reads `existing` for its title and button text before m_existing takes it over;
// bases are initialised before members, so the move comes late enough.
FinanceVendorEditor::FinanceVendorEditor(std::optional<QJsonObject> existing, std::shared_ptr<ApiService> api,
                                         std::optional<QString> token, QWidget *parent)
    : FinanceFormDialog(existing ? u"עריכת ספק"_s : u"ספק חדש"_s, existing ? u"עדכון"_s : u"הוספה"_s,
                        u"FinanceVendorEditor"_s, parent),
      m_existing(std::move(existing)),
      m_api(std::move(api)),
      m_token(std::move(token))
{
    // A new rule passes through vendorDraft() as an empty object, so the starting values of both
    // cases come from one place.
    const ledger::VendorDraft draft = ledger::vendorDraft(m_existing.value_or(QJsonObject()));
    m_name = addLine(u"שם תצוגה *"_s, u"FinanceVendorName"_s, draft.displayName, u"למשל: סופר חצי חינם"_s);
    m_pattern =
        addLine(u"תבנית זיהוי *"_s, u"FinanceVendorPatternField"_s, draft.pattern, u"מחרוזת לחיפוש בעמודת הסליקה"_s);
    // Each pair is the key kept in the draft and the label shown for it, such as "starts_with";
    // the last argument is the key to start with.
    m_match = addChoice(u"אופן התאמה"_s, u"FinanceVendorMatch"_s,
                        {{u"contains"_s, u"מכיל"_s},
                         {u"starts_with"_s, u"מתחיל ב-"_s},
                         {u"exact"_s, u"זהה"_s},
                         {u"regex"_s, u"Regex"_s}},
                        draft.matchType);
    m_section = addChoice(u"מסלול"_s, u"FinanceVendorSection"_s, {{u"business"_s, u"עסקי"_s}, {u"home"_s, u"ביתי"_s}},
                          draft.section);
    m_document = addChoice(
        u"סוג מסמך ברירת מחדל"_s, u"FinanceVendorDocument"_s,
        {{u"invoice"_s, u"חשבונית"_s}, {u"receipt"_s, u"קבלה"_s}, {u"order"_s, u"הזמנה"_s}, {u"other"_s, u"אחר"_s}},
        draft.documentType);
    m_notes = new QPlainTextEdit(draft.notes, box());
    m_notes->setObjectName(u"FinanceVendorNotes"_s);
    // Tab moves on to the next field instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // Room for two lines plus 20 pixels: a line spacing of 18 gives 18 * 2 + 20 = 56.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 20);
    addRow(labelledField(u"הערות"_s, m_notes, box()));
    setOnConfirm([this] { save(); });
}

// Checks the form before taking the lock, so an incomplete draft leaves the button usable and the
// typed text in place.
QCoro::Task<> FinanceVendorEditor::save()
{
    if (m_saving)
        co_return;
    const QPointer<FinanceVendorEditor> self(this);
    ledger::VendorDraft draft;
    draft.displayName = m_name->text();
    draft.pattern = m_pattern->text();
    draft.matchType = ledger_parts::choiceOf(m_match);
    draft.section = ledger_parts::choiceOf(m_section);
    draft.documentType = ledger_parts::choiceOf(m_document);
    draft.notes = m_notes->toPlainText();
    if (!ledger::vendorDraftComplete(draft)) {
        UiBridge::snack(u"שדות חובה: שם תצוגה ותבנית זיהוי"_s, SnackKind::failure);
        co_return;
    }
    // Without a session the editor closes with false, which the tab treats like a cancelled edit.
    if (!m_token) {
        finish(false);
        co_return;
    }
    const QJsonObject body = ledger::vendorBody(draft);
    // A reference of its own, since m_api goes with the editor if that is closed while the request
    // runs.
    const std::shared_ptr<ApiService> client = m_api;
    // One save at a time: a second press while the first runs would add the rule twice.
    m_saving = true;
    confirmButton()->setEnabled(false);
    try {
        // Both calls send the same body; the id is taken from the stored rule, as the form has no
        // field for it.
        if (m_existing)
            co_await client->ownerUpdateVendor(*m_token, ledger::intOf(m_existing->value(u"id"_s)), body);
        else
            co_await client->ownerCreateVendor(*m_token, body);
    } catch (...) {
        if (!self)
            co_return;
        // Both locks are released before the notice, so the user can correct the fields and press
        // again.
        m_saving = false;
        confirmButton()->setEnabled(true);
        UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    // m_saving stays set on success, so no second save can start while the editor closes.
    if (self)
        finish(true);
}

} // namespace nuvela

#include "moc_finance_vendors_tab.cpp"

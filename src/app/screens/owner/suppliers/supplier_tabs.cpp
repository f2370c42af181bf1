/*
 * Builds the five tabs shown beside a supplier's details form and moves data between their
 * controls and the server. Contacts, documents and budgets share a base of rows above an add form:
 * showRecord rebuilds the rows from a record, while submit and a row's bin go through the editor
 * screen, which sends the change. The standing order and the expenses fetch their own data in
 * load, behind a spinner page, using a supplier id taken when the tab is built. The coroutines
 * hold a QPointer to their tab, because it may be deleted while a request is in flight. The editor
 * can go too, so m_editor is tested before use.
 */
#include "screens/owner/suppliers/supplier_tabs.h"

#include "screens/owner/suppliers/supplier_detail_screen.h"
#include "screens/owner/suppliers/suppliers_list_screen.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "services/suppliers/supplier_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/page_drop_down.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kSupplierBinColor = u"#E8A8A8"_s;

QLineEdit *supplierTabField(const QString &label, const QString &name, QWidget *parent)
{
    // The placeholder vanishes once something is typed, so the label is repeated as the tooltip
    // and the accessible name; the field can still be told apart when it is filled.
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setToolTip(label);
    return field;
}

QLabel *supplierTabHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"QLabel { color: @text; font-weight: bold; font-size: @fs(15); }"_s);
    return label;
}

QPushButton *supplierTabButton(const QString &text, const QString &icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(appIcon(icon, QColor(AppTheme::kMain)), text, parent);
    button->setObjectName(name);
    button->setProperty("buttonStyle", u"outlined"_s);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A page with the spinner, then `content`.
QStackedWidget *supplierLoadingStack(QWidget *content, QWidget *parent)
{
    // The load methods depend on this order: index 0, the spinner, is what a new stack shows, and
    // index 1 is the content they switch to when the request has ended.
    auto *views = new QStackedWidget(parent);
    views->addWidget(list_parts::spinnerPage(views));
    views->addWidget(content);
    return views;
}

QScrollArea *supplierTabScroll(QWidget *parent, QVBoxLayout **rows)
{
    // The scroll area is returned and its inner layout comes back through `rows`. Callers take
    // rows->parentWidget() as the parent of what they add, so the widgets belong to the scrolled
    // page and not to the tab around it.
    return list_parts::rowsScroll(parent, u"SupplierTabScroll"_s, QMargins(12, 12, 12, 12), 8, rows);
}

} // namespace

// ---- The rows tabs ----

SupplierRowsTab::SupplierRowsTab(SupplierDetailScreen *editor, const QString &name, QWidget *parent)
    : QWidget(parent),
      m_editor(editor)
{
    // The base builds one scrolling column: rows, divider, form, stretch. It leaves both m_rows
    // and m_form empty; a derived tab fills m_form in its constructor, which runs after this one,
    // and m_rows in showRecord.
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *content = nullptr;
    column->addWidget(supplierTabScroll(this, &content));
    // The rows get a widget and a layout of their own, so clearRows can empty m_rows to the last
    // item without taking the divider or the form along.
    auto *rows = new QWidget(content->parentWidget());
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    content->addWidget(rows);
    auto *divider = new QFrame(content->parentWidget());
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"QFrame { color: @divider; }"_s);
    content->addWidget(divider);
    auto *form = new QFrame(content->parentWidget());
    form->setObjectName(u"SupplierTabForm"_s);
    AppTheme::setStyle(form,
                       u"QFrame#SupplierTabForm { background: @surface; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    m_form = new QVBoxLayout(form);
    m_form->setContentsMargins(12, 10, 12, 12);
    m_form->setSpacing(8);
    content->addWidget(form);
    // The stretch takes up the spare height, so a short list and its form stay at the top instead
    // of being spread over the tab.
    content->addStretch();
}

// Makes a row but does not place it: the caller adds it to m_rows. Its layout must stay a
// QHBoxLayout, because deleteButton and the documents' view button cast to that type to append
// themselves after the texts.
QWidget *SupplierRowsTab::row(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    // The style selects by this name because a QLabel is a QFrame as well, and a bare QFrame rule
    // would draw the border around the title and subtitle too. The documents tab uses the same
    // name to tint a row, so the two must change together.
    frame->setObjectName(u"SupplierTabRow"_s);
    AppTheme::setStyle(frame,
                       u"QFrame#SupplierTabRow { background: @surface; border: 1px solid @border;"
                       " border-radius: 10px; }"_s);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(10, 6, 10, 6);
    auto *glyph = new QLabel(frame);
    glyph->setPixmap(appIcon(icon, QColor(AppTheme::kMain)).pixmap(22, 22));
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, frame);
    titleLabel->setObjectName(u"SupplierRowTitle"_s);
    AppTheme::setStyle(titleLabel, u"QLabel { color: @text; font-weight: bold; }"_s);
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new QLabel(subtitle, frame);
    subtitleLabel->setObjectName(u"SupplierRowSubtitle"_s);
    subtitleLabel->setWordWrap(true);
    // A hidden label takes no room in the layout, so a row without a subtitle is only as high as
    // its title needs.
    subtitleLabel->setVisible(!subtitle.isEmpty());
    AppTheme::setStyle(subtitleLabel, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    texts->addWidget(subtitleLabel);
    // The texts take all the spare width, which pushes buttons appended later to the far end of
    // the row.
    line->addLayout(texts, 1);
    return frame;
}

// Expects a widget made by row(), since the cast below gives null for any other kind of layout.
// The button is a child of the row and goes with it; the caller connects the click, because only
// it knows which id to delete.
QToolButton *SupplierRowsTab::deleteButton(QWidget *rowWidget)
{
    auto *button = new QToolButton(rowWidget);
    button->setIcon(appIcon(u"delete"_s, QColor(kSupplierBinColor)));
    button->setIconSize(QSize(22, 22));
    button->setObjectName(u"SupplierRowDelete"_s);
    button->setToolTip(u"מחיקה"_s);
    button->setAccessibleName(u"מחיקה"_s);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    qobject_cast<QHBoxLayout *>(rowWidget->layout())->addWidget(button);
    return button;
}

// Empties m_rows ahead of a rebuild. The old rows are deleted through the event loop and not on
// the spot, in case one of their buttons is still inside its click handler.
void SupplierRowsTab::clearRows()
{
    while (m_rows->count() > 0) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Until the deferred deletion runs, the old row is still a child of the holder: taking
            // it out of the layout neither hides it nor detaches it. It is therefore hidden, and
            // its name and those of its inner widgets are cleared, so that a lookup by name finds
            // the new rows and not the dying ones.
            widget->hide();
            widget->setObjectName(QString());
            for (QWidget *inner : widget->findChildren<QWidget *>())
                inner->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting the item does not delete the
        // widget in it, which is why the two are released separately.
        delete item;
    }
}

// ---- Contacts ----

SupplierContactsTab::SupplierContactsTab(SupplierDetailScreen *editor, QWidget *parent)
    : SupplierRowsTab(editor, u"SupplierContactsTab"_s, parent)
{
    // The form frame is reached through its layout; the controls made below get it as their parent
    // and so live as long as the tab.
    QWidget *form = m_form->parentWidget();
    auto *heading = supplierTabHeading(u"הוספת איש קשר"_s, form);
    heading->setAlignment(Qt::AlignLeading);
    m_form->addWidget(heading);
    auto *names = new QHBoxLayout;
    m_first = supplierTabField(u"שם פרטי"_s, u"ContactFirstName"_s, form);
    m_last = supplierTabField(u"שם משפחה"_s, u"ContactLastName"_s, form);
    names->addWidget(m_first);
    names->addWidget(m_last);
    m_form->addLayout(names);
    m_role = supplierTabField(u"תפקיד"_s, u"ContactRole"_s, form);
    m_phone = supplierTabField(u"טלפון"_s, u"ContactPhone"_s, form);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = supplierTabField(u"אימייל"_s, u"ContactEmail"_s, form);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_form->addWidget(m_role);
    m_form->addWidget(m_phone);
    m_form->addWidget(m_email);
    auto *last = new QHBoxLayout;
    m_primary = new QCheckBox(u"איש קשר ראשי"_s, form);
    m_primary->setObjectName(u"ContactPrimary"_s);
    last->addWidget(m_primary);
    last->addStretch();
    auto *add = supplierTabButton(u"הוסף"_s, u"add_circle"_s, u"ContactAdd"_s, form);
    // The returned task is dropped on purpose: a QCoro task starts running when it is called and
    // goes on without its handle. The same holds for the other clicks here that start a coroutine.
    connect(add, &QPushButton::clicked, this, [this] { submit(); });
    last->addWidget(add);
    m_form->addLayout(last);
}

void SupplierContactsTab::showRecord(const Supplier &supplier)
{
    // Rows are rebuilt from nothing on every call, so a repeated call leaves no duplicates. The
    // add form is not touched, and a half-typed contact survives a reload that a deletion has set
    // off.
    clearRows();
    QWidget *holder = m_rows->parentWidget();
    for (const SupplierContact &contact : supplier.contacts) {
        QWidget *line = row(u"person"_s, suppliers::contactTitle(contact), suppliers::contactSubtitle(contact), holder);
        line->setProperty("contactId", contact.id);
        // The id is copied for the handler. `contact` refers into the record passed in, which may
        // have been replaced by the time the bin is clicked.
        const qint64 id = contact.id;
        connect(deleteButton(line), &QToolButton::clicked, this, [this, id] {
            if (m_editor)
                m_editor->deleteContact(id);
        });
        m_rows->addWidget(line);
    }
}

QCoro::Task<> SupplierContactsTab::submit()
{
    const QPointer<SupplierContactsTab> self(this);
    if (!m_editor)
        co_return;
    // The texts are trimmed but not checked here: a field left blank goes out as an empty string,
    // and even a wholly blank form reaches addContact. The object is complete before the wait, so
    // later typing does not change what is sent.
    const QJsonObject contact{{u"first_name"_s, m_first->text().trimmed()}, {u"last_name"_s, m_last->text().trimmed()},
                              {u"role"_s, m_role->text().trimmed()},        {u"phone"_s, m_phone->text().trimmed()},
                              {u"email"_s, m_email->text().trimmed()},      {u"is_primary"_s, m_primary->isChecked()}};
    const bool done = co_await m_editor->addContact(contact);
    // The order of the tests matters: the fields may be touched only if the tab still exists, and
    // are cleared only after a success, so a refused contact can be corrected and sent again.
    if (!self || !done)
        co_return;
    for (QLineEdit *field : {m_first, m_last, m_role, m_phone, m_email})
        field->clear();
    m_primary->setChecked(false);
}

// ---- Documents ----

SupplierDocumentsTab::SupplierDocumentsTab(SupplierDetailScreen *editor, QWidget *parent)
    : SupplierRowsTab(editor, u"SupplierDocumentsTab"_s, parent)
{
    QWidget *form = m_form->parentWidget();
    m_form->addWidget(supplierTabHeading(u"הוספת מסמך"_s, form));
    auto *typeCaption = new QLabel(u"סוג מסמך"_s, form);
    AppTheme::setStyle(typeCaption, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s);
    m_form->addWidget(typeCaption);
    m_type = new PageDropDown(form);
    m_type->setObjectName(u"DocumentType"_s);
    m_type->setAccessibleName(u"סוג מסמך"_s);
    // The second part of each pair is the text shown and the first is the item's data. submit
    // sends the data, so the wording can change without changing what the server gets.
    for (const auto &type : suppliers::documentTypes())
        m_type->addItem(type.second, type.first);
    m_form->addWidget(m_type);
    auto *expiryRow = new QHBoxLayout;
    m_expiryLabel = new QLabel(form);
    m_expiryLabel->setObjectName(u"DocumentExpiry"_s);
    expiryRow->addWidget(m_expiryLabel, 1);
    auto *pick = new QPushButton(appIcon(u"calendar"_s, QColor(AppTheme::kMain)), u"בחר"_s, form);
    pick->setObjectName(u"DocumentPickExpiry"_s);
    pick->setProperty("buttonStyle", u"text"_s);
    connect(pick, &QPushButton::clicked, this, [this] { pickExpiry(); });
    expiryRow->addWidget(pick);
    m_form->addLayout(expiryRow);
    auto *upload = supplierTabButton(u"בחר קובץ והעלה"_s, u"document_upload"_s, u"DocumentUpload"_s, form);
    connect(upload, &QPushButton::clicked, this, [this] { submit(); });
    m_form->addWidget(upload);
    // Comes last because it writes to m_expiryLabel, which has to exist by then; it also gives the
    // label its first text.
    setExpiry(std::nullopt);
}

void SupplierDocumentsTab::setExpiry(const std::optional<QDate> &date)
{
    // The date and its label are set together here and nowhere else in the tab, so what is shown
    // matches what submit will send. An empty value means no expiry.
    m_expiry = date;
    m_expiryLabel->setText(date ? u"תפוגה: "_s + suppliers::dateText(*date) : u"ללא תאריך תפוגה"_s);
}

void SupplierDocumentsTab::showRecord(const Supplier &supplier)
{
    clearRows();
    QWidget *holder = m_rows->parentWidget();
    for (const SupplierDocument &document : supplier.documents) {
        QWidget *line =
            row(u"document"_s, suppliers::documentTitle(document), suppliers::documentSubtitle(document), holder);
        line->setProperty("documentId", document.id);
        // The rule for tinting lives in supplier_rules; the result is also kept as a property, so
        // it can be read from the row without comparing styles.
        const bool tinted = suppliers::documentTinted(document);
        line->setProperty("tinted", tinted);
        // Sets the row's style anew, so the border and radius from row() are repeated and only the
        // background differs.
        if (tinted)
            AppTheme::setStyle(line,
                               u"QFrame#SupplierTabRow { background: #FFEBEE; border: 1px solid @border;"
                               " border-radius: 10px; }"_s);
        // The view button exists only for a document with a non-empty address. It is added before
        // the bin, so the bin stays last in the row.
        if (document.url && !document.url->isEmpty()) {
            auto *view = new QToolButton(line);
            view->setIcon(appIcon(u"open_in_new"_s, QColor(AppTheme::kMain)));
            view->setIconSize(QSize(22, 22));
            view->setObjectName(u"DocumentView"_s);
            view->setToolTip(u"צפייה"_s);
            view->setAccessibleName(u"צפייה"_s);
            view->setAutoRaise(true);
            const QUrl url(*document.url);
            connect(view, &QToolButton::clicked, this, [url] {
                // The address is checked at the click and not when the row is built: if webUrl
                // gives nothing back, the button is there but a click opens nothing.
                if (const std::optional<QUrl> web = suppliers::webUrl(url.toString()))
                    SuppliersListScreen::launch(*web);
            });
            qobject_cast<QHBoxLayout *>(line->layout())->addWidget(view);
        }
        const qint64 id = document.id;
        connect(deleteButton(line), &QToolButton::clicked, this, [this, id] {
            if (m_editor)
                m_editor->deleteDocument(id);
        });
        m_rows->addWidget(line);
    }
}

QCoro::Task<> SupplierDocumentsTab::pickExpiry()
{
    const QPointer<SupplierDocumentsTab> self(this);
    // Today comes from the application's Clock and not straight from the system, so the offered
    // dates follow whatever time that clock reports. The offsets are plain days: 3650 falls short
    // of ten calendar years by the leap days.
    const QDate today = Clock::instance().now().date();
    const std::optional<QDate> picked = co_await pickDate(this, today.addDays(365), today, today.addDays(3650));
    // An empty result leaves the earlier expiry as it was; picking a date can replace it but never
    // clear it. It is cleared after a successful upload.
    if (self && picked)
        setExpiry(picked);
}

QCoro::Task<> SupplierDocumentsTab::submit()
{
    const QPointer<SupplierDocumentsTab> self(this);
    if (!m_editor)
        co_return;
    // An item without data falls back to "other", so the type handed over is never empty.
    const QString type = m_type->currentData().toString().isEmpty() ? u"other"_s : m_type->currentData().toString();
    // The expiry is turned into text by the same dateText that fills the label. Without a date the
    // optional stays empty, which keeps "no expiry" apart from an empty string.
    const std::optional<QString> expires = m_expiry ? std::optional(suppliers::dateText(*m_expiry)) : std::nullopt;
    const bool done = co_await m_editor->addDocument(type, expires);
    // Only the expiry is reset after a success; the chosen type stays, ready for another document
    // of the same kind.
    if (self && done)
        setExpiry(std::nullopt);
}

// ---- Budgets ----

SupplierBudgetsTab::SupplierBudgetsTab(SupplierDetailScreen *editor, QWidget *parent)
    : SupplierRowsTab(editor, u"SupplierBudgetsTab"_s, parent)
{
    QWidget *form = m_form->parentWidget();
    m_form->addWidget(supplierTabHeading(u"תקציב לכיתה"_s, form));
    m_class = new PageDropDown(form);
    m_class->setObjectName(u"BudgetClass"_s);
    m_class->setAccessibleName(u"כיתה"_s);
    m_class->setPlaceholderText(u"כיתה"_s);
    // The classes are read once, here, so the editor must have loaded them before this tab is
    // built. A class that arrives later does not appear in the box.
    if (editor)
        for (const DaycareClass &cls : editor->classes())
            m_class->addItem(cls.name, cls.id);
    // Qt selects the first item added to an empty combo box. Going back to -1 shows the
    // placeholder and makes the user choose, so a budget does not land on the first class by
    // default.
    m_class->setCurrentIndex(-1);
    m_form->addWidget(m_class);
    m_amount = supplierTabField(u"₪ לחודש"_s, u"BudgetAmount"_s, form);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_notes = supplierTabField(u"הערות"_s, u"BudgetNotes"_s, form);
    m_form->addWidget(m_amount);
    m_form->addWidget(m_notes);
    auto *save = supplierTabButton(u"שמור"_s, u"save"_s, u"BudgetSave"_s, form);
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    m_form->addWidget(save);
}

void SupplierBudgetsTab::showRecord(const Supplier &supplier)
{
    // Only the rows are rebuilt; the class, amount and notes in the form keep their values.
    clearRows();
    QWidget *holder = m_rows->parentWidget();
    for (const SupplierClassBudget &budget : supplier.classBudgets) {
        QWidget *line = row(u"money"_s, suppliers::budgetTitle(budget), suppliers::budgetSubtitle(budget), holder);
        line->setProperty("budgetId", budget.id);
        const qint64 id = budget.id;
        connect(deleteButton(line), &QToolButton::clicked, this, [this, id] {
            if (m_editor)
                m_editor->deleteBudget(id);
        });
        m_rows->addWidget(line);
    }
}

QCoro::Task<> SupplierBudgetsTab::submit()
{
    const QPointer<SupplierBudgetsTab> self(this);
    // Without a chosen class nothing is sent and no message appears. The amount is not looked at
    // here.
    if (!m_editor || m_class->currentIndex() < 0)
        co_return;
    // Amount and notes go over as typed; this tab neither trims nor parses them. The item's data
    // holds the class id, which is read back as a 64-bit number.
    const bool done =
        co_await m_editor->addBudget(m_class->currentData().toLongLong(), m_amount->text(), m_notes->text());
    if (!self || !done)
        co_return;
    // The whole form is reset, the class included, so a second click on save stops at the index
    // test above instead of sending the same budget twice.
    m_amount->clear();
    m_notes->clear();
    m_class->setCurrentIndex(-1);
}

// ---- The standing order ----

SupplierOrderTab::SupplierOrderTab(SupplierDetailScreen *editor, QWidget *parent)
    : QWidget(parent),
      m_editor(editor),
      m_supplierId(editor && editor->record() ? editor->record()->id : 0)
{
    // The supplier id was read once in the initialiser and is not updated later. The tab must
    // therefore be built when the editor already holds a record; otherwise the id is 0, and load
    // and save would ask for that.
    setObjectName(u"SupplierOrderTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *rows = nullptr;
    outer->addWidget(supplierTabScroll(page, &rows));
    QWidget *holder = rows->parentWidget();
    auto *heading = supplierTabHeading(u"פריטי הזמנה (אחד בשורה)"_s, holder);
    heading->setAlignment(Qt::AlignLeading);
    rows->addWidget(heading);
    m_items = new QPlainTextEdit(holder);
    m_items->setObjectName(u"OrderItems"_s);
    m_items->setAccessibleName(u"פריטי הזמנה"_s);
    // Room for eight lines plus 16 pixels for the frame and margins: with a line spacing of 17
    // that is 8 * 17 + 16 = 152. The template box below does the same for three lines, giving 67.
    m_items->setFixedHeight(m_items->fontMetrics().lineSpacing() * 8 + 16);
    rows->addWidget(m_items);
    rows->addWidget(supplierTabHeading(u"תבנית הודעת WhatsApp"_s, holder));
    m_template = new QPlainTextEdit(holder);
    m_template->setObjectName(u"OrderTemplate"_s);
    m_template->setPlaceholderText(u"שלום, נרצה להזמין:"_s);
    m_template->setAccessibleName(u"תבנית הודעת WhatsApp"_s);
    m_template->setFixedHeight(m_template->fontMetrics().lineSpacing() * 3 + 16);
    rows->addWidget(m_template);
    auto *buttons = new QHBoxLayout;
    auto *save = supplierTabButton(u"שמור"_s, u"save"_s, u"OrderSave"_s, holder);
    auto *send = new QPushButton(appIcon(u"send"_s, QColor(Qt::white)), u"שלח ב-WhatsApp"_s, holder);
    send->setObjectName(u"OrderSend"_s);
    AppTheme::setStyle(send,
                       u"QPushButton { background: @channelWhatsapp; color: white; border: none;"
                       " border-radius: 18px; padding: 8px 16px; }"_s);
    // The local button named `save` hides the method of that name, so the call has to go through
    // this->.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(send, &QPushButton::clicked, this, [this] { sendOrder(); });
    buttons->addWidget(save, 1);
    buttons->addWidget(send, 1);
    rows->addLayout(buttons);
    rows->addStretch();
    m_views = supplierLoadingStack(page, this);
    column->addWidget(m_views);
}

QCoro::Task<> SupplierOrderTab::load()
{
    const QPointer<SupplierOrderTab> self(this);
    const std::optional<QString> token = m_editor ? m_editor->token() : std::nullopt;
    if (!token)
        co_return;
    // The shared pointer is held by the coroutine, so the service outlives the request even if the
    // editor is deleted during the wait.
    const std::shared_ptr<ApiService> api = m_editor->api();
    try {
        const QJsonObject reply = co_await api->getSupplierOrderTemplate(*token, m_supplierId);
        if (!self)
            co_return;
        // A supplier without a stored order may have null here or no such key at all; neither is
        // an object, and both boxes are then left as they are.
        const QJsonValue stored = reply.value(u"order_template"_s);
        if (stored.isObject()) {
            const SupplierOrderTemplate read = SupplierOrderTemplate::fromJson(stored.toObject());
            // One item per line, the form that save and sendOrder split again with orderItems:
            // "milk" and "bread" become two lines and are read back as two items.
            m_items->setPlainText(read.items.join(u'\n'));
            m_template->setPlainText(read.whatsappTemplate.value_or(QString()));
        }
    } catch (...) {
        qCWarning(lcSuppliers).noquote()
            << u"[supplier/orderTemplate load id=%1] getSupplierOrderTemplate failed — fields stay empty:"_s.arg(
                   m_supplierId)
            << friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
    }
    // Reached after a failure as well as a success, so the spinner gives way to an editable page
    // in both cases. The signal comes last, when a listener already finds the loaded state in
    // place.
    m_loading = false;
    m_views->setCurrentIndex(1);
    Q_EMIT loadEnded();
}

QCoro::Task<> SupplierOrderTab::save()
{
    const QPointer<SupplierOrderTab> self(this);
    const std::optional<QString> token = m_editor ? m_editor->token() : std::nullopt;
    if (!token) {
        // The end is signalled even though nothing was sent, so that whoever waits for saveEnded
        // is not left hanging.
        Q_EMIT saveEnded();
        co_return;
    }
    const std::shared_ptr<ApiService> api = m_editor->api();
    try {
        // The items are sent as the list orderItems makes of the text, while the template goes out
        // exactly as typed.
        co_await api->saveSupplierOrderTemplate(*token, m_supplierId, suppliers::orderItems(m_items->toPlainText()),
                                                m_template->toPlainText());
        if (!self)
            co_return;
        UiBridge::snack(u"נשמר"_s);
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        qCWarning(lcSuppliers).noquote()
            << u"[supplier/orderTemplate save id=%1] saveSupplierOrderTemplate failed — the fields stay:"_s.arg(
                   m_supplierId)
            << text;
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + text, SnackKind::paleFailure);
    }
    Q_EMIT saveEnded();
}

void SupplierOrderTab::sendOrder()
{
    // One branch is a reference and the other a temporary, so the expression makes a copy of the
    // record, and binding it to a const reference keeps that copy alive to the end of the method.
    // The mobile is the one in the held record, not one typed in the details form and not yet
    // saved.
    const std::optional<Supplier> &record = m_editor ? m_editor->record() : std::optional<Supplier>();
    const QString mobile = record ? record->mobile.value_or(QString()) : QString();
    if (mobile.isEmpty()) {
        UiBridge::snack(u"אין נייד לספק"_s);
        return;
    }
    // Takes what the two boxes hold now, saved or not, and splits the items just as save does.
    // Nothing is stored by sending.
    const QString message =
        suppliers::orderMessage(m_template->toPlainText(), suppliers::orderItems(m_items->toPlainText()));
    SuppliersListScreen::launch(suppliers::chatUrl(mobile, message));
}

// ---- Expenses ----

SupplierExpensesTab::SupplierExpensesTab(SupplierDetailScreen *editor, QWidget *parent)
    : QWidget(parent),
      m_editor(editor),
      m_supplierId(editor && editor->record() ? editor->record()->id : 0)
{
    setObjectName(u"SupplierExpensesTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *rows = nullptr;
    outer->addWidget(supplierTabScroll(page, &rows));
    QWidget *holder = rows->parentWidget();
    auto *card = new QFrame(holder);
    card->setObjectName(u"ExpensesTotalCard"_s);
    AppTheme::setStyle(card, u"QFrame#ExpensesTotalCard { background: #FFF3E0; border-radius: 12px; }"_s);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 12, 14, 12);
    m_total = new QLabel(card);
    m_total->setObjectName(u"ExpensesTotal"_s);
    AppTheme::setStyle(m_total, u"QLabel { color: @text; font-weight: bold; font-size: @fs(15); }"_s);
    cardRow->addWidget(m_total);
    rows->addWidget(card);
    auto *list = new QWidget(holder);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    rows->addWidget(list);
    rows->addStretch();
    m_views = supplierLoadingStack(page, this);
    column->addWidget(m_views);
    // Gives the total and the list a valid first state behind the spinner: a total of zero and the
    // note for an empty list.
    rebuild();
}

QCoro::Task<> SupplierExpensesTab::load()
{
    const QPointer<SupplierExpensesTab> self(this);
    const std::optional<QString> token = m_editor ? m_editor->token() : std::nullopt;
    if (!token)
        co_return;
    const std::shared_ptr<ApiService> api = m_editor->api();
    try {
        const QJsonObject reply = co_await api->getSupplierExpenses(*token, m_supplierId);
        if (!self)
            co_return;
        // The list is filled apart and then assigned whole. A missing or non-array "expenses"
        // yields no rows, while an entry that is not an object becomes an empty one and still
        // takes a row.
        QList<QJsonObject> read;
        for (const QJsonValue &value : reply.value(u"expenses"_s).toArray())
            read.append(value.toObject());
        m_expenses = read;
        const QJsonValue total = reply.value(u"ytd_total"_s);
        // The total is the server's own figure and is not added up from the rows, so the two need
        // not agree. Only a JSON number is taken; null, text or a missing key count as 0.
        m_ytdTotal = total.isDouble() ? total.toDouble() : 0;
    } catch (...) {
        qCWarning(lcSuppliers).noquote()
            << u"[supplier/expenses load id=%1] getSupplierExpenses failed — list stays empty:"_s.arg(m_supplierId)
            << friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    // The rows are built before the page is switched, so the list first appears already filled.
    rebuild();
    m_views->setCurrentIndex(1);
    Q_EMIT loadEnded();
}

// Draws the tab afresh from m_ytdTotal and m_expenses, so both must be set before the call. Old
// rows go first, the empty-list note included, as it is just another item in m_rows.
void SupplierExpensesTab::rebuild()
{
    m_total->setText(suppliers::yearTotalText(m_ytdTotal));
    while (m_rows->count() > 0) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget *holder = m_rows->parentWidget();
    if (m_expenses.isEmpty()) {
        auto *none = new QLabel(u"לא נמצאו הוצאות תואמות."_s, holder);
        none->setObjectName(u"ExpensesNone"_s);
        none->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(none, u"QLabel { color: @muted; padding: 16px; }"_s);
        m_rows->addWidget(none);
        return;
    }
    // as_const keeps the range loop from detaching the shared list, which would copy it merely to
    // read it.
    for (const QJsonObject &expense : std::as_const(m_expenses)) {
        auto *line = new QFrame(holder);
        line->setObjectName(u"ExpenseRow"_s);
        AppTheme::setStyle(line,
                           u"QFrame#ExpenseRow { background: @surface; border: 1px solid @border;"
                           " border-radius: 10px; }"_s);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(10, 6, 10, 6);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(suppliers::jsonText(expense.value(u"vendor_name"_s)), line);
        AppTheme::setStyle(title, u"QLabel { color: @text; font-weight: bold; }"_s);
        auto *date = new QLabel(suppliers::jsonText(expense.value(u"expense_date"_s)), line);
        AppTheme::setStyle(date, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
        texts->addWidget(title);
        texts->addWidget(date);
        row->addLayout(texts, 1);
        // The amount is shown as the reply gives it, through jsonText, with the shekel sign put
        // after it; no rounding or grouping is done here.
        auto *amount = new QLabel(suppliers::jsonText(expense.value(u"amount"_s)) + u" ₪"_s, line);
        amount->setObjectName(u"ExpenseAmount"_s);
        row->addWidget(amount);
        m_rows->addWidget(line);
    }
}

} // namespace nuvela

#include "moc_supplier_tabs.cpp"

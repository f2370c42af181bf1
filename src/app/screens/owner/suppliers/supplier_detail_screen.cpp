/*
 * Shows one supplier, new or existing, as six tabs under an app bar, and carries every request
 * that changes it. The details tab is the form itself: load fills it through hydrate, edits set
 * m_dirty, and save sends what form collects and takes the reply as the new m_record. The other
 * five tabs need a supplier that is already stored, so each shows a prompt until m_record is set,
 * and refreshTabs and selectTab then put the real tab in its place. Those tabs change contacts,
 * documents and budgets through runOperation, which reads the supplier again afterwards and leaves
 * the form's text alone. Requests are coroutines that may outlive the screen, so each checks a
 * QPointer to it after a wait before touching a member.
 */
#include "screens/owner/suppliers/supplier_detail_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/suppliers/supplier_tabs.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/page_drop_down.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/platform/file_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The order here fixes the tab numbers the rest of the code uses as plain integers: 0 is the form,
// 1 to 3 are built by refreshTabs, and 4 and 5 by selectTab. Moving a title means changing those
// numbers too.
const QStringList kDetailTabTitles{u"📇 פרטים"_s,   u"👥 קשר"_s,           u"📄 מסמכים"_s,
                                   u"💰 תקציבים"_s, u"🛒 הזמנה"_s, u"📊 הוצאות"_s};

// (key, label, keyboard) of the details tab's one-line fields.
struct DetailField {
    QString key;
    QString label;
    Qt::InputMethodHints hints;
};

// Builds the field without connecting it or storing it; the make helper in buildDetailsTab does
// both. The key also ends up in the object name, so "email" gives "SupplierField_email".
QLineEdit *detailField(const DetailField &entry, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(u"SupplierField_"_s + entry.key);
    field->setPlaceholderText(entry.label);
    field->setAccessibleName(entry.label);
    field->setToolTip(entry.label);
    field->setInputMethodHints(entry.hints);
    return field;
}

QLabel *detailHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"QLabel { color: @text; font-weight: bold; }"_s);
    return label;
}

QLabel *detailCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s);
    return label;
}

} // namespace

// An id of zero or below counts as no id, so load then skips reading a supplier and the screen
// opens as an empty form. The widgets are all built here, while the data comes later from load.
SupplierDetailScreen::SupplierDetailScreen(std::optional<qint64> supplierId, AuthProvider *auth, OwnerProvider *owner,
                                           QWidget *parent)
    : QWidget(parent),
      m_givenId(supplierId && *supplierId > 0 ? supplierId : std::nullopt),
      m_auth(auth),
      m_owner(owner),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"SupplierDetailScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new NuvelaAppBar(u"ספק חדש"_s, this);
    m_appBar->setObjectName(u"SupplierAppBar"_s);
    auto *back = new QToolButton(m_appBar);
    back->setObjectName(u"SupplierBack"_s);
    back->setIcon(appIcon(u"arrow_forward"_s));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(u"חזרה"_s);
    back->setAccessibleName(u"חזרה"_s);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { attemptLeave(); });
    m_appBar->setLeading(back);

    // The save button and the progress ring share this box. refreshFrame shows or hides the whole
    // box through the button's parent and swaps the two inside it, so the button must stay a
    // direct child.
    auto *saveBox = new QWidget(m_appBar);
    auto *saveRow = new QHBoxLayout(saveBox);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_saveAction = new QToolButton(saveBox);
    m_saveAction->setObjectName(u"SupplierSave"_s);
    m_saveAction->setIcon(appIcon(u"save"_s));
    m_saveAction->setIconSize(QSize(22, 22));
    m_saveAction->setToolTip(u"שמור"_s);
    m_saveAction->setAccessibleName(u"שמור"_s);
    m_saveAction->setAutoRaise(true);
    connect(m_saveAction, &QToolButton::clicked, this, [this] { save(); });
    m_savingRing = new ProgressRing(18, 2, saveBox);
    ScreenA11y::loading(m_savingRing, u"שומר"_s);
    saveRow->addWidget(m_saveAction);
    saveRow->addWidget(m_savingRing);
    m_appBar->addAction(saveBox);
    m_deactivateAction = new QToolButton(m_appBar);
    m_deactivateAction->setObjectName(u"SupplierDeactivate"_s);
    m_deactivateAction->setIcon(appIcon(u"person_off"_s));
    m_deactivateAction->setIconSize(QSize(22, 22));
    m_deactivateAction->setToolTip(u"השבת ספק"_s);
    m_deactivateAction->setAccessibleName(u"השבת ספק"_s);
    m_deactivateAction->setAutoRaise(true);
    connect(m_deactivateAction, &QToolButton::clicked, this, [this] { confirmDeactivate(); });
    m_appBar->addAction(m_deactivateAction);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"SupplierTabs"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    for (const QString &title : kDetailTabTitles)
        m_tabs->addTab(title);
    m_appBar->setBottom(m_tabs);
    column->addWidget(m_appBar);

    m_outer = new QStackedWidget(this);
    m_loadingPage = list_parts::spinnerPage(m_outer);
    m_outer->addWidget(m_loadingPage);
    m_pages = new QStackedWidget(m_outer);
    m_pages->addWidget(buildDetailsTab());
    // Starts at 1 because the details tab has no prompt and needs no stack. Tab n therefore lives
    // in m_tabStacks at n - 1: tab 4, for instance, is stack 3. The prompt goes in first and keeps
    // index 0 in its stack.
    for (int tab = 1; tab < kDetailTabTitles.size(); ++tab) {
        auto *stack = new QStackedWidget(m_pages);
        auto *prompt = new QLabel(u"שמור את הספק תחילה כדי לערוך לשונית זו."_s, stack);
        prompt->setObjectName(u"SupplierSavePrompt"_s);
        prompt->setAlignment(Qt::AlignCenter);
        prompt->setWordWrap(true);
        AppTheme::setStyle(prompt, u"QLabel { color: @muted; font-size: @fs(15); padding: 24px; }"_s);
        stack->addWidget(prompt);
        m_prompts.append(prompt);
        m_tabStacks.append(stack);
        m_pages->addWidget(stack);
    }
    m_outer->addWidget(m_pages);
    column->addWidget(m_outer, 1);
    // Connected only after the tabs and pages exist. Adding the first tab to a QTabBar already
    // emits currentChanged, and selectTab would then use m_pages before it has been created.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { selectTab(index); });
    refreshFrame();
}

SupplierDetailScreen::~SupplierDetailScreen() = default;

void SupplierDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading starts from being shown and not from the constructor, so building the screen sends
    // no request by itself.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// Read afresh at the start of each operation and not kept, so a token that changes while the
// screen is open is picked up. Without an auth provider there is none, and callers treat that as
// no session.
std::optional<QString> SupplierDetailScreen::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

QLineEdit *SupplierDetailScreen::field(const QString &key) const
{
    return m_fields.value(key);
}

QLabel *SupplierDetailScreen::savePrompt(int tab) const
{
    // Takes the tab number, not the list index: tab 1 gives prompt 0 and tab 5 gives prompt 4. The
    // details tab and numbers out of range give null.
    return tab >= 1 && tab <= m_prompts.size() ? m_prompts.at(tab - 1) : nullptr;
}

// Builds the form once, empty, and returns the scroll area around it. m_pages must exist already,
// since it is the parent. The signals connected here are chosen so that hydrate can fill most
// widgets without the form counting as edited.
QWidget *SupplierDetailScreen::buildDetailsTab()
{
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = list_parts::centredRowsScroll(m_pages, u"SupplierDetails"_s, 10, &rows);
    QWidget *page = rows->parentWidget();
    // Puts two widgets on one line. With no width given both stretch alike; with one, as the 90
    // for the house number, the second is fixed at that many pixels and the first takes the rest.
    const auto pair = [rows](QWidget *first, QWidget *second, int secondWidth = 0) {
        auto *line = new QHBoxLayout;
        line->addWidget(first, 1);
        if (secondWidth > 0)
            second->setFixedWidth(secondWidth);
        line->addWidget(second, secondWidth > 0 ? 0 : 1);
        rows->addLayout(line);
    };
    // Each field goes into m_fields under its key, which is how form, hydrate and setPaymentMethod
    // find it again. The edit signal is textEdited, which fires for typing but not for setText, so
    // filling the form does not mark it dirty.
    const auto make = [this, page](const QString &key, const QString &label, Qt::InputMethodHints hints = Qt::ImhNone) {
        QLineEdit *edit = detailField({key, label, hints}, page);
        m_fields.insert(key, edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { markDirty(); });
        return edit;
    };

    rows->addWidget(detailCaption(u"קטגוריה"_s, page));
    m_categoryBox = new PageDropDown(page);
    m_categoryBox->setObjectName(u"SupplierCategoryBox"_s);
    m_categoryBox->setAccessibleName(u"קטגוריה"_s);
    // QComboBox::activated comes from a choice by the user only, not from setCurrentIndex. The row
    // for "none" carries an invalid QVariant, which becomes an empty m_categoryId.
    connect(m_categoryBox, &QComboBox::activated, this, [this](int row) {
        const QVariant id = m_categoryBox->itemData(row);
        m_categoryId = id.isValid() && id.toLongLong() > 0 ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        markDirty();
    });
    rows->addWidget(m_categoryBox);
    rows->addWidget(make(u"business_name"_s, u"שם עסק"_s));
    pair(make(u"first_name"_s, u"שם פרטי"_s), make(u"last_name"_s, u"שם משפחה"_s));
    pair(make(u"mobile"_s, u"נייד"_s, Qt::ImhDialableCharactersOnly),
         make(u"office_phone"_s, u"משרד"_s, Qt::ImhDialableCharactersOnly));
    rows->addWidget(make(u"fax"_s, u"פקס"_s, Qt::ImhDialableCharactersOnly));
    rows->addWidget(make(u"email"_s, u"אימייל"_s, Qt::ImhEmailCharactersOnly));
    rows->addWidget(make(u"website"_s, u"אתר"_s, Qt::ImhUrlCharactersOnly));
    pair(make(u"address_street"_s, u"רחוב"_s), make(u"address_house"_s, u"מס׳"_s), 90);
    rows->addWidget(make(u"address_city"_s, u"עיר"_s));

    rows->addWidget(detailHeading(u"ימי משלוח"_s, page));
    auto *days = new QWidget(page);
    auto *dayFlow = new FlowLayout(days, 6);
    dayFlow->setContentsMargins(0, 0, 0, 0);
    // The day number is three things at once: the index into dayLetters, the value stored in
    // m_days and the chip's position in m_dayChips. toggleDay looks the chip up by that position,
    // so the chips must be appended in order from 0 to 6.
    for (int day = 0; day < 7; ++day) {
        auto *chip = new QPushButton(suppliers::dayLetters().at(day), days);
        chip->setObjectName(u"SupplierDayChip"_s);
        chip->setProperty("buttonStyle", u"light"_s);
        chip->setCheckable(true);
        chip->setProperty("day", day);
        AppTheme::setStyle(chip,
                           u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 12px;"
                           " background: @surface; }"
                           " QPushButton:checked { background: @chipSelected; }"_s);
        // Unlike clicked, toggled also fires when code calls setChecked. That is why toggleDay and
        // hydrate block the chip's signals before they set it.
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) { toggleDay(day, on); });
        dayFlow->addWidget(chip);
        m_dayChips.append(chip);
    }
    rows->addWidget(days);
    pair(make(u"delivery_lead_days"_s, u"זמן אספקה (ימים)"_s, Qt::ImhDigitsOnly),
         make(u"delivery_eta_window"_s, u"חלון הגעה"_s));

    rows->addWidget(detailCaption(u"תנאי תשלום"_s, page));
    m_paymentBox = new PageDropDown(page);
    m_paymentBox->setObjectName(u"SupplierPaymentBox"_s);
    m_paymentBox->setAccessibleName(u"תנאי תשלום"_s);
    // The translated text is what the row shows and the method's key is its data. Code reads and
    // finds rows by the key, so the labels can change freely.
    for (const auto &method : suppliers::paymentMethods())
        m_paymentBox->addItem(method.second, method.first);
    connect(m_paymentBox, &QComboBox::activated, this,
            [this](int row) { setPaymentMethod(m_paymentBox->itemData(row).toString()); });
    rows->addWidget(m_paymentBox);
    // Label and amount field sit in one widget of their own, so that both appear and vanish with a
    // single call when the payment method changes.
    m_recurringRow = new QWidget(page);
    auto *recurring = new QVBoxLayout(m_recurringRow);
    recurring->setContentsMargins(0, 0, 0, 0);
    m_recurringLabel = detailCaption(QString(), m_recurringRow);
    recurring->addWidget(m_recurringLabel);
    QLineEdit *recurringField = make(u"recurring_amount"_s, QString(), Qt::ImhFormattedNumbersOnly);
    recurringField->setParent(m_recurringRow);
    recurring->addWidget(recurringField);
    rows->addWidget(m_recurringRow);
    rows->addWidget(make(u"min_order_amount"_s, u"הזמנה מינ׳ (₪)"_s, Qt::ImhFormattedNumbersOnly));

    rows->addWidget(detailHeading(u"דירוג"_s, page));
    auto *starsRow = new QHBoxLayout;
    starsRow->addStretch();
    for (int star = 1; star <= 5; ++star) {
        auto *button = new QToolButton(page);
        button->setObjectName(u"SupplierStar"_s);
        button->setProperty("star", star);
        button->setAutoRaise(true);
        button->setIconSize(QSize(28, 28));
        button->setAccessibleName(u"דירוג %1"_s.arg(star));
        connect(button, &QToolButton::clicked, this, [this, star] { tapStar(star); });
        starsRow->addWidget(button);
        m_stars.append(button);
    }
    starsRow->addStretch();
    rows->addLayout(starsRow);

    rows->addWidget(detailCaption(u"הערות"_s, page));
    m_notes = new QPlainTextEdit(page);
    m_notes->setObjectName(u"SupplierField_notes"_s);
    m_notes->setAccessibleName(u"הערות"_s);
    // Room for three lines of text plus 16 pixels for frame and margins: with a line spacing of 17
    // the box is 17 * 3 + 16 = 67 pixels high.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { markDirty(); });
    rows->addWidget(m_notes);
    m_active = new QCheckBox(u"פעיל"_s, page);
    m_active->setObjectName(u"SupplierActive"_s);
    m_active->setChecked(true);
    m_chain = new QCheckBox(u"משותף לרשת"_s, page);
    m_chain->setObjectName(u"SupplierChainShared"_s);
    // The check boxes report clicked, which setChecked does not emit, so neither the initial tick
    // above nor hydrate marks the form as edited.
    connect(m_active, &QCheckBox::clicked, this, [this] { markDirty(); });
    connect(m_chain, &QCheckBox::clicked, this, [this] { markDirty(); });
    rows->addWidget(m_active);
    rows->addWidget(m_chain);
    rows->addStretch();
    m_paymentBox->setCurrentIndex(0);
    m_recurringRow->hide();
    refreshStars();
    return scroll;
}

// Gathers the form as it stands, with nothing checked or converted: amounts and days remain text,
// and savePayload decides whether they can be sent.
suppliers::SupplierForm SupplierDetailScreen::form() const
{
    suppliers::SupplierForm form;
    // The id comes from the held record and not from m_givenId. A new supplier goes out without
    // one the first time, and once that save has set m_record, the next carries the id the server
    // gave.
    if (m_record)
        form.id = m_record->id;
    form.categoryId = m_categoryId;
    // The looked-up pointer is used unchecked, so each key below must be one that buildDetailsTab
    // passed to make. A mistyped key would give a null pointer here.
    const auto text = [this](const QString &key) { return m_fields.value(key)->text(); };
    form.businessName = text(u"business_name"_s);
    form.firstName = text(u"first_name"_s);
    form.lastName = text(u"last_name"_s);
    form.mobile = text(u"mobile"_s);
    form.officePhone = text(u"office_phone"_s);
    form.fax = text(u"fax"_s);
    form.email = text(u"email"_s);
    form.website = text(u"website"_s);
    form.street = text(u"address_street"_s);
    form.house = text(u"address_house"_s);
    form.city = text(u"address_city"_s);
    form.notes = m_notes->toPlainText();
    form.minOrder = text(u"min_order_amount"_s);
    form.recurringAmount = text(u"recurring_amount"_s);
    form.leadDays = text(u"delivery_lead_days"_s);
    form.etaWindow = text(u"delivery_eta_window"_s);
    form.paymentMethod = m_paymentMethod;
    form.rating = m_rating;
    form.isActive = m_active->isChecked();
    form.isChainShared = m_chain->isChecked();
    form.deliveryDays = m_days;
    return form;
}

// Only the first edit after a load or save does any work. It refreshes the frame so that the save
// button appears for an existing supplier; later keystrokes return at once.
void SupplierDetailScreen::markDirty()
{
    if (m_dirty)
        return;
    m_dirty = true;
    refreshFrame();
}

// Runs for a choice by the user, and an empty method falls back to "cash". hydrate does not go
// through here, because this marks the form dirty and empties the amount of a method that is not
// recurring.
void SupplierDetailScreen::setPaymentMethod(const QString &method)
{
    m_paymentMethod = method.isEmpty() ? u"cash"_s : method;
    const int row = m_paymentBox->findData(m_paymentMethod);
    // For a method the list does not have, findData gives -1 and the box shows no row, while
    // m_paymentMethod still holds the value and form passes it on.
    m_paymentBox->setCurrentIndex(row);
    const bool recurring = suppliers::isRecurring(m_paymentMethod);
    // The amount is emptied as well as hidden, since form reads the field whether it is visible or
    // not and a left-over figure would be sent along with the new method.
    if (!recurring)
        m_fields.value(u"recurring_amount"_s)->clear();
    m_recurringRow->setVisible(recurring);
    m_recurringLabel->setText(suppliers::recurringLabel(m_paymentMethod));
    m_fields.value(u"recurring_amount"_s)->setPlaceholderText(suppliers::recurringLabel(m_paymentMethod));
    markDirty();
}

void SupplierDetailScreen::tapStar(int star)
{
    m_rating = suppliers::ratingAfterTap(m_rating, star);
    refreshStars();
    markDirty();
}

void SupplierDetailScreen::refreshStars()
{
    for (QToolButton *button : std::as_const(m_stars)) {
        const int star = button->property("star").toInt();
        // A star is filled when its number is at most the rating: with a rating of 3, stars 1 to 3
        // are filled and 4 and 5 are outlines. With no rating all five are outlines.
        const bool filled = m_rating && *m_rating >= star;
        button->setIcon(appIcon(filled ? u"star"_s : u"star_outline"_s, QColor(AppTheme::kAmber)));
        button->setProperty("filled", filled);
    }
}

// Called by the chip after it has changed, or directly with a day and a state. In the first case
// the chip already matches and only m_days changes.
void SupplierDetailScreen::toggleDay(int day, bool on)
{
    m_days = suppliers::daysAfterToggle(m_days, day, on);
    QPushButton *chip = m_dayChips.value(day);
    if (chip && chip->isChecked() != on) {
        // Brings the chip into line after a direct call. Without the blocker setChecked would emit
        // toggled and run this method a second time.
        const QSignalBlocker block(chip);
        chip->setChecked(on);
    }
    markDirty();
}

void SupplierDetailScreen::selectTab(int index)
{
    // A call from code for another tab only moves the tab bar. Its currentChanged signal then
    // calls back here with the indexes equal, and that second call does the work, so tab bar and
    // page cannot drift apart.
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index);
        return;
    }
    m_pages->setCurrentIndex(index);
    // The order and the expenses load when their tab first shows a held supplier.
    if (!m_record)
        return;
    // Stack numbers are one below tab numbers, so tab 4 uses stack 3 and tab 5 below uses stack 4.
    // Once the pointer is set, coming back to the tab neither builds nor loads it again.
    if (index == 4 && !m_orderTab) {
        m_orderTab = new SupplierOrderTab(this, m_tabStacks.at(3));
        m_tabStacks.at(3)->addWidget(m_orderTab);
        m_tabStacks.at(3)->setCurrentWidget(m_orderTab);
        m_orderTab->load();
    }
    if (index == 5 && !m_expensesTab) {
        m_expensesTab = new SupplierExpensesTab(this, m_tabStacks.at(4));
        m_tabStacks.at(4)->addWidget(m_expensesTab);
        m_tabStacks.at(4)->setCurrentWidget(m_expensesTab);
        m_expensesTab->load();
    }
}

// Derives everything visible in the frame from m_record, m_dirty, m_saving and m_loading. It
// changes none of them, so it can be called after any change, and code that sets one of these must
// call it for the change to show.
void SupplierDetailScreen::refreshFrame()
{
    m_appBar->titleLabel()->setText(m_record ? u"עריכת ספק #"_s + QString::number(m_record->supplierNumber)
                                             : u"ספק חדש"_s);
    ScreenA11y::body(m_outer,
                     m_record ? u"עריכת ספק "_s + QString::number(m_record->supplierNumber) : u"הוספת ספק חדש"_s);
    // A new supplier can be saved at any time, an existing one only after an edit.
    m_saveAction->parentWidget()->setVisible(m_dirty || !m_record);
    m_saveAction->setVisible(!m_saving);
    m_saveAction->setEnabled(!m_saving);
    m_savingRing->setVisible(m_saving);
    m_deactivateAction->setVisible(m_record && m_record->isActive);
    m_outer->setCurrentWidget(m_loading ? m_loadingPage : static_cast<QWidget *>(m_pages));
}

// Hands the held record to the contacts, documents and budgets tabs, creating all three the first
// time. Testing one pointer is enough, because they are only ever created together.
void SupplierDetailScreen::refreshTabs()
{
    if (!m_record)
        return;
    if (!m_contactsTab) {
        m_contactsTab = new SupplierContactsTab(this, m_tabStacks.at(0));
        m_documentsTab = new SupplierDocumentsTab(this, m_tabStacks.at(1));
        m_budgetsTab = new SupplierBudgetsTab(this, m_tabStacks.at(2));
        m_tabStacks.at(0)->addWidget(m_contactsTab);
        m_tabStacks.at(1)->addWidget(m_documentsTab);
        m_tabStacks.at(2)->addWidget(m_budgetsTab);
        // Index 0 in each stack is the prompt added by the constructor, so index 1 is the tab just
        // added.
        for (int i = 0; i < 3; ++i)
            m_tabStacks.at(i)->setCurrentIndex(1);
    }
    m_contactsTab->showRecord(*m_record);
    m_documentsTab->showRecord(*m_record);
    m_budgetsTab->showRecord(*m_record);
    // The user may be waiting on the order or expenses tab when the first save or the load sets
    // m_record. No tab change follows, so selectTab is run again for the current tab to build it
    // then.
    selectTab(m_tabs->currentIndex());
}

// Takes over a fresh record without calling hydrate. Text typed into the form but not yet saved
// therefore survives when a contact, document or budget is changed.
void SupplierDetailScreen::holdRecord(const Supplier &supplier)
{
    m_record = supplier;
    refreshTabs();
    refreshFrame();
}

// Copies m_record into the form and overwrites whatever it holds. The record must be set, and load
// must have filled the category box first, or the supplier's category would not be found in it.
void SupplierDetailScreen::hydrate()
{
    const suppliers::SupplierForm values = suppliers::SupplierForm::from(*m_record);
    const QList<QPair<QString, QString>> texts{
        {u"business_name"_s, values.businessName},
        {u"first_name"_s, values.firstName},
        {u"last_name"_s, values.lastName},
        {u"mobile"_s, values.mobile},
        {u"office_phone"_s, values.officePhone},
        {u"fax"_s, values.fax},
        {u"email"_s, values.email},
        {u"website"_s, values.website},
        {u"address_street"_s, values.street},
        {u"address_house"_s, values.house},
        {u"address_city"_s, values.city},
        {u"min_order_amount"_s, values.minOrder},
        {u"recurring_amount"_s, values.recurringAmount},
        {u"delivery_lead_days"_s, values.leadDays},
        {u"delivery_eta_window"_s, values.etaWindow},
    };
    // The flag is put back at the end as it was, so filling the form does not count as an edit. It
    // is not cleared here either: save does that itself, after this call.
    const bool wasDirty = m_dirty;
    m_paymentMethod = values.paymentMethod;
    m_paymentBox->setCurrentIndex(m_paymentBox->findData(m_paymentMethod));
    m_recurringRow->setVisible(suppliers::isRecurring(m_paymentMethod));
    m_recurringLabel->setText(suppliers::recurringLabel(m_paymentMethod));
    for (const auto &text : texts)
        m_fields.value(text.first)->setText(text.second);
    {
        // A text edit emits textChanged for setPlainText too, which would mark the form dirty and
        // refresh the frame.
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(values.notes);
    }
    m_categoryId = values.categoryId;
    // Row 0 is the "none" entry. If the id is not in the list, findData gives -1 and the box shows
    // no row, but m_categoryId keeps the id, so a save does not drop the category.
    m_categoryBox->setCurrentIndex(m_categoryId ? m_categoryBox->findData(*m_categoryId) : 0);
    m_rating = values.rating;
    refreshStars();
    m_active->setChecked(values.isActive);
    m_chain->setChecked(values.isChainShared);
    // The whole set is taken over first and the chips then follow it with their signals blocked;
    // otherwise each changed chip would call toggleDay and work on the set again.
    m_days = values.deliveryDays;
    for (QPushButton *chip : std::as_const(m_dayChips)) {
        const QSignalBlocker block(chip);
        chip->setChecked(m_days.contains(chip->property("day").toInt()));
    }
    m_dirty = wasDirty;
}

// Reads the categories and then, if an id was given, the supplier. The order matters, because
// hydrate selects the category among the rows added here.
QCoro::Task<> SupplierDetailScreen::load()
{
    const QPointer<SupplierDetailScreen> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    // The coroutine holds its own share of the service, so it lives until the request is over even
    // if the screen, and m_api with it, is destroyed during the wait.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        const QJsonObject reply = co_await api->getSupplierCategories(*session);
        if (!self)
            co_return;
        m_categories.clear();
        for (const QJsonValue &value : reply.value(u"categories"_s).toArray())
            if (value.isObject())
                m_categories.append(SupplierCategory::fromJson(value.toObject()));
        m_categoryBox->clear();
        m_categoryBox->addItem(u"— ללא —"_s, QVariant());
        for (const SupplierCategory &category : std::as_const(m_categories))
            m_categoryBox->addItem(category.name, category.id);
        m_classes = m_owner ? m_owner->classes() : QList<DaycareClass>();
        if (m_givenId) {
            const QJsonObject found = co_await api->getSupplier(*session, *m_givenId);
            if (!self)
                co_return;
            if (found.value(u"ok"_s).toBool() && found.value(u"supplier"_s).isObject()) {
                m_record = Supplier::fromJson(found.value(u"supplier"_s).toObject());
                hydrate();
                refreshTabs();
            }
        }
    } catch (...) {
        // A failure is logged and not shown to the user. The loading page still goes away below,
        // and what had been read before the failure stays.
        qCInfo(lcSuppliers).noquote() << "[supplier/load] stopped:" << friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    refreshFrame();
    Q_EMIT loadEnded();
}

// Ends with saveEnded on each path except when the screen is gone. A missing session or a save
// already running sends nothing.
QCoro::Task<> SupplierDetailScreen::save()
{
    const QPointer<SupplierDetailScreen> self(this);
    const std::optional<QString> session = token();
    if (!session || m_saving) {
        Q_EMIT saveEnded();
        co_return;
    }
    // Set before the first wait, so a second tap meanwhile is turned away above, and refreshFrame
    // shows the ring in place of the button.
    m_saving = true;
    refreshFrame();
    const suppliers::Payload payload = suppliers::savePayload(form());
    const std::shared_ptr<ApiService> api = m_api;
    // No body means that savePayload could not make a request of the form, so its error is shown
    // and nothing is sent.
    if (!payload.body) {
        UiBridge::snack(u"שגיאת תקשורת: "_s + payload.error, SnackKind::paleFailure);
    } else {
        try {
            const QJsonObject reply = co_await api->saveSupplier(*session, *payload.body);
            if (!self)
                co_return;
            if (reply.value(u"ok"_s).toBool() && reply.value(u"supplier"_s).isObject()) {
                m_record = Supplier::fromJson(reply.value(u"supplier"_s).toObject());
                hydrate();
                // Must come after hydrate, which puts back the flag it found, and that is usually
                // true here because an edit led to the save.
                m_dirty = false;
                refreshTabs();
                UiBridge::snack(u"נשמר"_s, SnackKind::success);
            } else {
                const QString reason = reply.value(u"reason"_s).toString();
                UiBridge::snack(u"שגיאה: "_s + (reason.isEmpty() ? u"לא ידוע"_s : reason), SnackKind::paleFailure);
            }
        } catch (...) {
            // The text is taken before the check on the screen, while the exception is at hand. A
            // failed save leaves m_dirty and the fields alone, so the user can try again.
            const QString text = friendlyErrorMessage(std::current_exception());
            if (!self)
                co_return;
            UiBridge::snack(u"שגיאת תקשורת: "_s + text, SnackKind::paleFailure);
        }
    }
    m_saving = false;
    refreshFrame();
    Q_EMIT saveEnded();
}

// Leaves at once when nothing was edited, otherwise asks first. Without a navigator the screen
// stays where it is.
QCoro::Task<> SupplierDetailScreen::attemptLeave()
{
    const QPointer<SupplierDetailScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        Q_EMIT leaveEnded();
        co_return;
    }
    if (!m_dirty) {
        // The signal goes out before the pop, while the screen is certainly still there to send
        // it.
        Q_EMIT leaveEnded();
        navigator->popPage(this);
        co_return;
    }
    const QVariant answer =
        co_await navigator->push(new ConfirmDialog(u"יציאה ללא שמירה"_s, u"יש שינויים שלא נשמרו. לצאת?"_s,
                                                   u"המשך עריכה"_s, u"צא בלי לשמור"_s, true),
                                 RouteSettings::popup(u"/supplier/leave"_s));
    if (!self)
        co_return;
    Q_EMIT leaveEnded();
    // An invalid QVariant converts to false, so a dialog that ends without an answer keeps the
    // page open and the edits in place.
    if (answer.toBool())
        navigator->popPage(this);
}

QCoro::Task<> SupplierDetailScreen::confirmDeactivate()
{
    const QPointer<SupplierDetailScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"השבתת ספק"_s,
                          u"הספק יסומן כלא פעיל ולא יוצג ברשימה. ניתן להחזיר על ידי \"הצג מושבתים\" + שינוי "
                          u"הסטטוס."_s,
                          u"ביטול"_s, u"השבת"_s, true),
        RouteSettings::popup(u"/supplier/deactivate"_s));
    if (!self || !answer.toBool() || !m_record) {
        if (self)
            Q_EMIT operationEnded();
        co_return;
    }
    const std::optional<QString> session = token();
    if (!session) {
        Q_EMIT operationEnded();
        co_return;
    }
    // Copied before the wait because the catch block logs it before it knows whether the screen
    // still exists; reading m_record there could touch a destroyed object.
    const qint64 id = m_record->id;
    const std::shared_ptr<ApiService> api = m_api;
    try {
        co_await api->deleteSupplier(*session, id);
        if (!self)
            co_return;
        Q_EMIT operationEnded();
        // The navigator is looked up again because the pointer from before the dialog and the
        // request may no longer be current. This pop also passes true, which the ones in
        // attemptLeave do not.
        if (Navigator *current = Navigator::of(this))
            current->popPage(this, true);
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        qCWarning(lcSuppliers).noquote() << u"[supplier/delete id=%1] deleteSupplier failed — staying on screen:"_s.arg(
            id) << text;
        if (!self)
            co_return;
        UiBridge::snack(u"מחיקת ספק נכשלה: "_s + text);
        Q_EMIT operationEnded();
    }
}

// Has no catch of its own: an error travels to the caller, and runOperation reports it as it does
// a failed request. A reply without a supplier leaves the held record as it was.
QCoro::Task<> SupplierDetailScreen::reloadSupplier()
{
    const QPointer<SupplierDetailScreen> self(this);
    const std::optional<QString> session = token();
    if (!m_record || !session)
        co_return;
    const QJsonObject reply = co_await m_api->getSupplier(*session, m_record->id);
    if (self && reply.value(u"ok"_s).toBool() && reply.value(u"supplier"_s).isObject())
        holdRecord(Supplier::fromJson(reply.value(u"supplier"_s).toObject()));
}

// The place goes to the log only and the user sees just the text. An id of 0 in the log means that
// no supplier was held.
void SupplierDetailScreen::showFailure(const QString &where, const QString &text)
{
    qCWarning(lcSuppliers).noquote() << u"[supplier/%1 id=%2] failed — the form keeps its text:"_s.arg(where).arg(
        m_record ? m_record->id : 0) << text;
    UiBridge::snack(u"שגיאה: "_s + text, SnackKind::paleFailure);
}

// The common course of each change to contacts, documents and budgets: check session and record,
// send, read the supplier again, signal the end. Name and request are taken by value because a
// coroutine keeps copies of its parameters, while references could dangle after the first wait.
QCoro::Task<bool> SupplierDetailScreen::runOperation(QString where,
                                                     std::function<QCoro::Task<QJsonObject>(QString)> request)
{
    const QPointer<SupplierDetailScreen> self(this);
    const std::optional<QString> session = token();
    if (!session || !m_record) {
        Q_EMIT operationEnded();
        co_return false;
    }
    try {
        const QJsonObject reply = co_await request(*session);
        if (!self)
            co_return false;
        if (reply.value(u"ok"_s).toBool())
            co_await reloadSupplier();
        if (!self)
            co_return false;
        // Comes after the reload, so a listener already finds the new record in the tabs.
        Q_EMIT operationEnded();
        co_return true;
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return false;
        showFailure(where, text);
        Q_EMIT operationEnded();
        co_return false;
    }
}

QCoro::Task<bool> SupplierDetailScreen::addContact(QJsonObject contact)
{
    // The 0 is never sent: without a record runOperation ends before it calls the request. The
    // lambda captures copies and not the screen, so it does not depend on the screen's lifetime.
    // The other operations below follow the same pattern.
    const qint64 id = m_record ? m_record->id : 0;
    const std::shared_ptr<ApiService> api = m_api;
    co_return co_await runOperation(u"addContact"_s, [api, id, contact](QString session) {
        return api->saveSupplierContact(session, id, contact);
    });
}

QCoro::Task<bool> SupplierDetailScreen::deleteContact(qint64 contactId)
{
    const qint64 id = m_record ? m_record->id : 0;
    const std::shared_ptr<ApiService> api = m_api;
    co_return co_await runOperation(u"deleteContact"_s, [api, id, contactId](QString session) {
        return api->deleteSupplierContact(session, id, contactId);
    });
}

QCoro::Task<bool> SupplierDetailScreen::addDocument(QString docType, std::optional<QString> expiresOn)
{
    const QPointer<SupplierDetailScreen> self(this);
    // runOperation checks this too, but only after the picker. Checking here spares the user
    // choosing a file that could not be sent.
    if (!token() || !m_record) {
        Q_EMIT operationEnded();
        co_return false;
    }
    std::optional<QString> path;
    try {
        path = co_await FilePicker::instance().pick(
            this, u"בחר מסמך"_s, {u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"doc"_s, u"docx"_s});
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (self)
            showFailure(u"pickDocument"_s, text);
        if (self)
            Q_EMIT operationEnded();
        co_return false;
    }
    if (!self)
        co_return false;
    // Reading the record after the wait needs no new check: it was set above, and nothing in this
    // code empties m_record once it is set.
    const qint64 id = m_record->id;
    const std::shared_ptr<ApiService> api = m_api;
    co_return co_await runOperation(u"addDocument"_s, [api, id, docType, expiresOn, path](QString session) {
        return api->uploadSupplierDocument(session, id, docType, expiresOn, path);
    });
}

QCoro::Task<bool> SupplierDetailScreen::deleteDocument(qint64 documentId)
{
    const qint64 id = m_record ? m_record->id : 0;
    const std::shared_ptr<ApiService> api = m_api;
    co_return co_await runOperation(u"deleteDocument"_s, [api, id, documentId](QString session) {
        return api->deleteSupplierDocument(session, id, documentId);
    });
}

// An empty amount is allowed and goes out as no value, while text that readReal cannot read stops
// here with a message. For " 1500 " the blanks are trimmed first, so "1500" is what gets read.
QCoro::Task<bool> SupplierDetailScreen::addBudget(qint64 classId, QString amountText, QString notesText)
{
    const QString amount = amountText.trimmed();
    const QString notes = notesText.trimmed();
    std::optional<double> monthly;
    if (!amount.isEmpty()) {
        monthly = suppliers::readReal(amount);
        if (!monthly) {
            showFailure(u"addBudget"_s, u"הסכום \"%1\" אינו מספר"_s.arg(amount));
            Q_EMIT operationEnded();
            co_return false;
        }
    }
    const qint64 id = m_record ? m_record->id : 0;
    const std::shared_ptr<ApiService> api = m_api;
    // Notes of blanks only count as none, so the request carries an empty optional and not an
    // empty string.
    const std::optional<QString> note = notes.isEmpty() ? std::nullopt : std::optional(notes);
    co_return co_await runOperation(u"addBudget"_s, [api, id, classId, monthly, note](QString session) {
        return api->saveSupplierBudget(session, id, classId, monthly, note);
    });
}

QCoro::Task<bool> SupplierDetailScreen::deleteBudget(qint64 budgetId)
{
    const qint64 id = m_record ? m_record->id : 0;
    const std::shared_ptr<ApiService> api = m_api;
    co_return co_await runOperation(u"deleteBudget"_s, [api, id, budgetId](QString session) {
        return api->deleteSupplierBudget(session, id, budgetId);
    });
}

} // namespace nuvela

#include "moc_supplier_detail_screen.cpp"

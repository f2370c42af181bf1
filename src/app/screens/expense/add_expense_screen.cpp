/*
 * Builds the form for a new or an existing expense and saves it. Choices such as date, type,
 * source, wallet and category live in members, while texts and switches live in their widgets;
 * render() and the two rebuild methods carry the members to the screen, so a handler changes a
 * member first and then calls them. A photographed receipt goes from openCamera() to processOcr(),
 * which fills the form from the recognised data. submitForm() checks the amount, gathers
 * everything through builtExpense(), hands it to the provider and closes the page on success.
 */
#include "screens/expense/add_expense_screen.h"

#include "models/expense_categories.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/expense_provider.h"
#include "screens/expense/expense_view_parts.h"
#include "screens/expense/receipt_camera_screen.h"
#include "services/expenses/expense_form_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kFormFieldStyle =
    u"QLineEdit, QPlainTextEdit, QComboBox { border: 1px solid @border; border-radius: 10px; padding: 8px;"
    u" background: @surface; color: @text; font-size: @fs(14); }"_s;
// The category chips append a second :checked rule to this text. It has the same weight as the one
// here, so it wins by coming later.
const QString kExpenseChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 12px; background: @surface;"
    u" color: @text; font-size: @fs(13); }"
    u"QPushButton:checked { background: @chipSelected; border-color: @main; font-weight: 600; }"_s;

QLabel *expenseFormHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(15); font-weight: 700;"_s);
    return label;
}

QLineEdit *formLine(const QString &label, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    AppTheme::setStyle(edit, kFormFieldStyle);
    return edit;
}

// Makes a multi-line field of fixed height: 22 pixels per line plus 22, so two lines give 66 and
// three give 88.
QPlainTextEdit *formText(const QString &label, const QString &name, int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    // By default Tab types a tab character into this widget, which would keep keyboard users from
    // leaving the field.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(22 * lines + 22);
    AppTheme::setStyle(edit, kFormFieldStyle);
    return edit;
}

// A labelled column: the small label over the field.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel(label, box);
    AppTheme::setStyle(title, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(title);
    // Adding the field to this layout moves it from its first parent into the box, so the box owns
    // it from here on.
    column->addWidget(field);
    return box;
}

// The chosen receipt, covering a frame 200 high with rounded corners.
class AddExpenseReceiptPreview : public QLabel {
public:
    explicit AddExpenseReceiptPreview(QWidget *parent) : QLabel(parent) { setFixedHeight(200); }
    // Takes the image by value and moves it in; a null image is valid and leaves just the grey
    // background.
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // The clip has to be set before anything is drawn, or the background and the picture would
        // have square corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        if (m_image.isNull())
            return;
        // Scales the picture until it fills the frame and cuts what sticks out evenly. A 1000 by
        // 2000 photo in a frame of 400 by 200 becomes 400 by 800 and starts at -300, so its middle
        // 200 rows show.
        const QSizeF covered = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered),
                          m_image);
    }

private:
    QImage m_image;
};

} // namespace

// Builds all widgets, then fills in the given expense, then draws the state. Without an app scope
// both providers stay null: the form still opens with the default categories and no wallets, and
// submitForm() returns without saving.
AddExpenseScreen::AddExpenseScreen(std::optional<Expense> expense, QWidget *parent)
    : QWidget(parent),
      m_editing(std::move(expense))
{
    setObjectName(u"AddExpenseScreen"_s);
    if (AppScope *scope = AppScope::current()) {
        m_auth = scope->auth();
        m_expenses = scope->expenses();
    }
    // The default for a new expense; populateForm() replaces it when editing.
    m_date = Clock::instance().now();
    const QString title = isEditing() ? u"עריכת הוצאה"_s : u"הוצאה חדשה"_s;

    QVBoxLayout *column = page_parts::pageColumn(this, title);
    auto *bar = new NuvelaAppBar(title, this);
    // Only a new expense can get a receipt here: submitForm() hands m_receipt to addExpense()
    // alone, and an update sends just the fields.
    if (!isEditing()) {
        auto *camera = new QToolButton(bar);
        camera->setObjectName(u"AddExpenseCamera"_s);
        camera->setToolTip(u"צלם קבלה"_s);
        camera->setAccessibleName(u"צלם קבלה"_s);
        camera->setIcon(appIcon(u"camera"_s, QColor::fromRgba(AppTheme::kText)));
        camera->setIconSize(QSize(24, 24));
        camera->setAutoRaise(true);
        connect(camera, &QToolButton::clicked, this, [this] { openCamera(); });
        bar->addAction(camera);
    }
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    form->setObjectName(u"AddExpenseForm"_s);
    form->setMaximumWidth(760);
    ScreenA11y::body(form, title);
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xxl);
    rows->setSpacing(AppTheme::Space::l);

    // The receipt preview with its close button at the top-left corner.
    m_preview = new QWidget(form);
    m_preview->setObjectName(u"AddExpenseReceiptPreview"_s);
    auto *previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto *image = new AddExpenseReceiptPreview(m_preview);
    // The preview class is private to this code, so the member has a more general type.
    // removeReceipt() and openCamera() cast it back with static_cast, so nothing else may be
    // stored in it.
    m_previewImage = image;
    previewLayout->addWidget(image);
    // A child of the picture outside any layout, so it floats over the image. Its fixed position
    // is not mirrored in a right-to-left window and stays at the left.
    auto *remove = new QToolButton(image);
    remove->setObjectName(u"AddExpenseRemoveReceipt"_s);
    remove->setToolTip(u"הסר קבלה"_s);
    remove->setAccessibleName(u"הסר קבלה"_s);
    remove->setIcon(appIcon(u"close"_s, Qt::white));
    remove->setFixedSize(32, 32);
    AppTheme::setStyle(remove, u"QToolButton { background: rgba(0, 0, 0, 140); border: none; border-radius: 16px; }"_s);
    remove->move(8, 8);
    connect(remove, &QToolButton::clicked, this, [this] { removeReceipt(); });
    rows->addWidget(m_preview);

    m_ocrBanner = new QFrame(form);
    m_ocrBanner->setObjectName(u"AddExpenseOcrBanner"_s);
    AppTheme::setStyle(m_ocrBanner, u"QFrame#AddExpenseOcrBanner { background: #E3F2FD; border-radius: 10px; }"_s);
    auto *bannerRow = new QHBoxLayout(m_ocrBanner);
    bannerRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *bannerRing = new ProgressRing(20, 2, m_ocrBanner);
    ScreenA11y::loading(bannerRing, u"מעבד את הקבלה"_s);
    bannerRow->addWidget(bannerRing);
    auto *bannerText = new QLabel(u"מעבד את הקבלה..."_s, m_ocrBanner);
    AppTheme::setStyle(bannerText, u"color: #0D47A1; font-size: @fs(14);"_s);
    bannerRow->addWidget(bannerText, 1);
    rows->addWidget(m_ocrBanner);

    // The amount: digits, a point and at most two decimals.
    m_amount = new QLineEdit(form);
    m_amount->setObjectName(u"AddExpenseAmount"_s);
    m_amount->setAccessibleName(u"סכום"_s);
    m_amount->setPlaceholderText(u"₪ 0.00"_s);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    AppTheme::setStyle(m_amount, kFormFieldStyle + u"QLineEdit { font-size: @fs(22); font-weight: 700; }"_s);
    // textEdited is emitted for typing but not for setText(), so the correction cannot call
    // itself. For the same reason, amounts set by populateForm() or processOcr() do not pass
    // through this cut.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString cut = expense_form::cutAmountInput(typed);
        if (cut != typed)
            m_amount->setText(cut);
    });
    auto *amountBox = new QWidget(form);
    auto *amountColumn = new QVBoxLayout(amountBox);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(4);
    auto *amountTitle = new QLabel(u"סכום"_s, amountBox);
    AppTheme::setStyle(amountTitle, u"color: @secondaryText; font-size: @fs(12);"_s);
    amountColumn->addWidget(amountTitle);
    auto *amountRow = new QHBoxLayout;
    auto *shekel = new QLabel(u"₪ "_s, amountBox);
    AppTheme::setStyle(shekel, u"color: @text; font-size: @fs(22); font-weight: 700;"_s);
    amountRow->addWidget(shekel);
    amountRow->addWidget(m_amount, 1);
    amountColumn->addLayout(amountRow);
    m_amountError = new QLabel(amountBox);
    m_amountError->setObjectName(u"AddExpenseAmountError"_s);
    AppTheme::setStyle(m_amountError, u"color: #C62828; font-size: @fs(12);"_s);
    m_amountError->hide();
    amountColumn->addWidget(m_amountError);
    rows->addWidget(amountBox);

    rows->addWidget(expenseFormHeading(u"קטגוריה"_s, form));
    m_categoryChips = new QWidget(form);
    m_categoryChips->setObjectName(u"AddExpenseCategories"_s);
    // rebuildCategories() fetches this layout back with a static_cast, so the widget must keep a
    // FlowLayout.
    new FlowLayout(m_categoryChips, AppTheme::Space::s);
    rows->addWidget(m_categoryChips);

    m_documentType = new QComboBox(form);
    m_documentType->setObjectName(u"AddExpenseDocumentType"_s);
    m_documentType->setAccessibleName(u"סוג מסמך"_s);
    AppTheme::setStyle(m_documentType, kFormFieldStyle);
    // Items are added in the order of allDocumentTypes(), and both the handler below and render()
    // turn an index into a type through that same list. Sorting or filtering the box would break
    // both.
    for (DocumentType type : allDocumentTypes())
        m_documentType->addItem(expense_view::glyph(icon(type), QColor::fromRgba(AppTheme::kText)), label(type),
                                wireName(type));
    // activated comes from the user's choice alone, so render() can set the index without
    // triggering selectDocumentType() and changing the credit switch.
    connect(m_documentType, &QComboBox::activated, this,
            [this](int index) { selectDocumentType(allDocumentTypes().value(index, DocumentType::receipt)); });
    rows->addWidget(labelled(u"סוג מסמך"_s, m_documentType, form));

    auto *when = new QHBoxLayout;
    when->setSpacing(AppTheme::Space::m);
    const auto whenButton = [form](const QString &name, const QString &icon) {
        auto *button = new QPushButton(form);
        button->setObjectName(name);
        button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kSecondaryText)));
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { border: 1px solid @border; border-radius: 10px; padding: 10px;"
                           u" background: @surface; color: @text; font-size: @fs(14); text-align: @leading; }"_s);
        return button;
    };
    m_dateButton = whenButton(u"AddExpenseDate"_s, u"calendar"_s);
    m_timeButton = whenButton(u"AddExpenseTime"_s, u"clock"_s);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { selectDate(); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { selectTime(); });
    when->addWidget(labelled(u"תאריך"_s, m_dateButton, form), 1);
    when->addWidget(labelled(u"שעה (אופציונלי)"_s, m_timeButton, form), 1);
    rows->addLayout(when);

    m_vendorName = formLine(u"שם ספק"_s, u"AddExpenseVendorName"_s, form);
    m_vendorName->addAction(appIcon(u"shopping_cart"_s, QColor::fromRgba(AppTheme::kSecondaryText)),
                            QLineEdit::LeadingPosition);
    rows->addWidget(labelled(u"שם ספק"_s, m_vendorName, form));
    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(AppTheme::Space::m);
    m_vendorId = formLine(u"ח.פ. / ע.מ."_s, u"AddExpenseVendorId"_s, form);
    m_documentNumber = formLine(u"מס' מסמך"_s, u"AddExpenseDocumentNumber"_s, form);
    numbers->addWidget(labelled(u"ח.פ. / ע.מ."_s, m_vendorId, form), 1);
    numbers->addWidget(labelled(u"מס' מסמך"_s, m_documentNumber, form), 1);
    rows->addLayout(numbers);
    m_description = formText(u"תיאור"_s, u"AddExpenseDescription"_s, 2, form);
    rows->addWidget(labelled(u"תיאור"_s, m_description, form));

    rows->addWidget(expenseFormHeading(u"אמצעי תשלום"_s, form));
    auto *sources = new QWidget(form);
    auto *sourceFlow = new FlowLayout(sources, AppTheme::Space::s);
    for (PaymentSource source : allPaymentSources()) {
        auto *chip = new QPushButton(expense_view::glyph(icon(source), QColor::fromRgba(AppTheme::kText)),
                                     label(source), sources);
        chip->setObjectName(u"AddExpenseSource"_s);
        chip->setCheckable(true);
        // The wire name is stored on the chip so that renderSources() can tell which source each
        // chip stands for.
        chip->setProperty("source", wireName(source));
        AppTheme::setStyle(chip, kExpenseChipStyle);
        connect(chip, &QPushButton::clicked, this, [this, source] { selectPaymentSource(source); });
        sourceFlow->addWidget(chip);
        m_sourceChips.append(chip);
    }
    rows->addWidget(sources);
    m_wallet = new QComboBox(form);
    m_wallet->setObjectName(u"AddExpenseWallet"_s);
    m_wallet->setAccessibleName(u"בחר ארנק"_s);
    AppTheme::setStyle(m_wallet, kFormFieldStyle);
    // Each entry carries the wallet's id as its data; an index without data clears the choice.
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_wallet->itemData(index);
        selectWallet(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    m_walletLabel = new QLabel(u"בחר ארנק"_s, form);
    AppTheme::setStyle(m_walletLabel, u"color: @secondaryText; font-size: @fs(12);"_s);
    rows->addWidget(m_walletLabel);
    rows->addWidget(m_wallet);

    QLabel *vatGlyph = nullptr;
    rows->addWidget(switchRow(&m_vat, u"AddExpenseVat"_s, u"כולל מע\"מ"_s, u"האם הסכום כולל מע\"מ 17%"_s, &vatGlyph));
    vatGlyph->setPixmap(expense_view::glyph(u"receipt"_s, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(22, 22));
    // VAT is on for a new expense; populateForm() later puts an edited expense's own value here.
    m_vat->setChecked(true);
    rows->addWidget(switchRow(&m_credit, u"AddExpenseCredit"_s, u"זיכוי"_s, u"האם זהו זיכוי/החזר"_s, &m_creditGlyph));
    // Redraws the glyph beside the switch, whether the user flips it or code does.
    connect(m_credit, &QCheckBox::toggled, this, [this] { render(); });

    m_notes = formText(u"הערות"_s, u"AddExpenseNotes"_s, 3, form);
    rows->addWidget(labelled(u"הערות"_s, m_notes, form));

    m_save = new QPushButton(isEditing() ? u"עדכן הוצאה"_s : u"שמור הוצאה"_s, form);
    m_save->setObjectName(u"AddExpenseSave"_s);
    m_save->setMinimumHeight(48);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       u" font-size: @fs(16); font-weight: 700; }"
                       u"QPushButton:disabled { background: @border; }"_s);
    // A layout inside the button centres the ring, which render() shows in place of the button's
    // text while saving.
    auto *saveLayout = new QHBoxLayout(m_save);
    m_saveRing = new ProgressRing(22, 2, m_save);
    m_saveRing->setColor(Qt::white);
    saveLayout->addWidget(m_saveRing, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, [this] { submitForm(); });
    rows->addWidget(m_save);
    rows->addStretch(1);

    // The scroll area stretches its widget to the full view, so the form sits in a wrapper
    // instead. In a view 1000 wide the form stops at 760 and the layout leaves 120 on either side.
    auto *centre = new QWidget(scroll);
    auto *centreRow = new QHBoxLayout(centre);
    centreRow->setContentsMargins(0, 0, 0, 0);
    centreRow->addWidget(form);
    scroll->setWidget(centre);
    column->addWidget(scroll, 1);

    // Chips and wallets follow the provider's data. The rebuild is queued and guarded by a flag,
    // so a burst of changed signals leads to one rebuild, run after the emitting code has
    // returned.
    if (m_expenses)
        connect(m_expenses, &ExpenseProvider::changed, this, [this] {
            if (m_rebuildQueued)
                return;
            m_rebuildQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the rebuild, so a change that arrives during it queues
                    // another one instead of being lost.
                    m_rebuildQueued = false;
                    rebuildCategories();
                    rebuildWallets();
                },
                Qt::QueuedConnection);
        });
    // Must come after every widget has been created: setting the credit switch in populateForm()
    // can fire toggled and with it render(), which touches the save button and its ring.
    if (m_editing)
        populateForm(*m_editing);
    // render() does not build chips or wallet entries, so both lists are filled here once, after
    // m_categoryId and m_walletId have their values.
    rebuildCategories();
    rebuildWallets();
    render();
}

// Returns the row and hands the switch and the glyph label back through the pointers. The label
// comes back empty: the VAT caller sets its picture once, while render() keeps changing the credit
// one.
QWidget *AddExpenseScreen::switchRow(QCheckBox **box, const QString &name, const QString &title,
                                     const QString &subtitle, QLabel **glyph)
{
    auto *row = new QFrame(this);
    row->setObjectName(name + u"Row"_s);
    // The rule names the row because QLabel derives from QFrame; an unnamed QFrame rule would put
    // a border around each label too.
    AppTheme::setStyle(
        row, u"QFrame#%1Row { background: @surface; border: 1px solid @border; border-radius: 10px; }"_s.arg(name));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    *glyph = new QLabel(row);
    layout->addWidget(*glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *head = new QLabel(title, row);
    AppTheme::setStyle(head, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    texts->addWidget(head);
    auto *sub = new QLabel(subtitle, row);
    AppTheme::setStyle(sub, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    *box = new QCheckBox(row);
    (*box)->setObjectName(name);
    (*box)->setAccessibleName(title);
    layout->addWidget(*box);
    return row;
}

// Copies an existing expense into the widgets and members. It draws nothing itself except through
// the credit switch, so the constructor's rebuilds and render() have to follow.
void AddExpenseScreen::populateForm(const Expense &expense)
{
    m_amount->setText(expense_form::amountText(expense.amount));
    m_description->setPlainText(expense.description.value_or(QString()));
    m_vendorName->setText(expense.vendorName.value_or(QString()));
    m_vendorId->setText(expense.vendorId.value_or(QString()));
    m_documentNumber->setText(expense.documentNumber.value_or(QString()));
    m_notes->setPlainText(expense.notes.value_or(QString()));
    m_date = expense.expenseDate;
    // The date's text is kept beside the parsed date and is sent back on saving. Every path that
    // changes m_date must drop it, or the saved expense would carry two different dates.
    m_dateText = expense.expenseDateText;
    // Assigned directly instead of through selectDocumentType(), which would replace the expense's
    // stored credit flag with the one derived from the type.
    m_type = expense.documentType;
    m_source = expense.paymentSource;
    m_vat->setChecked(expense.hasVat);
    m_credit->setChecked(expense.isCredit);
    // Time, wallet and category are the expense's too, so saving an
    // unrelated change keeps them (the category also when only the backend
    // knows it).
    if (expense.expenseTime) {
        // A time that cannot be parsed is kept as text, shown on the button and saved unchanged.
        // Picking a time replaces it.
        m_time = expense_form::timeFromText(*expense.expenseTime);
        if (!m_time)
            m_timeText = expense.expenseTime;
    }
    m_walletId = expense.walletId;
    m_categoryId = expense.categoryId;
}

// Brings the widgets in line with the members and can be called at any time, also twice in a row.
// Category chips and wallet entries are left to the rebuild methods.
void AddExpenseScreen::render()
{
    m_preview->setVisible(m_receipt.has_value());
    m_ocrBanner->setVisible(m_reading);
    m_documentType->setCurrentIndex(int(allDocumentTypes().indexOf(m_type)));
    m_dateButton->setText(m_date.toString(u"dd/MM/yyyy"_s));
    // Prefers the parsed time, then the text that could not be parsed, then dashes when there is
    // no time.
    m_timeButton->setText(m_time ? expense_form::timeText(*m_time) : m_timeText.value_or(u"--:--"_s));
    const bool credit = m_credit->isChecked();
    m_creditGlyph->setPixmap(appIcon(credit ? u"arrow_drop_down"_s : u"trending_up"_s,
                                     credit ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28))
                                 .pixmap(22, 22));
    renderSources();
    // Disabling the button stops further clicks while a save runs; the text is blanked because the
    // ring is drawn in the same place.
    m_save->setEnabled(!m_submitting);
    m_save->setText(m_submitting ? QString() : isEditing() ? u"עדכן הוצאה"_s : u"שמור הוצאה"_s);
    m_saveRing->setVisible(m_submitting);
}

void AddExpenseScreen::renderSources()
{
    // A checkable chip flips by itself when clicked, so clicking the chosen one unchecks it.
    // Setting all of them from m_source restores it and leaves exactly the matching chip checked.
    for (QPushButton *chip : std::as_const(m_sourceChips))
        chip->setChecked(chip->property("source").toString() == wireName(m_source));
    // The wallet box needs a provider, at least one wallet and a source that uses one. Hiding it
    // does not clear m_walletId, so an edited expense keeps its wallet even when the list is
    // empty.
    const bool shown = m_expenses && !m_expenses->wallets().isEmpty() && expense_form::usesWallet(m_source);
    m_walletLabel->setVisible(shown);
    m_wallet->setVisible(shown);
}

// Replaces all chips, because the chosen one differs in glyph colour and style and not just in its
// checked state. If m_categoryId matches no category in the list, no chip is checked, but the id
// is kept and saved.
void AddExpenseScreen::rebuildCategories()
{
    auto *flow = static_cast<FlowLayout *>(m_categoryChips->layout());
    page_parts::clearLayout(flow);
    const QList<ExpenseCategory> categories = m_expenses ? m_expenses->categories() : DefaultCategories::all();
    for (const ExpenseCategory &category : categories) {
        // An empty m_categoryId equals no id, so with nothing chosen this is false for each chip.
        const bool chosen = m_categoryId == category.id;
        const QColor tone = QColor::fromRgba(category.color);
        auto *chip = new QPushButton(expense_view::glyph(category.icon, chosen ? QColor(Qt::white) : tone),
                                     category.displayName(), m_categoryChips);
        chip->setObjectName(u"AddExpenseCategory"_s);
        chip->setCheckable(true);
        chip->setChecked(chosen);
        chip->setProperty("categoryId", category.id);
        AppTheme::setStyle(chip,
                           kExpenseChipStyle
                               + (chosen ? u"QPushButton:checked { background: %1; color: white;"
                                           u" border-color: %1; }"_s.arg(tone.name())
                                         : QString()));
        // The handler outlives this loop, so it gets a copy of the id and not the category
        // reference.
        const qint64 id = category.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { toggleCategory(id); });
        flow->addWidget(chip);
    }
}

// Lists the wallets that fit the chosen source and selects the current one. Clearing and refilling
// the box does not emit activated, so m_walletId is not changed on the way.
void AddExpenseScreen::rebuildWallets()
{
    m_wallet->clear();
    // Tells whether the chosen wallet needs no extra entry. It starts true when none is chosen, so
    // a false value further down guarantees that m_walletId can be dereferenced.
    bool kept = !m_walletId;
    if (m_expenses) {
        for (const Wallet &wallet : m_expenses->wallets()) {
            // A wallet without an id is left out, since choosing it could not be stored.
            if (!expense_form::walletMatches(wallet, m_source) || !wallet.id)
                continue;
            m_wallet->addItem(wallet.walletName, *wallet.id);
            kept = kept || wallet.id == m_walletId;
        }
    }
    // An edited expense's wallet that the list does not show stays chosen.
    if (!kept && m_editing && m_editing->walletId == m_walletId)
        m_wallet->addItem(m_editing->walletName.value_or(u"ארנק %1"_s.arg(*m_walletId)), *m_walletId);
    // Adding the first item to an empty box selects it, so the index is always set: with no wallet
    // chosen, -1 leaves the box blank. If an edited expense has wallet 7 and the list offers 3 and
    // 5, wallet 7 was appended above and is found at index 2.
    m_wallet->setCurrentIndex(m_walletId ? m_wallet->findData(*m_walletId) : -1);
    renderSources();
}

// A type picked by hand also decides the credit switch. m_type is set first, because changing the
// switch runs render(), which would put the box back to the old type.
void AddExpenseScreen::selectDocumentType(DocumentType type)
{
    m_type = type;
    m_credit->setChecked(expense_form::isCreditDocument(type));
    // Needed as well: toggled is not emitted when the switch already had the right value.
    render();
}

// Changing the source drops the wallet, since the list is filtered by source. Clicking the current
// source keeps the wallet but still redraws, because the click has unchecked the chip.
void AddExpenseScreen::selectPaymentSource(PaymentSource source)
{
    if (source != m_source) {
        m_source = source;
        m_walletId.reset();
    }
    rebuildWallets();
    render();
}

// A second click on the chosen category clears it. From no choice, clicking 3 gives 3, clicking 3
// again gives none, and clicking 5 after that gives 5.
void AddExpenseScreen::toggleCategory(qint64 categoryId)
{
    if (m_categoryId == categoryId)
        m_categoryId.reset();
    else
        m_categoryId = categoryId;
    rebuildCategories();
}

void AddExpenseScreen::selectWallet(std::optional<qint64> walletId)
{
    m_walletId = walletId;
    rebuildWallets();
}

// Forgets the path and the picture. The fields that were filled from the receipt keep their
// values, and the image file is left where it is.
void AddExpenseScreen::removeReceipt()
{
    m_receipt.reset();
    static_cast<AddExpenseReceiptPreview *>(m_previewImage)->setImage(QImage());
    render();
}

// Offers the days from the start of 2020 up to today; cancelling changes nothing.
QCoro::Task<> AddExpenseScreen::selectDate()
{
    const QPointer<AddExpenseScreen> self(this);
    const QDate today = Clock::instance().now().date();
    const QDate first(2020, 1, 1);
    // A date outside the picker's range starts it at the nearer end.
    const QDate initial = std::clamp(m_date.date(), first, today);
    const std::optional<QDate> picked = co_await pickDate(this, initial, first, today);
    if (!self || !picked)
        co_return;
    // Only the day is replaced; the time part of m_date is carried over.
    m_date = QDateTime(*picked, m_date.time());
    m_dateText.reset();
    render();
}

QCoro::Task<> AddExpenseScreen::selectTime()
{
    const QPointer<AddExpenseScreen> self(this);
    // Starts at the current time when none has been parsed, even if m_timeText holds some text.
    const QTime initial = m_time.value_or(Clock::instance().now().time());
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, initial);
    if (!self || !picked)
        co_return;
    m_time = *picked;
    m_timeText.reset();
    render();
}

// Takes a picture on its own page, shows it and then has it read. Leaving the camera without a
// path keeps any receipt chosen before.
QCoro::Task<> AddExpenseScreen::openCamera()
{
    const QPointer<AddExpenseScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new ReceiptCameraScreen, {u"/expenses/receipt-camera"_s});
    if (!self)
        co_return;
    const QString path = result.toString();
    if (path.isEmpty())
        co_return;
    m_receipt = path;
    QImageReader reader(path);
    // Cameras often store a turned picture with an orientation mark; without this the preview
    // would lie on its side.
    reader.setAutoTransform(true);
    static_cast<AddExpenseReceiptPreview *>(m_previewImage)->setImage(reader.read());
    // Set before render() so the preview and the progress banner appear together. processOcr()
    // clears it on each return where the screen still exists.
    m_reading = true;
    render();
    co_await processOcr(path);
}

// Sends the picture to be read and puts the result into the form. When there is no session or no
// result, just the banner goes away: the receipt stays attached and the fields stay as they are.
QCoro::Task<> AddExpenseScreen::processOcr(QString imagePath)
{
    const QPointer<AddExpenseScreen> self(this);
    const QPointer<ExpenseProvider> holder = m_expenses;
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!holder || !token) {
        m_reading = false;
        render();
        co_return;
    }
    const std::optional<QJsonObject> data = co_await holder->uploadReceiptOCR(*token, imagePath, m_categoryId);
    if (!self)
        co_return;
    m_reading = false;
    if (!data) {
        render();
        co_return;
    }
    // The fields are read after the wait, so whatever the user typed meanwhile is the starting
    // point. Values that applyRecognised() leaves alone are written back unchanged.
    expense_form::ReceiptFields fields{m_amount->text(),
                                       m_vendorName->text(),
                                       m_vendorId->text(),
                                       m_documentNumber->text(),
                                       m_date,
                                       m_vat->isChecked(),
                                       m_type};
    expense_form::applyRecognised(fields, *data, Clock::instance().now());
    m_amount->setText(fields.amount);
    m_vendorName->setText(fields.vendorName);
    m_vendorId->setText(fields.vendorId);
    m_documentNumber->setText(fields.documentNumber);
    // The comparison has to come before m_date is overwritten. If the date is the same, the
    // expense's original text may stay.
    if (fields.date != m_date)
        m_dateText.reset();
    m_date = fields.date;
    m_vat->setChecked(fields.hasVat);
    // A recognised type leaves the credit switch as it is.
    m_type = fields.documentType;
    render();
    UiBridge::snack(u"הקבלה נקראה בהצלחה"_s, SnackKind::success);
}

// Collects members and widget contents into one expense. The receipt is not part of it;
// submitForm() passes that separately. The amount must have passed amountError() first.
Expense AddExpenseScreen::builtExpense() const
{
    Expense expense;
    // A new expense has no id; an edited one keeps its own.
    if (m_editing)
        expense.id = m_editing->id;
    expense.daycareId = m_auth ? m_auth->daycareId().value_or(0) : 0;
    // The signed-in user: the session keeps the id only after a switch of
    // role, the user record always.
    std::optional<qint64> userId = m_auth ? m_auth->userId() : std::nullopt;
    if (!userId && m_auth && m_auth->user())
        userId = safeInt(m_auth->user()->value(u"id"_s));
    expense.employeeId = userId.value_or(0);
    expense.expenseDate = m_date;
    expense.expenseDateText = m_dateText;
    if (m_time)
        expense.expenseTime = expense_form::timeText(*m_time);
    else
        expense.expenseTime = m_timeText;
    const double amount = m_amount->text().toDouble();
    expense.amount = amount;
    // The amount is entered as a total, and both parts are worked out again from it and the switch
    // on each save, so they cannot drift from what the form shows.
    const expense_form::VatSplit split = expense_form::vatSplit(amount, m_vat->isChecked());
    expense.vatAmount = split.vatAmount;
    expense.amountBeforeVat = split.amountBeforeVat;
    expense.hasVat = m_vat->isChecked();
    expense.categoryId = m_categoryId;
    // An empty field is stored as no value instead of an empty string; text made of spaces is
    // kept.
    const auto setText = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    expense.description = setText(m_description->toPlainText());
    expense.vendorName = setText(m_vendorName->text());
    expense.vendorId = setText(m_vendorId->text());
    expense.paymentSource = m_source;
    expense.walletId = m_walletId;
    expense.documentType = m_type;
    expense.documentNumber = setText(m_documentNumber->text());
    // Each save sends the expense as pending, also when the edited one had another status.
    expense.status = ExpenseStatus::pending;
    expense.isCredit = m_credit->isChecked();
    expense.notes = setText(m_notes->toPlainText());
    return expense;
}

// Validates, saves and closes the page. On failure the page stays open with everything the user
// typed, so the save can be tried again.
QCoro::Task<> AddExpenseScreen::submitForm()
{
    const QPointer<AddExpenseScreen> self(this);
    const std::optional<QString> problem = expense_form::amountError(m_amount->text());
    // Runs on each attempt, so a message from an earlier one disappears once the amount is
    // accepted.
    m_amountError->setText(problem.value_or(QString()));
    m_amountError->setVisible(problem.has_value());
    if (problem || m_submitting)
        co_return;
    // Set before the first wait, so a second call while the request runs ends at the check above
    // and the expense is not sent twice.
    m_submitting = true;
    render();
    const QPointer<ExpenseProvider> holder = m_expenses;
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!holder || !token) {
        m_submitting = false;
        render();
        co_return;
    }
    // Built before the wait, so edits made while the request runs do not alter what is sent.
    const Expense expense = builtExpense();
    bool saved = false;
    // Updating needs an id; an expense opened for editing without one is added as new.
    if (m_editing && m_editing->id)
        saved = co_await holder->updateExpense(*token, *m_editing->id, expense.toJson());
    else
        saved = co_await holder->addExpense(*token, expense, m_receipt);
    if (!self)
        co_return;
    m_submitting = false;
    render();
    if (saved) {
        UiBridge::snack(isEditing() ? u"ההוצאה עודכנה בהצלחה"_s : u"ההוצאה נשמרה בהצלחה"_s, SnackKind::success);
        // Nothing may use the screen after this call, as popping takes the page away; the success
        // notice is therefore sent first.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
        co_return;
    }
    // The provider may have been destroyed during the wait, so it is tested again; without it or
    // its message, a general text is shown.
    const std::optional<QString> message = holder ? holder->message() : std::nullopt;
    UiBridge::snack(message.value_or(u"שגיאה בשמירת ההוצאה"_s), SnackKind::failure);
}

} // namespace nuvela

#include "moc_add_expense_screen.cpp"

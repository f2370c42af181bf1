/*
 * Supplies the shared building blocks of the payment sheets: a title, input fields, a drop-down, a
 * date tile and a button with a progress ring. The functions create a widget under the given
 * parent, which owns it, and give it an object name. The tile and the button only display state:
 * the sheet that uses them keeps the date and decides when work is running, then passes it in
 * through setDay() and setBusy().
 */
#include "screens/owner/payments/payment_sheet_parts.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::payment_sheets {

QLabel *sheetTitle(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(objectName);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: 700;"_s);
    return title;
}

// The hint affects on-screen keyboards and there is no validator, so the field takes any text up
// to 20 characters. The sheets parse it when they submit.
QLineEdit *amountField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMaxLength(20);
    return field;
}

// Returns a new row that takes over the field as its child. The caller must add the row to its
// layout, not the field. The field stretches and the suffix keeps its own width. The suffix label
// is named after the field, as in "ManualPaymentAmountSuffix", so the field needs its name
// beforehand.
QWidget *withSuffix(QLineEdit *field, const QString &suffix, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    field->setParent(row);
    h->addWidget(field, 1);
    auto *mark = new QLabel(suffix, row);
    mark->setObjectName(field->objectName() + u"Suffix"_s);
    AppTheme::setStyle(mark, u"color: @secondaryText; font-size: @fs(16);"_s);
    h->addWidget(mark);
    return row;
}

QPlainTextEdit *descriptionField(const QString &objectName, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    // Tab would otherwise be typed into the text and keyboard users could not move on to the next
    // field.
    field->setTabChangesFocus(true);
    // Room for two lines plus 20 pixels for the surroundings: a line spacing of 17 gives 54. It is
    // measured once, so a later font change doesn't resize the field.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 2 + 20);
    return field;
}

QComboBox *choiceBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    page_parts::styleDropDown(box);
    return box;
}

// A button whose content is a layout of labels: title above, chosen day below, calendar glyph
// beside them. The button has no text of its own, so the title is also set as its accessible name.
DateTile::DateTile(const QString &title, const QString &objectName, QWidget *parent) : QPushButton(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(AppTheme::scaledPx(56));
    setAccessibleName(title);
    AppTheme::setStyle(this,
                       u"QPushButton { background: @surface; border: 1px solid @border; border-radius: 10px;"
                       u" text-align: @leading; } QPushButton:hover { background: @page; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, this);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(15); background: transparent;"_s);
    // The labels cover much of the button, so they let mouse events through; otherwise a press on
    // the text would not count as a click on the tile.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(heading);
    m_subtitle = new QLabel(u"לא נבחר"_s, this);
    m_subtitle->setObjectName(objectName + u"Day"_s);
    AppTheme::setStyle(m_subtitle, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(22, 22));
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
}

// Changes the shown text and nothing else, day and month padded to two digits: 5 March begins
// "05/03/". An empty value restores the same text the constructor sets, so the two must stay
// equal.
void DateTile::setDay(const std::optional<QDate> &day)
{
    m_subtitle->setText(day ? day->toString(u"dd/MM/yyyy"_s) : u"לא נבחר"_s);
}

QString DateTile::subtitle() const
{
    return m_subtitle->text();
}

// The label is kept in m_text because setBusy() clears the visible text. The accessible name stays
// set, so the button can still be identified while busy.
BusyButton::BusyButton(const QString &text, const QString &objectName, QWidget *parent)
    : QPushButton(text, parent),
      m_text(text)
{
    setObjectName(objectName);
    setAccessibleName(text);
    setMinimumHeight(AppTheme::scaledPx(48));
    AppTheme::setStyle(this,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" font-weight: 600; } QPushButton:disabled { background: @border;"
                       u" color: @secondaryText; }"_s);
    // The ring is a plain child outside any layout; resizeEvent() places it.
    m_ring = new ProgressRing(20, 2, this);
    m_ring->setColor(Qt::white);
    m_ring->hide();
}

// Swaps the label for the ring and back. It doesn't disable the button; the sheets do that
// separately with setEnabled(). A text set from outside is lost here, as m_text is what comes
// back.
void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setText(busy ? QString() : m_text);
    m_ring->setVisible(busy);
}

// Keeps the ring centred at any size: in a button of 300 by 48, a ring of 20 by 20 goes to 140,
// 14.
void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

} // namespace nuvela::payment_sheets

#include "moc_payment_sheet_parts.cpp"

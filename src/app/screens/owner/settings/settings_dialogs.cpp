/*
 * Assembles a modal card from texts, an optional input field and buttons, and hands back the value
 * it was closed with. A caller creates the dialog, adds the parts in the order they should appear,
 * and then awaits ask(). Buttons close it through finish() with a value, while dismissing it calls
 * finish() without one, so callers can tell a dismissal from an answer by testing whether the
 * QVariant is valid.
 */
#include "screens/owner/settings/settings_dialogs.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

SettingsDialog::SettingsDialog(const QString &objectName, const QString &title, bool dismissible, QWidget *parent)
    : FittedModalCard(objectName, title, {}, parent),
      m_dismissible(dismissible)
{
    setDirection(this, Direction::rightToLeft);
}

void SettingsDialog::addScrollingLines(const QStringList &lines, const QStringList &boldLines)
{
    auto *scroll = new QScrollArea(box());
    scroll->setObjectName(u"SettingsDialogScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Long lines wrap instead, so only vertical scrolling is needed.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(u"SettingsDialogLines"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(4);
    for (const QString &line : lines) {
        auto *label = new QLabel(line, content);
        label->setObjectName(u"SettingsDialogLine"_s);
        label->setWordWrap(true);
        // Lines can contain text typed by the owner, such as a changed address; plain text shows
        // any markup in it literally.
        label->setTextFormat(Qt::PlainText);
        // Bold is chosen by equal text, not by position, so each line that equals an entry becomes
        // bold.
        if (boldLines.contains(line))
            AppTheme::setStyle(label, u"font-weight: bold; color: @text;"_s);
        else
            AppTheme::setStyle(label, u"color: @text;"_s);
        column->addWidget(label);
    }
    column->addStretch();
    scroll->setWidget(content);
    scroll->setMaximumHeight(380);
    // Measured after the labels are in place. A content height of 100 gives a minimum of 108, so
    // short texts show without scrolling; a height of 600 gives 380, equal to the maximum, and the
    // rest scrolls.
    scroll->setMinimumHeight(std::min(380, content->sizeHint().height() + 8));
    body()->addWidget(scroll);
}

QLineEdit *SettingsDialog::addField(const QString &label, const QString &text, bool leftToRight)
{
    // The dialog keeps track of one field; a second call would make addFieldAction read the newer
    // one.
    m_field = new QLineEdit(text, box());
    m_field->setObjectName(u"SettingsDialogField"_s);
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    if (leftToRight)
        setDirection(m_field, Direction::digits);
    AppTheme::setStyle(m_field,
                       u"QLineEdit { border: 1px solid @border; border-radius: 12px; padding: 12px;"
                       u" font-size: @fs(15); }"_s);
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, box());
        caption->setWordWrap(true);
        AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13);"_s);
        body()->addWidget(caption);
    }
    body()->addWidget(m_field);
    return m_field;
}

QPushButton *SettingsDialog::addFieldAction(const QString &objectName, const QString &text, const QString &buttonStyle)
{
    auto *button = new QPushButton(text, box());
    button->setObjectName(objectName);
    button->setProperty("buttonStyle", buttonStyle);
    actions()->addWidget(button);
    // The text is read at the click, so it is what the owner last typed. An emptied field gives a
    // valid, empty string, which differs from the invalid value of a dismissal.
    connect(button, &QPushButton::clicked, this,
            [this] { finish(m_field ? QVariant(m_field->text().trimmed()) : QVariant(QString())); });
    // Enter in the field acts as this button, but only if addField was called before this method.
    if (m_field)
        connect(m_field, &QLineEdit::returnPressed, button, &QPushButton::click);
    return button;
}

QCoro::Task<QVariant> SettingsDialog::ask(QWidget *context, SettingsDialog *dialog)
{
    // The object name completes the route, for example "/owner/settings/RealPhoneInputDialog".
    return openPopup(context, dialog, u"/owner/settings/"_s + dialog->objectName());
}

void SettingsDialog::mousePressEvent(QMouseEvent *event)
{
    // A press inside the box, or any press on a dialog that is not dismissible, goes on to the
    // base class.
    if (m_dismissible && !box()->geometry().contains(event->position().toPoint())) {
        finish();
        return;
    }
    FittedModalCard::mousePressEvent(event);
}

void SettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (m_dismissible && event->key() == Qt::Key_Escape) {
        finish();
        return;
    }
    FittedModalCard::keyPressEvent(event);
}

} // namespace nuvela

#include "moc_settings_dialogs.cpp"

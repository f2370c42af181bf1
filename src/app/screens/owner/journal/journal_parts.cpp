/*
 * Builds the pills, chips and headings of the journal and sets what its drop-downs and chips show.
 * Each builder returns a new widget owned by the parent it is given, with its colour or value
 * stored as a property that can be read back later. Filling a drop-down or checking chips is done
 * with signals blocked, so only the caller knows that the state changed.
 */
#include "screens/owner/journal/journal_parts.h"

#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::journal_ui {

QColor toneColor(journal::Tone tone)
{
    switch (tone) {
    case journal::Tone::grey:
        return QColor::fromRgba(0xFF9E9E9E);
    case journal::Tone::blue:
        return QColor::fromRgba(0xFF2196F3);
    case journal::Tone::orange:
        return QColor::fromRgba(0xFFFF9800);
    case journal::Tone::red:
        return QColor::fromRgba(0xFFF44336);
    case journal::Tone::green:
        return QColor::fromRgba(0xFF4CAF50);
    }
    // Reached only by a value outside the listed tones. The switch has no default, so a compiler
    // can warn when a new tone lacks a case.
    return QColor::fromRgba(0xFF9E9E9E);
}

QLabel *tintedPill(const QString &text, const QColor &color, const QString &objectName, QWidget *parent)
{
    auto *pill = new QLabel(text, parent);
    pill->setObjectName(objectName);
    pill->setProperty("pillColor", color);
    QColor tint = color;
    tint.setAlpha(30);
    // The first arg fills both %1 marks, text and border. Orange #FF9800 gives a background of
    // rgba(255, 152, 0, 30).
    pill->setStyleSheet(
        u"QLabel { color: %1; background: rgba(%2, %3, %4, 30); border: 0.5px solid %1;"
        u" border-radius: 8px; padding: 2px 8px; font-size: 10pt; font-weight: bold; }"_s.arg(color.name())
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue()));
    return pill;
}

QLabel *solidPill(const QString &text, const QColor &color, const QString &objectName, QWidget *parent)
{
    auto *pill = new QLabel(text, parent);
    pill->setObjectName(objectName);
    pill->setProperty("pillColor", color);
    pill->setStyleSheet(u"QLabel { color: white; background: %1; border-radius: 8px; padding: 2px 8px;"
                        u" font-size: 10pt; }"_s.arg(color.name()));
    return pill;
}

JournalDropDown::JournalDropDown(const QString &objectName, QWidget *parent) : QComboBox(parent)
{
    setObjectName(objectName);
    // Takes focus by Tab or click but not by the wheel. With wheel focus the first turn would give
    // the box focus and then pass the check in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
}

void JournalDropDown::wheelEvent(QWheelEvent *event)
{
    // An ignored event goes on to the parent, so a scroll area around the box keeps scrolling.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void fillDropDown(QComboBox *box, const QList<journal::Choice> &rows, const QVariant &current)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const journal::Choice &row : rows)
        box->addItem(row.label, row.value);
    // findData gives -1 for a value that is not in the rows, and the first row is shown then.
    box->setCurrentIndex(std::max(0, box->findData(current)));
}

QPushButton *choiceChip(const QString &label, const QString &value, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(label, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("chipValue", value);
    AppTheme::setStyle(chip,
                       u"QPushButton { padding: 6px 12px; border: 1px solid @border; border-radius: 16px;"
                       u" background: @surface; color: @text; font-size: @fs(13); }"
                       u" QPushButton:checked { background: #D7E3EA; border-color: #7C9EB2; color: #37474F;"
                       u" font-weight: bold; }"_s);
    return chip;
}

void checkChips(const QList<QPushButton *> &chips, const QString &value)
{
    for (QPushButton *chip : chips) {
        const QSignalBlocker quiet(chip);
        // Compares with the property set by choiceChip; a value that no chip carries leaves them
        // all unchecked.
        chip->setChecked(chip->property("chipValue").toString() == value);
    }
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @heading; font-weight: bold; font-size: @fs(14);"_s);
    return label;
}

} // namespace nuvela::journal_ui

#pragma once

// Input into a form's fields as a person gives it: a choice picked from a
// drop-down, text typed into a line, a tap on a row.

#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>

namespace nuvela::test {

// Picks the entry of `box` whose data is `value`, as a click on it does.
inline void chooseData(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(value.toString()));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Makes the entry of `box` whose data is `value` the current one, without
// the signal a click sends.
inline void selectData(QComboBox *box, const QVariant &value)
{
    box->setCurrentIndex(box->findData(value));
}

// Puts `text` into `line` as typing does (the test keyboard has no Hebrew
// letters).
inline void typeText(QLineEdit *line, const QString &text)
{
    line->setText(text);
    Q_EMIT line->textEdited(text);
}

// A click near the start of a row, away from the buttons at its end.
inline void tapNearStart(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, widget->height() / 2));
}

} // namespace nuvela::test

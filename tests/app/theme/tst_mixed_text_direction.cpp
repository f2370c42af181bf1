// Hebrew mixed with Latin letters and numbers in right-to-left widgets. Times,
// ranges and date-times read from their first value to their last (the bare
// texts come out reversed); and a label or a button draws a Hebrew text that
// begins in Latin or digits right to left, exactly as the same text opened
// by a right-to-left mark.

#include "theme/theme.h"
#include "utils/bidi_text.h"
#include "widgets/base/labels/elided_label.h"

#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

Q_DECLARE_METATYPE(std::function<QWidget *(const QString &)>)

namespace {

// Where the first character of `part` is drawn on a right-to-left line of `text`.
qreal xOf(const QString &text, const QString &part)
{
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    return line.cursorToX(int(text.indexOf(part)));
}

// `text` in a right-to-left widget made by `make`, as drawn.
QImage drawn(const std::function<QWidget *(const QString &)> &make, const QString &text)
{
    std::unique_ptr<QWidget> widget(make(text));
    widget->setLayoutDirection(Qt::RightToLeft);
    widget->setStyleSheet(u"background: white; color: black;"_s);
    widget->resize(360, 40);
    return widget->grab().toImage();
}

} // namespace

class TestMixedTextDirection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void runsOfNumbersReadAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("hours in a sentence") << u"הוחל 07:00–16:30 על שני׳–חמישי"_s << u"07:00"_s << u"16:30"_s;
        QTest::newRow("arrow range") << u"07:30 → 16:00"_s << u"07:30"_s << u"16:00"_s;
        QTest::newRow("spaced dash") << u"משמרת: 08:00 - 14:00"_s << u"08:00"_s << u"14:00"_s;
        QTest::newRow("date-time") << u"נשלחה 2026-12-17 19:35:20"_s << u"2026"_s << u"19:35"_s;
        QTest::newRow("date range") << u"חופשה 24/12/2026 → 02/01/2027 אושרה"_s << u"24/12"_s << u"02/01"_s;
        QTest::newRow("two digits, one apiece") << u"הפסקה 1–2 שעות"_s << u"1"_s << u"2"_s;
    }
    void runsOfNumbersReadAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Bare, the line comes out the other way round.
        QVERIFY(xOf(text, first) > xOf(text, second));
        const QString shown = bidi::withRunsAsWritten(text);
        QVERIFY2(xOf(shown, first) < xOf(shown, second), qPrintable(shown));
        QCOMPARE(bidi::withoutMarks(shown), text);
    }

    void textsWithoutRunsStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone number") << u"3 ילדים נוכחים"_s;
        QTest::newRow("numbers joined by words") << u"בין 07:00 ל 16:30"_s;
        QTest::newRow("no numbers") << u"מאושר → נדחה"_s;
    }
    void textsWithoutRunsStayAsTheyAre()
    {
        QFETCH(QString, text);
        QCOMPARE(bidi::withRunsAsWritten(text), text);
    }

    void widgetsDrawHebrewRightToLeft_data()
    {
        using Make = std::function<QWidget *(const QString &)>;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("text");
        const Make label = [](const QString &text) {
            auto *shown = new QLabel(text);
            shown->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            return shown;
        };
        const Make button = [](const QString &text) { return new QPushButton(text); };
        const Make elided = [](const QString &text) { return new ElidedLabel(text); };
        QTest::newRow("label beginning in Latin") << label << u"PIN שגוי"_s;
        QTest::newRow("title beginning in Latin") << label << u"Firebase — התראות"_s;
        QTest::newRow("label of hours") << label << u"הוחל 07:00–16:30 על שני׳–חמישי"_s;
        QTest::newRow("label beginning in a date-time") << label << u"2026-12-17 19:35:20 · ממתינה"_s;
        QTest::newRow("button of hours") << button << u"משמרת 08:00 → 14:00"_s;
        QTest::newRow("elided line of hours") << elided << u"שעות 07:00–16:30 בימי שני"_s;
    }
    void widgetsDrawHebrewRightToLeft()
    {
        QFETCH(std::function<QWidget *(const QString &)>, make);
        QFETCH(QString, text);
        // The reference: the text opened as right to left, its runs of
        // numbers marked by hand.
        const QString reference = bidi::kRightToLeftMark + bidi::withRunsAsWritten(text);
        QCOMPARE(drawn(make, text), drawn(make, reference));
    }
};

NUVELA_TEST_MAIN(TestMixedTextDirection)
#include "tst_mixed_text_direction.moc"

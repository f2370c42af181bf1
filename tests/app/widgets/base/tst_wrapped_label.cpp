// A wrapped label measures as a plain word-wrapped QLabel does, at every
// width and for each of its hints, and measures again after whatever it
// measured with changes (text, font, style sheet, margins, bounds).

#include "app/widgets/base/label_changes.h"
#include "support/test_main.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QLabel>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// More widths than the label keeps, some asked again.
constexpr int kWidths[] = {0, 40, 90, 160, 90, 300, 40, 600, 160, 1400, 90};

// A failed QCOMPARE_EQ returns from this function only, so the calling test is marked failed but
// goes on to its next step.
void sameAsPlain(const WrappedLabel &label, const QLabel &plain)
{
    QCOMPARE_EQ(label.sizeHint(), plain.sizeHint());
    QCOMPARE_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
    // The order matters: 90 comes back once right after 160, and again at the end after 300, 40,
    // 600, 160 and 1400, so a height is asked for both soon after it was measured and long after.
    for (int width : kWidths)
        QCOMPARE_EQ(label.heightForWidth(width), plain.heightForWidth(width));
}

} // namespace

// Qt Test pairs the slots by name: each one ending in _data fills a table, and its partner runs
// once per row with QFETCH reading the columns.
class TstWrappedLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measuresAsAPlainLabel_data()
    {
        QTest::addColumn<QString>("text");
        // The format travels as an int and is cast back to Qt::TextFormat in the test.
        QTest::addColumn<int>("format");
        QTest::newRow("empty") << QString() << int(Qt::AutoText);
        QTest::newRow("one word") << u"יומן"_s << int(Qt::AutoText);
        QTest::newRow("hebrew sentence")
            << u"אישורים רפואיים וטפסים שצריך למלא לפני תחילת השנה, ועוד כמה מילים כדי שהשורה תישבר"_s
            << int(Qt::AutoText);
        QTest::newRow("mixed") << u"התור של Noa Levi ב-08:30, חדר 2 (Room 2)"_s << int(Qt::AutoText);
        // The double newline leaves an empty line, which must count in the height as well.
        QTest::newRow("line breaks") << u"שורה ראשונה\nשורה שנייה ארוכה יותר מהראשונה\n\nאחרי שורה ריקה"_s
                                     << int(Qt::PlainText);
        QTest::newRow("one long word") << u"Supercalifragilisticexpialidocious-and-then-some"_s << int(Qt::AutoText);
        QTest::newRow("rich text") << u"<b>שימו לב:</b> ההסעה יוצאת <i>מוקדם</i> מחר, בשבע ורבע"_s << int(Qt::RichText);
        // Same markup as the row above, but AutoText leaves Qt to detect the tags.
        QTest::newRow("rich text, taken as such")
            << u"<b>שימו לב:</b> ההסעה יוצאת <i>מוקדם</i> מחר, בשבע ורבע"_s << int(Qt::AutoText);
        // Lines of their own in a block that sets its line height and size.
        QTest::newRow("rich lines")
            << u"<div style=\"line-height:160%; font-size:14px\">נשלח לך התראות חשובות בלבד:<br><br>"
               "• הורים: סימון נוכחות יומי, הודעות מהגננות, תזכורות אירועים.<br>"
               "• בעלים: דוחות יומיים, התראות נוכחות, אירועים חשובים.</div>"_s
            << int(Qt::RichText);
        QTest::newRow("rich, one long word")
            << u"<p>Supercalifragilisticexpialidocious-and-then-some</p>"_s << int(Qt::RichText);
        QTest::newRow("rich, empty") << QString() << int(Qt::RichText);
    }

    // Both labels share one parent, so they inherit the same font and style and can differ only in
    // how they measure.
    void measuresAsAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QWidget holder;
        WrappedLabel label(text, &holder);
        QLabel plain(text, &holder);
        // Only the plain label is told to wrap; the other must do so by itself, as checked below.
        plain.setWordWrap(true);
        for (QLabel *each : {static_cast<QLabel *>(&label), &plain})
            each->setTextFormat(Qt::TextFormat(format));
        QVERIFY(label.wordWrap());
        QCOMPARE_EQ(label.hasHeightForWidth(), plain.hasHeightForWidth());
        sameAsPlain(label, plain);
        // Nothing changed since the first pass, so this one compares repeated answers.
        sameAsPlain(label, plain);

        for (Qt::Alignment alignment : {Qt::Alignment(Qt::AlignCenter), Qt::AlignRight | Qt::AlignTop}) {
            label.setAlignment(alignment);
            plain.setAlignment(alignment);
            sameAsPlain(label, plain);
        }
    }

    void measuresAgainAfterAChange_data()
    {
        QTest::addColumn<QString>("longText");
        QTest::addColumn<int>("format");
        QTest::newRow("plain") << u"דוח שעות לאישור של החודש הקודם, עם הערות של הצוות ושל ההנהלה"_s
                               << int(Qt::AutoText);
        QTest::newRow("rich") << u"דוח שעות <b>לאישור</b> של החודש הקודם, עם הערות של הצוות ושל ההנהלה"_s
                              << int(Qt::RichText);
    }

    void measuresAgainAfterAChange()
    {
        QFETCH(QString, longText);
        QFETCH(int, format);
        QWidget holder;
        WrappedLabel label(longText, &holder);
        QLabel plain(longText, &holder);
        plain.setWordWrap(true);
        for (QLabel *each : {static_cast<QLabel *>(&label), &plain})
            each->setTextFormat(Qt::TextFormat(format));
        sameAsPlain(label, plain);
        // Taken before any change, as the height the last check must differ from.
        const int before = label.heightForWidth(90);

        // Each change is made to both labels; the kept answers must not
        // outlive it.
        std::vector<test::LabelChange> changes = test::labelChanges(longText);
        // The position needs at least nine changes in the list; the width bound then runs as the
        // tenth.
        changes.insert(changes.begin() + 9, [](QLabel &l) { l.setMaximumWidth(200); });
        changes.push_back([](QLabel &l) { l.setWordWrap(false); });
        // Wrapping ends turned on, so the final height at 90 is again that of a wrapped label,
        // like the one it is compared with.
        changes.push_back([](QLabel &l) { l.setWordWrap(true); });
        // The changes add up, each made on top of those before it. The comparison after one also
        // measures every width just before the next.
        for (const auto &change : changes) {
            change(label);
            change(plain);
            sameAsPlain(label, plain);
        }
        // The changes did change the measure, so the test above can fail.
        QVERIFY(label.heightForWidth(90) != before);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here by hand.
NUVELA_TEST_MAIN(TstWrappedLabel)
#include "tst_wrapped_label.moc"

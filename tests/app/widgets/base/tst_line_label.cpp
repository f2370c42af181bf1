// A label that never wraps measures as a plain QLabel does, for each of its
// hints, in every box, alignment and style, and measures again after
// whatever it measured with changes.

#include "app/widgets/base/label_changes.h"
#include "support/test_main.h"
#include "widgets/base/labels/line_label.h"

#include <QLabel>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// A failing QCOMPARE_EQ returns from this helper only: the failure is recorded, but the calling
// test goes on with its next step.
void sameAsPlain(const LineLabel &label, const QLabel &plain)
{
    QCOMPARE_EQ(label.sizeHint(), plain.sizeHint());
    QCOMPARE_EQ(label.minimumSizeHint(), plain.minimumSizeHint());
    QCOMPARE_EQ(label.hasHeightForWidth(), plain.hasHeightForWidth());
}

// Both labels, set up alike.
void forBoth(LineLabel &label, QLabel &plain, const std::function<void(QLabel &)> &change)
{
    // The change reaches the LineLabel through a QLabel reference, and the QLabel and QWidget
    // setters used here are not virtual. The label therefore has to notice the change by itself; a
    // setter redeclared in LineLabel would not be called.
    change(label);
    change(plain);
}

// A label given `text` (none when null) in `format`.
void showText(QLabel &label, const QString &text, int format)
{
    // The format comes before the text, so the text is read in its final format from the start.
    label.setTextFormat(Qt::TextFormat(format));
    // A null text skips setText altogether, which keeps a label that was never given a text apart
    // from one given an empty text.
    if (!text.isNull())
        label.setText(text);
}

} // namespace

class TstLineLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void measuresAsAPlainLabel_data()
    {
        // QFETCH looks the columns up by these names and needs the same types. The format travels
        // as an int and is cast back to Qt::TextFormat in showText.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::newRow("never given a text") << QString() << int(Qt::AutoText);
        QTest::newRow("one word") << u"יומן"_s << int(Qt::AutoText);
        QTest::newRow("hebrew sentence") << u"סידור מגירה (גרירה) ועוד כמה מילים בשורה אחת ארוכה"_s
                                         << int(Qt::AutoText);
        QTest::newRow("latin") << u"Noa Levi, Room 2"_s << int(Qt::AutoText);
        QTest::newRow("mixed with digits") << u"\u200F08:30 התור של Noa ב-3 (Room 2)"_s << int(Qt::AutoText);
        QTest::newRow("emoji") << u"🪪 שעון נוכחות"_s << int(Qt::AutoText);
        QTest::newRow("emoji alone") << u"📋"_s << int(Qt::PlainText);
        QTest::newRow("line breaks") << u"שורה ראשונה\nשורה שנייה ארוכה יותר\n\nאחרי שורה ריקה"_s << int(Qt::PlainText);
        QTest::newRow("tabs") << u"שם\tכיתה\tשעה"_s << int(Qt::PlainText);
        QTest::newRow("trailing blanks") << u"נוכחים עכשיו:   "_s << int(Qt::AutoText);
        // As plain text the tags are characters to be measured. In the next row AutoText
        // recognises the markup, so only the formatted words count.
        QTest::newRow("looks like markup, plain") << u"<b>שימו לב</b>"_s << int(Qt::PlainText);
        QTest::newRow("rich text") << u"<b>שימו לב:</b> ההסעה יוצאת <i>מוקדם</i>"_s << int(Qt::AutoText);
    }

    void measuresAsAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        // One parent for both labels, so that they inherit the same font, style and direction and
        // can differ only in how they measure.
        QWidget holder;
        LineLabel label(&holder);
        QLabel plain(&holder);
        forBoth(label, plain, [&](QLabel &l) { showText(l, text, format); });
        sameAsPlain(label, plain);
        // Asked a second time with nothing changed: a size kept from the first call must equal the
        // one measured then.
        sameAsPlain(label, plain);

        // Each box and alignment on its own, and then all of them together.
        const std::function<void(QLabel &)> boxes[] = {
            [](QLabel &l) { l.setAlignment(Qt::AlignCenter); },
            [](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignTop); },
            [](QLabel &l) { l.setAlignment(Qt::AlignLeading | Qt::AlignBottom); },
            [](QLabel &l) { l.setAlignment(Qt::AlignAbsolute | Qt::AlignLeft); },
            [](QLabel &l) { l.setIndent(9); },
            [](QLabel &l) { l.setMargin(5); },
            [](QLabel &l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); },
            [](QLabel &l) { l.setLineWidth(3); },
            [](QLabel &l) { l.setContentsMargins(10, 6, 30, 2); },
            [](QLabel &l) { l.setMinimumWidth(300); },
            [](QLabel &l) { l.setMinimumSize(40, 60); },
            [](QLabel &l) { l.setLayoutDirection(Qt::RightToLeft); },
            [](QLabel &l) { l.setStyleSheet(u"font-size: 22px; font-weight: 600; padding: 4px 12px;"_s); },
            [](QLabel &l) { l.setStyleSheet(u"border: 2px solid red; margin: 3px; font-size: 9px;"_s); },
            [](QLabel &l) { l.setIndent(-1); },
        };
        // Each pass checks two pairs. The new pair gets the text and this one change; the outer
        // pair gathers the changes of all passes so far. In the fifth pass the new pair has only
        // the indent of 9, while the outer one also has the alignment set before it. A later
        // change to the same property replaces the earlier one: the minimum width of 300 becomes
        // 40, and the last entry takes the indent back to -1.
        for (const auto &box : boxes) {
            QWidget alone;
            LineLabel a(&alone);
            QLabel b(&alone);
            forBoth(a, b, [&](QLabel &l) {
                showText(l, text, format);
                box(l);
            });
            sameAsPlain(a, b);
            forBoth(label, plain, box);
            sameAsPlain(label, plain);
        }
    }

    void measuresAgainAfterAChange()
    {
        QWidget holder;
        const QString text = u"דוח שעות לאישור 📋"_s;
        LineLabel label(text, &holder);
        QLabel plain(text, &holder);
        // Needed before the first change: it has the label measure once, so that there are sizes
        // that could wrongly outlive the change.
        sameAsPlain(label, plain);
        const QSize before = label.sizeHint();

        // Each change is made to both labels; the kept size must not
        // outlive it.
        std::vector<test::LabelChange> changes = test::labelChanges(text);
        // These run after the shared changes and partly undo them: the minimum width of 120 goes
        // back to 0, and rich text becomes plain. Word wrap is turned on and off again, because it
        // also switches hasHeightForWidth.
        changes.insert(changes.end(),
                       {
                           [](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); },
                           [](QLabel &l) { l.setMinimumWidth(0); },
                           [](QLabel &l) { l.setTextInteractionFlags(Qt::NoTextInteraction); },
                           [](QLabel &l) { l.setTextFormat(Qt::PlainText); },
                           [](QLabel &l) { l.setWordWrap(true); },
                           [](QLabel &l) { l.setWordWrap(false); },
                           [](QLabel &l) { l.setText(u"שורה\nועוד שורה"_s); },
                       });
        // Nothing is reset between passes, so each change meets the sizes measured after the one
        // before it. The order of the list matters for that reason.
        for (const auto &change : changes) {
            forBoth(label, plain, change);
            sameAsPlain(label, plain);
        }
        // The changes did change the size, so the test above can fail.
        QVERIFY(label.sizeHint() != before);
    }
};

NUVELA_TEST_MAIN(TstLineLabel)
#include "tst_line_label.moc"

// A button with an icon and a text, under the theme's application sheet and a
// sheet of its own, draws the two side by side in its middle in either
// direction; a button that sets its own text-align keeps it.

#include "support/test_main.h"
#include "theme/theme.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Span {
    int from = -1;
    int to = -1;
};

// The columns where the red icon and the black text fall on a white button.
void measure(const QImage &image, Span &icon, Span &text)
{
    const auto widen = [](Span &span, int x) {
        span.from = span.from < 0 ? x : std::min(span.from, x);
        span.to = std::max(span.to, x);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                widen(icon, x);
            else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                widen(text, x);
        }
    }
}

} // namespace

class TstButtonIconAlignment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void iconAndTextStayTogether_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("centred");
        const QString own = u"QPushButton { background: white; color: black; border: none; border-radius: 12px;"
                            u" padding: 12px; font-size: @fs(16); font-weight: bold; }"_s;
        QTest::newRow("right to left, own sheet") << int(Qt::RightToLeft) << own << true;
        QTest::newRow("right to left, colours only")
            << int(Qt::RightToLeft) << u"background: white; color: black;"_s << true;
        QTest::newRow("left to right, own sheet") << int(Qt::LeftToRight) << own << true;
        // A row that starts its text at its leading edge keeps doing so: the
        // right edge right to left, the left edge left to right.
        const QString leading =
            u"QPushButton { background: white; color: black; text-align: @leading; padding: 10px; }"_s;
        QTest::newRow("own text-align wins, right to left") << int(Qt::RightToLeft) << leading << false;
        QTest::newRow("own text-align wins, left to right") << int(Qt::LeftToRight) << leading << false;
    }
    void iconAndTextStayTogether()
    {
        QFETCH(int, direction);
        QFETCH(QString, sheet);
        QFETCH(bool, centred);
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::LayoutDirection(direction));

        QPixmap square(20, 20);
        square.fill(Qt::red);
        QPushButton button(QIcon(square), u"שלח דיווח"_s);
        button.setIconSize(QSize(20, 20));
        AppTheme::setStyle(&button, sheet);
        button.resize(400, 48);
        Span icon;
        Span text;
        measure(button.grab().toImage(), icon, text);
        QVERIFY(icon.to >= 0 && text.to >= 0);

        const bool rtl = direction == Qt::RightToLeft;
        const int gap = rtl ? icon.from - text.to : text.from - icon.to;
        const int middle = (std::min(icon.from, text.from) + std::max(icon.to, text.to)) / 2;
        if (centred) {
            QVERIFY2(gap > 0 && gap < 16, qPrintable(u"gap %1"_s.arg(gap)));
            QVERIFY2(std::abs(middle - button.width() / 2) < 16, qPrintable(u"middle %1"_s.arg(middle)));
        } else {
            const int start = rtl ? button.width() - std::max(icon.to, text.to) : std::min(icon.from, text.from);
            QVERIFY2(start < 24, qPrintable(u"starts %1 px from its leading edge"_s.arg(start)));
        }
    }
};

NUVELA_TEST_MAIN(TstButtonIconAlignment)
#include "tst_button_icon_alignment.moc"

// A drawer row's texts measure as plain wrapped labels do, at every width,
// after their text or font changes too (the row remembers its heights); a
// row looks as it did with its icon in a label and its text's colour in a
// sheet of its own.

#include "support/test_main.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/drawer_rows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// A row as it was made: the icon in a label of its own, the text's colour
// in the label's own sheet, the highlight painted under them.
class ReferenceRow : public QPushButton {
public:
    ReferenceRow(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent)
        : QPushButton(label, parent)
    {
        setFlat(true);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(AppTheme::Space::l, 6, AppTheme::Space::l, 6);
        row->setSpacing(AppTheme::Space::m);
        auto *glyph = new QLabel(this);
        glyph->setPixmap(icon.pixmap(22, 22));
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(AppTheme::Space::xxs);
        auto *text = new WrappedLabel(label, this);
        AppTheme::setStyle(text, u"color: %1;"_s.arg(textColor.name()));
        lines->addWidget(text);
        row->addLayout(lines, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (underMouse() || hasFocus() || isDown())
            QPainter(this).fillRect(rect(), QColor::fromRgb(AppTheme::kDivider));
    }
};

} // namespace

class TstDrawerRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void aRowLooksAsWithItsIconInALabel_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRgb>("textColor");
        QTest::addColumn<QString>("state");
        const QRgb text = AppTheme::kText;
        QTest::newRow("right to left") << Qt::RightToLeft << text << u"plain"_s;
        QTest::newRow("left to right") << Qt::LeftToRight << text << u"plain"_s;
        QTest::newRow("danger colour") << Qt::RightToLeft << AppTheme::kError << u"plain"_s;
        QTest::newRow("pressed") << Qt::RightToLeft << text << u"pressed"_s;
        QTest::newRow("disabled") << Qt::RightToLeft << text << u"disabled"_s;
    }
    void aRowLooksAsWithItsIconInALabel()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRgb, textColor);
        QFETCH(QString, state);
        const QString label = u"📋 יומן שגיאות (מכשיר זה) ועוד שורה ארוכה שנגלשת"_s;
        const QIcon icon = appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain));
        const QColor color = QColor::fromRgb(textColor);

        QWidget rowHolder;
        auto *row = new DrawerRowButton(label, icon, color, &rowHolder);
        QWidget referenceHolder;
        auto *reference = new ReferenceRow(label, icon, color, &referenceHolder);
        for (QWidget *holder : {&rowHolder, &referenceHolder}) {
            holder->setLayoutDirection(direction);
            holder->setEnabled(state != u"disabled"_s);
            holder->resize(200, 70);
        }
        // The window shown last takes the keyboard: neither row's look
        // depends on which.
        for (QPushButton *button : {static_cast<QPushButton *>(row), static_cast<QPushButton *>(reference)}) {
            button->setFocusPolicy(Qt::NoFocus);
            button->resize(200, 70);
        }
        rowHolder.show();
        referenceHolder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rowHolder));
        QVERIFY(QTest::qWaitForWindowExposed(&referenceHolder));
        if (state == u"pressed"_s) {
            row->setDown(true);
            reference->setDown(true);
        }
        // Grabbed through plain holders, which draw the same background.
        QCOMPARE(rowHolder.grab().toImage(), referenceHolder.grab().toImage());
        // The row's name for assistive tools is its text alone.
        QCOMPARE(row->accessibleName(), label);
    }

    void rowTextMeasuresAsAPlainLabel()
    {
        QWidget holder;
        DrawerRowButton row(u"אישורים רפואיים וטפסים שצריך למלא לפני תחילת השנה"_s, QIcon(),
                            QColor::fromRgb(AppTheme::kText), &holder);
        QLabel *text = row.labelWidget();
        QLabel plain(text->text(), &holder);
        plain.setWordWrap(true);
        plain.setStyleSheet(text->styleSheet());
        // More widths than the row keeps, some asked again.
        const auto sameAtEveryWidth = [&] {
            for (int width : {40, 90, 160, 90, 300, 40, 600, 160})
                QCOMPARE_EQ(text->heightForWidth(width), plain.heightForWidth(width));
        };
        sameAtEveryWidth();
        QVERIFY(text->heightForWidth(90) > text->heightForWidth(600));

        text->setText(u"יומן"_s);
        plain.setText(u"יומן"_s);
        sameAtEveryWidth();

        QFont larger = text->font();
        larger.setPixelSize(larger.pixelSize() * 2);
        text->setFont(larger);
        plain.setFont(larger);
        text->setText(u"דוח שעות לאישור של החודש הקודם"_s);
        plain.setText(text->text());
        sameAtEveryWidth();

        text->setContentsMargins(10, 6, 10, 6);
        plain.setContentsMargins(10, 6, 10, 6);
        sameAtEveryWidth();
    }
};

NUVELA_TEST_MAIN(TstDrawerRows)
#include "tst_drawer_rows.moc"

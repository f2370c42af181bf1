// A drawer row's texts measure as plain wrapped labels do, at every width,
// after their text or font changes too (the row remembers its heights).

#include "support/test_main.h"
#include "theme/theme.h"
#include "widgets/frame/drawer_rows.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TstDrawerRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

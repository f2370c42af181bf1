// The owner drawer's rows under the application's sheet: a row draws its
// icon and its label itself, and looks and measures as the row did with a
// label of each.

#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"

#include "support/test_main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// The row as it was made with a label for the icon and one for the text
// (and, for a group's title, one for its chevron).
QWidget *rowWithLabels(const QString &iconName, const QString &text, std::optional<QColor> color, bool groupTitle,
                       QWidget *parent)
{
    // The parent owns the row and everything made below; with a null parent the caller must delete
    // it, as the test without the sheet does through a unique_ptr.
    auto *reference = new QWidget(parent);
    // The sheet can tell the two kinds of row apart by object name, so the reference carries the
    // name of the row it stands for.
    reference->setObjectName(groupTitle ? u"OwnerDrawerGroupHeader"_s : u"OwnerDrawerItem"_s);
    reference->setAttribute(Qt::WA_StyledBackground);
    reference->setAttribute(Qt::WA_Hover);
    reference->setMinimumHeight(44);
    auto *row = new QHBoxLayout(reference);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(14);
    // The 22-pixel icon is drawn 5 pixels in from each edge (5 + 22 + 5 = 32), so it sits centred
    // in the picture.
    QPixmap picture(32, 32);
    // A new QPixmap holds undefined pixels; without the fill they would show around the icon and
    // spoil the image comparison.
    picture.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        appIcon(iconName, color.value_or(QColor::fromRgba(AppTheme::kMain))).paint(&painter, QRect(5, 5, 22, 22));
    }
    auto *icon = new QLabel(reference);
    icon->setPixmap(picture);
    row->addWidget(icon);
    auto *label = new LineLabel(text, reference);
    label->setProperty("textStyle", u"bodyMedium"_s);
    if (color)
        AppTheme::setStyle(label, u"color: %1;"_s.arg(color->name()));
    if (groupTitle) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    // The stretch gives the text all the width left over, which pushes a group's chevron to the
    // far end of the row.
    row->addWidget(label, 1);
    if (groupTitle) {
        auto *chevron = new QLabel(reference);
        chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(16, 16));
        row->addWidget(chevron);
    }
    return reference;
}

} // namespace

class TstOwnerDrawerItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    // Runs after each data row too, so neither the 1.3 text scale nor the emptied style sheet
    // reaches the next one.
    void cleanup() { AppTheme::apply(qApp, 1.0); }

    void aRowLooksAndMeasuresAsWithLabels_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("groupTitle");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("textScale");
        const QString hebrew = u"👶 ילדים"_s;
        QTest::newRow("right to left") << Qt::RightToLeft << hebrew << false << false << u""_s << 280 << 1.0;
        QTest::newRow("left to right") << Qt::LeftToRight << hebrew << false << false << u""_s << 280 << 1.0;
        QTest::newRow("latin text") << Qt::RightToLeft << u"children"_s << false << false << u""_s << 280 << 1.0;
        QTest::newRow("danger") << Qt::RightToLeft << u"🚪 התנתק"_s << true << false << u""_s << 280 << 1.0;
        QTest::newRow("hovered") << Qt::RightToLeft << hebrew << false << false << u"hovered"_s << 280 << 1.0;
        QTest::newRow("current") << Qt::RightToLeft << hebrew << false << false << u"current"_s << 280 << 1.0;
        QTest::newRow("disabled") << Qt::RightToLeft << hebrew << false << false << u"disabled"_s << 280 << 1.0;
        QTest::newRow("danger disabled") << Qt::LeftToRight << u"🚪 התנתק"_s << true << false << u"disabled"_s << 280
                                         << 1.0;
        QTest::newRow("group title") << Qt::RightToLeft << u"⚙️ הגדרות"_s << false << true << u""_s << 280
                                     << 1.0;
        QTest::newRow("group title hovered")
            << Qt::LeftToRight << u"⚙️ הגדרות"_s << false << true << u"hovered"_s << 280 << 1.0;
        // At 150 pixels the text gets 150 - 24 (margins) - 32 (icon) - 14 (spacing) = 80, so this
        // row covers text that does not fit.
        QTest::newRow("wider than the row")
            << Qt::RightToLeft << u"📋 יומן שגיאות מפורט מאוד של המכשיר הזה"_s << false << false << u""_s << 150 << 1.0;
        QTest::newRow("larger text") << Qt::RightToLeft << hebrew << false << false << u""_s << 280 << 1.3;
    }
    void aRowLooksAndMeasuresAsWithLabels()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QFETCH(bool, danger);
        QFETCH(bool, groupTitle);
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(double, textScale);
        // Comes before any widget is made, so that both rows are built and measured at the same
        // text scale.
        AppTheme::apply(qApp, textScale);
        const std::optional<QColor> color =
            danger ? std::optional<QColor>(QColor(AppTheme::kErrorStrong)) : std::nullopt;

        // Both under the drawer's own sheet (the hover and current looks).
        OwnerDrawer drawer(nullptr);
        // Set on the drawer alone: children without a direction of their own inherit it, so both
        // rows get the same one.
        drawer.setLayoutDirection(direction);
        const QString icon = groupTitle ? u"settings"_s : u"people"_s;
        QWidget *row = nullptr;
        // A group makes its header itself, so the header is looked up by object name among the
        // group's descendants.
        if (groupTitle)
            row =
                (new OwnerDrawerGroup(icon, text, &drawer))->findChild<OwnerDrawerItem *>(u"OwnerDrawerGroupHeader"_s);
        else
            row = new OwnerDrawerItem(icon, text, 0, color, &drawer);
        QWidget *reference = rowWithLabels(icon, text, color, groupTitle, &drawer);
        // Apart, and away from where the pointer is.
        int top = 100;
        // std::exchange hands out the old top and moves it on: the tested row stands at 100 and
        // the reference at 200, each 44 high, so they don't overlap and both fit the drawer's 400.
        for (QWidget *w : {row, reference}) {
            // For a group title this takes the header out of its group, so that no layout there
            // overrides the geometry set next. Changing the parent hides a widget, hence the
            // show() further down.
            w->setParent(&drawer);
            w->setGeometry(0, std::exchange(top, top + 100), width, 44);
            w->setEnabled(state != u"disabled"_s);
            // Set before the drawer is shown: a later change of a property does not by itself make
            // Qt match the style sheet's rules again.
            w->setProperty("current", state == u"current"_s);
        }
        drawer.resize(600, 400);
        drawer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&drawer));
        // Compared once the drawer is on screen with its sheet in force. Size hints don't depend
        // on the width set above, so they are checked apart from the images.
        QCOMPARE(row->sizeHint(), reference->sizeHint());
        QCOMPARE(row->minimumSizeHint(), reference->minimumSizeHint());
        for (QWidget *w : {row, reference}) {
            // Stands in for a real pointer: styles read the hover state from this attribute when
            // painting. Qt changes it on enter and leave events, which is why the rows are kept
            // away from the pointer.
            w->setAttribute(Qt::WA_UnderMouse, state == u"hovered"_s);
            w->show();
        }
        QCoreApplication::processEvents();
        const QImage shown = row->grab().toImage();
        QCOMPARE(shown, reference->grab().toImage());
    }

    // Without the application's sheet a row looks as the row with labels did
    // too, in either direction and in the danger colour, and shows a new
    // badge at once.
    void withoutTheSheetARowLooksAsWithLabels_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("danger");
        QTest::newRow("right to left") << Qt::RightToLeft << false;
        QTest::newRow("left to right") << Qt::LeftToRight << false;
        QTest::newRow("danger") << Qt::RightToLeft << true;
    }
    void withoutTheSheetARowLooksAsWithLabels()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, danger);
        // Removes the sheet for the whole application; cleanup() applies the theme again.
        qApp->setStyleSheet(QString());
        const QString label = u"👶 ילדים"_s;
        const std::optional<QColor> color =
            danger ? std::optional<QColor>(QColor(AppTheme::kErrorStrong)) : std::nullopt;
        OwnerDrawerItem item(u"people"_s, label, 0, color);
        std::unique_ptr<QWidget> reference(rowWithLabels(u"people"_s, label, color, false, nullptr));
        // The cast gives both list elements one type, which the braced list needs. With no common
        // parent, each row is a window of its own and gets its direction and size separately.
        for (QWidget *w : {static_cast<QWidget *>(&item), reference.get()}) {
            w->setLayoutDirection(direction);
            w->resize(280, 44);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        // Serves twice: compared with the reference here, and as the picture without a badge
        // further down.
        const QImage shown = item.grab().toImage();
        QCOMPARE(shown, reference->grab().toImage());

        item.setBadgeCount(3);
        QCoreApplication::processEvents();
        // Proves only that setting the count repainted the row differently, with no resize or new
        // show; how the badge looks is not checked here.
        QVERIFY(item.grab().toImage() != shown);
    }
};

NUVELA_TEST_MAIN(TstOwnerDrawerItems)
#include "tst_owner_drawer_items.moc"

// A card is drawn by the application sheet as a white panel with rounded
// corners on the page: every kind of card in the program (the card itself, a
// card class of a screen with or without a meta-object of its own), and no
// other frame.

#include "support/test_main.h"
#include "theme/theme.h"
#include "widgets/base/card_frame.h"
#include "widgets/base/expandable_section.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

// A screen's card class that declares no meta-object of its own.
class TileWithoutMetaObject final : public CardFrame {
public:
    using CardFrame::CardFrame;
};

enum CardCandidate { plainCard, tileWithoutMetaObject, section, plainFrame, label };

QWidget *makeCandidate(int kind, QWidget *parent)
{
    switch (kind) {
    case plainCard:
        return new CardFrame(parent);
    case tileWithoutMetaObject:
        return new TileWithoutMetaObject(parent);
    case section:
        return new ExpandableSection(u"כותרת"_s, QString(), parent);
    case plainFrame:
        return new QFrame(parent);
    case label:
        return new QLabel(parent);
    }
    return nullptr;
}

} // namespace

class TstCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void cardsAreWhitePanels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("card");
        QTest::newRow("card") << int(plainCard) << true;
        QTest::newRow("card class without a meta-object") << int(tileWithoutMetaObject) << true;
        QTest::newRow("card class with a meta-object") << int(section) << true;
        QTest::newRow("plain frame") << int(plainFrame) << false;
        QTest::newRow("label") << int(label) << false;
    }
    void cardsAreWhitePanels()
    {
        QFETCH(int, kind);
        QFETCH(bool, card);
        QWidget page;
        page.resize(200, 200);
        QWidget *frame = makeCandidate(kind, &page);
        frame->setGeometry(20, 20, 160, 160);
        const QImage shot = page.grab().toImage();
        const QRgb pageColour = QColor(AppTheme::kPageBackground).rgb();
        const QRgb inside = shot.pixel(100, 100);
        QCOMPARE(inside, card ? QColor(AppTheme::kSurface).rgb() : pageColour);
        // The rounded corner leaves the page showing.
        QCOMPARE(shot.pixel(20, 20), pageColour);
    }
};

NUVELA_TEST_MAIN(TstCards)
#include "tst_cards.moc"

// The fonts the program makes ahead for the sign-in screen are the ones its
// first step shows, under the theme at each text scale: a text whose size
// or weight changes without the list misses the engine made for it.

#include "providers/auth_provider.h"
#include "screens/auth/login_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstLoginScreenFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ensureBundledAssets(); }
    void cleanupTestCase() { AppTheme::apply(qApp, 1.0); }

    void firstStepTextsUseTheFacesMadeAhead_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.3") << 1.3;
    }
    void firstStepTextsUseTheFacesMadeAhead()
    {
        QFETCH(double, scale);
        AppTheme::apply(qApp, scale);
        AuthTestFixture fx;
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        Navigator nav;
        auto *screen = new LoginScreen(&auth);
        nav.push(screen, {u"login"_s});
        nav.resize(420, 820);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        const QList<FontFace> faces = LoginScreen::firstStepFaces();
        QCOMPARE(faces.first().pixelSize, QApplication::font().pixelSize());
        int texts = 0;
        for (QWidget *widget : screen->findChildren<QWidget *>()) {
            const auto *label = qobject_cast<QLabel *>(widget);
            const bool text = (label && !label->text().isEmpty()) || qobject_cast<QAbstractButton *>(widget)
                || qobject_cast<QLineEdit *>(widget);
            if (!text || !widget->isVisible())
                continue;
            ++texts;
            const QFont font = widget->font();
            const bool listed = std::any_of(faces.begin(), faces.end(), [&font](const FontFace &face) {
                return face.pixelSize == font.pixelSize() && face.weight == font.weight();
            });
            QVERIFY2(listed,
                     qPrintable(u"%1 %2px %3"_s.arg(QString::fromLatin1(widget->metaObject()->className()))
                                    .arg(font.pixelSize())
                                    .arg(font.weight())));
        }
        // Title, subtitle, four roles, the phone's label, field and message,
        // the submit button and the kiosk mode's.
        QCOMPARE(texts, 11);
    }
};

NUVELA_TEST_MAIN(TstLoginScreenFonts)
#include "tst_login_screen_fonts.moc"

/*
 * Pins down two ways of turning a language setting into something usable: AppLocalizations, which
 * picks the app's texts for a QLocale, and LanguageHelper, which turns a language code into a full
 * locale. They differ on a language the app lacks: lookup() throws, while getLocale() falls back
 * to Hebrew. The tests share no state, so their order does not matter.
 */
#include "l10n/app_localizations.h"
#include "l10n/language_helper.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestAppLocalizations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "iw" and "mo" are the older codes for Hebrew and Romanian and must land on "he" and "ro".
    // The other rows show that the country is dropped, so en_GB gets the "en" texts.
    void selection_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("iw") << u"iw"_s << u"he"_s;
        QTest::newRow("mo") << u"mo"_s << u"ro"_s;
        QTest::newRow("he_IL") << u"he_IL"_s << u"he"_s;
        QTest::newRow("en_GB") << u"en_GB"_s << u"en"_s;
        QTest::newRow("am_ET") << u"am_ET"_s << u"am"_s;
    }
    void selection()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QVERIFY(AppLocalizations::isSupported(QLocale(locale)));
        QCOMPARE(AppLocalizations::lookup(QLocale(locale)).languageCode(), code);
    }

    // lookup() has no fallback of its own: a caller that cannot rule out another language asks
    // isSupported() first or catches UnsupportedLocale.
    void germanIsNotSupported()
    {
        QVERIFY(!AppLocalizations::isSupported(QLocale(u"de_DE"_s)));
        QVERIFY_THROWS_EXCEPTION(AppLocalizations::UnsupportedLocale, AppLocalizations::lookup(QLocale(u"de_DE"_s)));
    }

    // The order is compared too, so a new language must also be put in its place here.
    void supportedListOrder()
    {
        QCOMPARE(AppLocalizations::supportedLanguages(),
                 (QStringList{u"am"_s, u"ar"_s, u"en"_s, u"es"_s, u"fr"_s, u"he"_s, u"hu"_s, u"ro"_s, u"ru"_s}));
    }

    void textsOfEveryLanguage()
    {
        for (const QString &code : AppLocalizations::supportedLanguages()) {
            const AppLocalizations t = AppLocalizations::lookup(QLocale(code));
            // The cast relies on the keys running from 0 to kKeyCount - 1 without gaps.
            for (int i = 0; i < AppLocalizations::kKeyCount; ++i)
                QVERIFY2(!t.text(AppLocalizations::Key(i)).isEmpty(), qPrintable(code + u' ' + QString::number(i)));
            QVERIFY2(t.welcomeToApp().contains(u"Nuvela"_s), qPrintable(code));
            // Exactly one empty line between the two sentences.
            QCOMPARE(t.exitAppMessage().count(u"\n\n"_s), 1);
            QVERIFY(!t.exitAppMessage().contains(u"\n\n\n"_s));
            // The pair above uses up both line breaks, so a single break elsewhere would make this
            // 3.
            QCOMPARE(t.exitAppMessage().count(u'\n'), 2);
        }
    }

    void spotTexts()
    {
        const auto of = [](const char *code) { return AppLocalizations::lookup(QLocale(QLatin1String(code))); };
        // English and Spanish share this word, so only the "Volver" check shows that Spanish was
        // really picked.
        QCOMPARE(of("en").error(), u"Error"_s);
        QCOMPARE(of("es").error(), u"Error"_s);
        QCOMPARE(of("es").back(), u"Volver"_s);
        QCOMPARE(of("he").back(), u"חזרה"_s);
        QCOMPARE(of("hu").welcomeToApp(), u"Üdvözöljük a Nuvela-ben"_s);
        QCOMPARE(of("he").consentsSubtitle(), u"לפני שנתחיל, נא לקרוא ולאשר את המסמכים הבאים"_s);
        QCOMPARE(
            of("fr").accountDeletionOtpInstruction(),
            u"Nous vous avons envoyé un code de vérification par SMS. Saisissez-le pour confirmer la suppression."_s);
    }

    // The last two rows hold the fallback: a code without an entry and an empty code both give
    // he_IL.
    void languageLocales_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::newRow("he") << u"he"_s << u"he_IL"_s;
        QTest::newRow("en") << u"en"_s << u"en_US"_s;
        QTest::newRow("ar") << u"ar"_s << u"ar_SA"_s;
        QTest::newRow("am") << u"am"_s << u"am_ET"_s;
        QTest::newRow("ro") << u"ro"_s << u"ro_RO"_s;
        QTest::newRow("unknown") << u"de"_s << u"he_IL"_s;
        QTest::newRow("empty") << QString() << u"he_IL"_s;
    }
    void languageLocales()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QCOMPARE(LanguageHelper::getLocale(code).name(), locale);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"

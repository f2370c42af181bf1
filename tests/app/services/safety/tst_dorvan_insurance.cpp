// The insurance agency's forms without a window: three https addresses of
// the build, the buttons in their order, the daycare's preset as the gate
// and what opening a form does when the system can or cannot open it.

#include "models/daycare_settings.h"
#include "services/safety/dorvan_insurance_urls.h"

#include "support/fake_url_launcher.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Checks the insurance forms from their fixed addresses to the moment one is handed to the system.
// The buttons tie labels and icons to the addresses, the daycare's settings decide whether the
// forms are shown, and opening an address returns whether it worked. A fake launcher and a
// recording bridge stand in for the system and the window, so a failed opening can be read back as
// a snack bar message.
class TestDorvanInsurance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesAndButtons()
    {
        // Collects pointers to the returned references, which works because each function hands
        // out a lasting object and not a temporary.
        for (const QUrl *url :
             {&DorvanInsuranceUrls::nurseryClaimGuidelines(), &DorvanInsuranceUrls::educationInstitutionsOnlineForm(),
              &DorvanInsuranceUrls::thirdPartyPersonalIncidentForm()}) {
            QVERIFY2(url->isValid() && url->scheme() == u"https" && !url->host().isEmpty(),
                     qPrintable(url->toString()));
        }
        // Parsed once: the same value on every use.
        QCOMPARE(&DorvanInsuranceUrls::nurseryClaimGuidelines(), &DorvanInsuranceUrls::nurseryClaimGuidelines());
        const QList<InsuranceFormButton> &buttons = insuranceFormButtons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(0).label, u"דיווח תאונה/צד ג"_s);
        // Comparing addresses by position ties each label to its form; two swapped buttons would
        // fail here even with the labels in order.
        QCOMPARE(buttons.at(0).url(), DorvanInsuranceUrls::thirdPartyPersonalIncidentForm());
        QCOMPARE(buttons.at(1).label, u"דיווח פציעה/תאונה"_s);
        QCOMPARE(buttons.at(1).url(), DorvanInsuranceUrls::educationInstitutionsOnlineForm());
        QCOMPARE(buttons.at(2).label, u"הסבר על דיווח פציעה/תאונה"_s);
        QCOMPARE(buttons.at(2).url(), DorvanInsuranceUrls::nurseryClaimGuidelines());
        QCOMPARE(buttons.at(0).icon, buttons.at(1).icon);
        // The two report buttons share an icon, while the explanation has to look different from
        // them.
        QVERIFY(buttons.at(2).icon != buttons.at(0).icon);
    }

    void gate_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<bool>("shown");
        QTest::newRow("preset on") << QJsonObject{{u"insurance_agent"_s, QJsonObject{{u"preset_dorvan"_s, true}}}}
                                   << true;
        // The preset is read loosely: the text "1" turns it on just as true does, and the number 0
        // below turns it off.
        QTest::newRow("preset as text") << QJsonObject{{u"insurance_agent"_s,
                                                        QJsonObject{{u"preset_dorvan"_s, u"1"_s}}}}
                                        << true;
        QTest::newRow("preset off") << QJsonObject{{u"insurance_agent"_s, QJsonObject{{u"preset_dorvan"_s, 0}}}}
                                    << false;
        // Settings without an agent entry are valid and simply count as off.
        QTest::newRow("no agent") << QJsonObject{{u"daycare_name"_s, u"גן"_s}} << false;
    }
    void gate()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(bool, shown);
        QCOMPARE(dorvanInsuranceFormsShown(DaycareSettings::fromJson(settings)), shown);
        // Settings not loaded yet count as off.
        QVERIFY(!dorvanInsuranceFormsShown(std::nullopt));
    }

    void opening()
    {
        // Neither fake is passed to the call under test, so both must be alive before it runs.
        RecordingUiBridge bridge;
        FakeUrlLauncher launcher;
        QVERIFY(openInsuranceWebView(DorvanInsuranceUrls::educationInstitutionsOnlineForm()));
        QCOMPARE(launcher.opened, QList<QUrl>{DorvanInsuranceUrls::educationInstitutionsOnlineForm()});
        QVERIFY(bridge.snacks.isEmpty());

        // The system fails, or the address is not one to hand over: only the snack bar.
        launcher.systemOpens = false;
        QVERIFY(!openInsuranceWebView(DorvanInsuranceUrls::nurseryClaimGuidelines()));
        // Switched back on so that the next refusal can only come from the address itself.
        launcher.systemOpens = true;
        QVERIFY(!openInsuranceWebView(QUrl(u"file:///etc/passwd"_s)));
        // The launcher records attempts, not successes: the first form and the one the system
        // failed to open make two. The file address never reached it.
        QCOMPARE(launcher.opened.size(), 2);
        // Both failures show the same text, one message for each.
        QCOMPARE(bridge.snacks, (QStringList{u"לא ניתן לפתוח את הקישור"_s, u"לא ניתן לפתוח את הקישור"_s}));
        QCOMPARE(bridge.kinds.constFirst(), SnackKind::info);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestDorvanInsurance)
#include "tst_dorvan_insurance.moc"

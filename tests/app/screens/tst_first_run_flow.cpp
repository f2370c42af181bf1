/*
 * Runs the whole application window against a fake clock, fake preferences and a fake session, and
 * checks the steps from splash to sign-in as well as what lies over the pages. init() creates the
 * fakes, a test writes the preferences it needs, and start() then builds the app, so anything read
 * at start-up has to be stored before that call. From there flow(), step() and stepAs() reach the
 * step on show, and the test compares it with the stored preferences. Layout direction, text size
 * and the search bar flag belong to the process, so tests that change them restore them at their
 * end.
 */
#include "nuvela_app.h"
#include "providers/accessibility_settings_provider.h"
#include "providers/app_scope.h"
#include "providers/session_view.h"
#include "screens/accessibility_settings_screen.h"
#include "screens/app_wrapper.h"
#include "screens/initial_consent_screen.h"
#include "screens/language_selection_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/splash_screen.h"
#include "services/assistant/ai_fab_position.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/fake_session.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/ai_assistant_fab.h"
#include "widgets/shell/floating_button_area.h"
#include "widgets/shell/global_search_fab.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;
using nuvela::test::FakeSession;
using nuvela::test::saveShot;

class TestFirstRunFlow : public QObject {
    Q_OBJECT

    test::FakeClock *m_clock = nullptr;
    // Lives for the whole test and not just for one app, so a second start() in the same test
    // finds what the first one saved.
    test::FakePreferences *m_prefs = nullptr;
    test::FakeSecureStorage *m_secure = nullptr;
    // Borrowed from the scope inside the app. Each start() points it at a new fake, and it must
    // not be used after m_app has been reset.
    FakeSession *m_session = nullptr;
    std::unique_ptr<NuvelaApp> m_app;

    // Reads the language from the preferences, with Hebrew as the fallback, and signs nobody in;
    // tests do that afterwards through m_session->set(). The network is not followed, so the
    // result does not depend on the machine.
    NuvelaApp *start(double deviceScale = 1.0)
    {
        AppScope::Options options;
        auto session = std::make_unique<FakeSession>();
        m_session = session.get();
        options.session = std::move(session);
        options.followNetwork = false;
        NuvelaApp::Options appOptions;
        appOptions.initialLanguageCode = m_prefs->string(u"app_language"_s, u"he"_s);
        appOptions.scope = std::make_unique<AppScope>(std::move(options));
        appOptions.deviceTextScale = deviceScale;
        m_app = std::make_unique<NuvelaApp>(std::move(appOptions));
        m_app->resize(420, 820);
        m_app->show();
        return m_app.get();
    }
    // The flow is the bottom page of the navigator, so it is found even while a dialog or a
    // settings page lies over it.
    AppWrapper *flow() const { return qobject_cast<AppWrapper *>(m_app->navigator()->pageAt(0)); }
    // Empty when the bottom page is not the flow, so a comparison fails with a readable value
    // instead of following a null pointer.
    QString step() const { return flow() ? flow()->currentStepKey() : QString(); }
    // Null when the step on show is of another type, which makes it a check of the step as well as
    // a way to its screen.
    template <typename T>
    T *stepAs() const
    {
        return flow() ? qobject_cast<T *>(flow()->currentStep()) : nullptr;
    }
    // The dialog lies over the floating buttons and the quick-search bar.
    void coveredBy(QWidget *dialog) const
    {
        // A hit test at the centre of each widget: childAt() gives the topmost visible child
        // there, which has to be the dialog or something inside it. This looks at the real
        // stacking order, which isVisible() says nothing about, since a covered widget still
        // counts as visible.
        QWidget *ai = m_app->aiFab()->button();
        for (QWidget *covered : {m_app->emergencyButton(), ai, static_cast<QWidget *>(m_app->searchBar())}) {
            const QPoint centre = covered->mapTo(m_app.get(), covered->rect().center());
            QWidget *top = m_app->childAt(centre);
            QVERIFY2(top == dialog || dialog->isAncestorOf(top), covered->metaObject()->className());
        }
    }
    // Where the slider's handle stands at `value`, in the slider.
    static QPoint handleCentre(QSlider *slider, int value)
    {
        // Fills the style option by hand because the value asked for need not be the slider's
        // present one. That way a test can find the spot to drag to before the handle is there.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        // The mirroring is carried by upsideDown alone, and the direction is then set to left to
        // right so the style does not mirror a second time. The two lines must keep this order, as
        // the second overwrites what the first reads. In a right-to-left window with normal
        // appearance, false != true gives true.
        option.upsideDown = slider->invertedAppearance() != (option.direction == Qt::RightToLeft);
        option.direction = Qt::LeftToRight;
        option.sliderPosition = value;
        option.sliderValue = value;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    }
    // First makes sure that the app did start at the splash, then lets the event loop run until
    // another step shows. Which step that is depends on the preferences, and the caller checks it.
    void passSplash()
    {
        QCOMPARE(step(), u"nuvela_flow_splash"_s);
        QTRY_VERIFY(step() != u"nuvela_flow_splash"_s);
    }

private Q_SLOTS:
    void init()
    {
        // start() never hands these to the app, so they take effect by being created and have to
        // exist before it.
        m_clock = new test::FakeClock;
        m_prefs = new test::FakePreferences;
        m_secure = new test::FakeSecureStorage;
    }
    void cleanup()
    {
        // The app goes first, and objects it left to deleteLater() are destroyed explicitly by the
        // next line. Only then may the fakes go, or a late destructor could still reach for one of
        // them.
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_secure;
        delete m_prefs;
        delete m_clock;
    }

    // Goes from splash to sign-in in one run, because each step depends on what the one before it
    // stored. After each screen's own action the test compares both the saved preferences and the
    // next step.
    void cleanStartWalksEveryStep()
    {
        start();
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QLocale().name(), u"he_IL"_s);
        saveShot(m_app.get(), u"first_run_splash"_s);
        // No video is bundled: the splash ends once it has been painted,
        // with no fixed wait.
        QCOMPARE(step(), u"nuvela_flow_splash"_s);
        QTRY_COMPARE(step(), u"nuvela_flow_language"_s);
        auto *language = stepAs<LanguageSelectionScreen>();
        QVERIFY(language);
        QCOMPARE(language->selectedCode(), u"he"_s);
        const QList<QLabel *> labels = language->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel *l) { return l->text() == u"בחר שפה"_s; }));
        saveShot(m_app.get(), u"first_run_language"_s);

        const int generation = m_app->generation();
        language->saveLanguageAndContinue();
        QCoreApplication::processEvents();
        QCOMPARE(m_app->generation(), generation); // the language in force: nothing rebuilt
        QCOMPARE(m_prefs->value(u"app_language"_s).toString(), u"he"_s);
        QCOMPARE(m_prefs->value(u"language_selected"_s).toBool(), true);
        QCOMPARE(step(), u"nuvela_flow_consent"_s);
        saveShot(m_app.get(), u"first_run_consent"_s);

        auto *consent = stepAs<InitialConsentScreen>();
        QVERIFY(!consent->continueButton()->isEnabled());
        // The third consent is left alone on purpose: the button needs only these two, and the
        // broadcast consent is stored as false below rather than left out.
        consent->setPrivacyAccepted(true);
        consent->setTermsAccepted(true);
        QVERIFY(consent->continueButton()->isEnabled());
        // Set just before accepting, so the stored date can be foretold to the millisecond: 120 ms
        // becomes ".120", with no time zone behind it.
        m_clock->setNow(QDateTime(QDate(2025, 3, 1), QTime(9, 15, 42, 120)));
        consent->acceptAndContinue();
        QCoreApplication::processEvents();
        QCOMPARE(m_prefs->value(u"consents_accepted"_s), QVariant(true));
        QCOMPARE(m_prefs->value(u"consent_privacy"_s), QVariant(true));
        QCOMPARE(m_prefs->value(u"consent_terms"_s), QVariant(true));
        QCOMPARE(m_prefs->value(u"consent_association_broadcast"_s), QVariant(false));
        // toInt() would also turn the text "2" into 2, so the stored type is checked separately.
        QCOMPARE(m_prefs->value(u"consent_version"_s).typeId(), QMetaType::Int);
        QCOMPARE(m_prefs->value(u"consent_version"_s).toInt(), 2);
        QCOMPARE(m_prefs->value(u"consent_date"_s).toString(), u"2025-03-01T09:15:42.120"_s);

        QCOMPARE(step(), u"nuvela_flow_onboarding"_s);
        saveShot(m_app.get(), u"first_run_onboarding"_s);
        auto *onboarding = stepAs<OnboardingScreen>();
        // Three moves lead from page 0 to page 3, the last one. The same call made once more,
        // further down, finishes the onboarding instead of turning a page.
        for (int page = 0; page < 3; ++page) {
            onboarding->nextPage();
            QCOMPARE(onboarding->currentPage(), page + 1);
        }
        QCOMPARE(onboarding->indicators().at(3)->width(), 32);
        QCOMPARE(onboarding->actionButton()->label(), u"בואו נתחיל!"_s);
        saveShot(m_app.get(), u"first_run_onboarding_last"_s);
        onboarding->nextPage();
        QCoreApplication::processEvents();
        QCOMPARE(m_prefs->value(u"onboarding_complete"_s), QVariant(true));
        QCOMPARE(step(), u"nuvela_flow_auth"_s);
        // Compared as a list, so the order counts too. The comparison is retried because the names
        // may be registered a little after the step has changed.
        QTRY_COMPARE(m_session->registered,
                     (QStringList{u"children"_s, u"owner"_s, u"expenses"_s, u"attendance"_s, u"biometric"_s,
                                  u"vacation_calendar"_s}));
    }

    // The four values a finished first run leaves behind. With all of them present the splash is
    // followed directly by the sign-in step.
    void laterStartGoesStraightToRouter()
    {
        m_prefs->setValue(u"language_selected"_s, true);
        m_prefs->setValue(u"consents_accepted"_s, true);
        m_prefs->setValue(u"consent_version"_s, 2);
        m_prefs->setValue(u"onboarding_complete"_s, true);
        start();
        passSplash();
        QCOMPARE(step(), u"nuvela_flow_auth"_s);
    }

    // A QVariant column can hold "nothing stored" as well as a value of any type: the invalid
    // variant stands for a key that is never written.
    void oldConsentComesBack_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::newRow("version 1") << QVariant(1);
        QTest::newRow("no version") << QVariant();
        QTest::newRow("version 1 as text") << QVariant(u"1"_s);
    }
    void oldConsentComesBack()
    {
        QFETCH(QVariant, version);
        m_prefs->setValue(u"language_selected"_s, true);
        m_prefs->setValue(u"consents_accepted"_s, true);
        if (version.isValid())
            m_prefs->setValue(u"consent_version"_s, version);
        m_prefs->setValue(u"onboarding_complete"_s, true);
        start();
        passSplash();
        // The consent flag is set and the onboarding is finished, yet the question returns: an
        // acceptance counts only together with the current version, 2.
        QCOMPARE(step(), u"nuvela_flow_consent"_s);
    }

    void englishRebuildsAndRestartsAtSplash()
    {
        start();
        passSplash();
        const int generation = m_app->generation();
        auto *language = stepAs<LanguageSelectionScreen>();
        language->select(u"en"_s);
        language->saveLanguageAndContinue();
        // The new locale is in force as soon as the call returns, while the rebuild itself waits
        // in the event queue. The generation is therefore compared only after the events have run.
        QCOMPARE(m_app->appLocale().name(), u"en_US"_s);
        QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly so that the old pages are really gone. The
        // `language` pointer must not be used from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_app->generation(), generation + 1);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(step(), u"nuvela_flow_splash"_s);
        // The second pass skips the language step, since the choice was saved before the rebuild.
        passSplash();
        QCOMPARE(step(), u"nuvela_flow_consent"_s);
        QVERIFY(stepAs<InitialConsentScreen>()->continueButton()->label() == u"Agree and Continue"_s);
        // The direction belongs to the application and outlives m_app, so it is turned back for
        // the tests that follow.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void backFromOnboardingKeepsConsents()
    {
        m_prefs->setValue(u"app_language"_s, u"he"_s);
        m_prefs->setValue(u"language_selected"_s, true);
        m_prefs->setValue(u"consents_accepted"_s, true);
        m_prefs->setValue(u"consent_version"_s, 2);
        start();
        passSplash();
        QCOMPARE(step(), u"nuvela_flow_onboarding"_s);
        stepAs<OnboardingScreen>()->skipOnboarding();
        QCOMPARE(step(), u"nuvela_flow_auth"_s);
        // The old app has to be gone before start() runs again. The assignment in there builds the
        // new one first and would otherwise have two alive at once.
        m_app.reset();
        // Only this flag is taken away, so the second start stops at the onboarding with language
        // and consents still stored.
        m_prefs->remove(u"onboarding_complete"_s);
        start();
        passSplash();
        flow()->onBackToLanguage();
        QCOMPARE(m_prefs->value(u"language_selected"_s), QVariant(false));
        QCOMPARE(step(), u"nuvela_flow_language"_s);
        stepAs<LanguageSelectionScreen>()->saveLanguageAndContinue();
        // Going back cleared the language choice and nothing else. The stored consents still hold,
        // so saving the language leads past the consent step.
        QCOMPARE(step(), u"nuvela_flow_onboarding"_s);
    }

    void consentBoxes()
    {
        // The screen runs without the app, but it needs a navigator because the exit question is
        // pushed as a page over it.
        Navigator navigator;
        auto *screen = new InitialConsentScreen({}, {});
        navigator.push(screen, {u"/consent"_s});
        InitialConsentScreen &consent = *screen;
        // The accept-all box sets only the two required consents, while its own tick stands for
        // all three. From an empty start, true gives privacy and terms without broadcast, so the
        // box stays unticked. toggleAll() then adds the third and the tick appears. Setting false
        // takes the two required ones back and leaves broadcast on.
        consent.setAcceptAllBox(true);
        QVERIFY(consent.privacyAccepted() && consent.termsAccepted() && !consent.broadcastAccepted());
        QVERIFY(!consent.acceptAllBox()->isChecked());
        consent.toggleAll();
        QVERIFY(consent.allAccepted());
        QVERIFY(consent.acceptAllBox()->isChecked());
        consent.setAcceptAllBox(false);
        QVERIFY(!consent.privacyAccepted() && !consent.termsAccepted() && consent.broadcastAccepted());
        // The exit question lies over the screen; "חזרה" closes it.
        consent.declineAndExit();
        QVERIFY(consent.exitDialog());
        QCOMPARE(navigator.currentPage(), consent.exitDialog());
        consent.exitDialog()->findChild<QPushButton *>(u"ConsentExitBack"_s)->click();
        QCOMPARE(navigator.currentPage(), screen);
        // None of the moves above may store anything, neither ticking boxes nor opening and
        // closing the exit question.
        QVERIFY(m_prefs->keys().isEmpty());
    }

    void splashRunsCompletionOnce()
    {
        // Without a video the splash ends once it has been painted.
        int completions = 0;
        auto *splash = new SplashScreen([&completions] { ++completions; });
        splash->show();
        QTRY_COMPARE(completions, 1);
        // The splash has already ended by being painted, so a second end must not call the
        // completion again.
        splash->onVideoEnd();
        QCOMPARE(completions, 1);
        delete splash;
        // One that is never painted ends after its limit.
        auto *hidden = new SplashScreen([&completions] { ++completions; });
        // Never shown, so it is never painted and only the time limit can end it. One millisecond
        // short of the limit nothing happens; the last one brings the second completion.
        m_clock->advance(SplashScreen::kVideoLimitMs - 1);
        QCOMPARE(completions, 1);
        m_clock->advance(1);
        QCOMPARE(completions, 2);
        delete hidden;
        // Disposed before its end: no completion.
        auto *early = new SplashScreen([&completions] { ++completions; });
        // Deleting the splash has to cancel its limit as well. The clock then passes the full
        // limit, and the count stays at 2.
        delete early;
        m_clock->advance(SplashScreen::kVideoLimitMs);
        QCOMPARE(completions, 2);
    }

    // The two factors are multiplied and the product is held between 0.75 and 2.2. So 2.0 x 1.35 =
    // 2.7 comes down to 2.2, and 0.5 x 1.0 = 0.5 goes up to 0.75. A device scale of 0 counts as 1,
    // which leaves 1.2 as it is.
    void textScale_data()
    {
        QTest::addColumn<double>("device");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.0 x 1.35") << 2.0 << 1.35 << 2.2;
        QTest::newRow("0.5 x 1.0") << 0.5 << 1.0 << 0.75;
        QTest::newRow("1.0 x 1.35") << 1.0 << 1.35 << 1.35;
        QTest::newRow("no device scale") << 0.0 << 1.2 << 1.2;
    }
    void textScale()
    {
        QFETCH(double, device);
        QFETCH(double, extra);
        QFETCH(double, expected);
        QCOMPARE(AppOverlayPlan::textScale(device, extra), expected);
    }

    void rootAppliesTextScale()
    {
        start(2.0);
        m_app->scope()->accessibility()->setExtraTextScale(1.35);
        QCOMPARE(m_app->textScale(), 2.2);
        // The base size is 14 pixels: 14 x 2.2 = 30.8, rounded to 31.
        QCOMPARE(QApplication::font().pixelSize(), qRound(14 * 2.2));
        // Setting both factors to 1.0 shows that the font shrinks again, and it also gives the
        // application font back to later tests.
        m_app->setDeviceTextScale(1.0);
        m_app->scope()->accessibility()->setExtraTextScale(1.0);
        QCOMPARE(QApplication::font().pixelSize(), 14);
    }

    // The first six columns are input, the last three the expected overlays. The signed-out row
    // keeps an owner who is also a manager, to show that being signed out outweighs both. The
    // "owner, AI off" row differs from "owner" in the setting alone and loses only the assistant.
    void overlays_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("tabletType");
        QTest::addColumn<bool>("acting");
        QTest::addColumn<bool>("aiSetting");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("ai");
        QTest::addColumn<bool>("search");
        QTest::newRow("signed out") << false << u"owner"_s << true << QString() << false << true << false << false
                                    << false;
        QTest::newRow("owner") << true << u"owner"_s << false << QString() << false << true << true << true << true;
        QTest::newRow("owner, AI off") << true << u"owner"_s << false << QString() << false << false << true << false
                                       << true;
        QTest::newRow("staff") << true << u"employee"_s << false << QString() << false << true << false << true << true;
        QTest::newRow("manager") << true << u"employee"_s << true << QString() << false << true << true << true << true;
        QTest::newRow("parent") << true << u"parent"_s << false << QString() << false << true << false << false << true;
        // A kiosk has no quick search; the manager tablet's owner home has.
        QTest::newRow("class tablet") << true << u"tablet"_s << false << u"class"_s << false << true << false << false
                                      << false;
        QTest::newRow("all-classes tablet")
            << true << u"tablet"_s << false << u"all_classes"_s << false << true << false << false << false;
        QTest::newRow("manager tablet") << true << u"tablet"_s << false << u"manager"_s << false << true << true
                                        << false << true;
        QTest::newRow("support") << true << u"support_admin"_s << false << QString() << false << true << false << true
                                 << true;
        // The same user as in the row above. Acting adds the emergency button and changes nothing
        // else.
        QTest::newRow("support acting") << true << u"support_admin"_s << false << QString() << true << true << true
                                        << true << true;
    }
    void overlays()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, type);
        QFETCH(bool, manager);
        QFETCH(QString, tabletType);
        QFETCH(bool, acting);
        QFETCH(bool, aiSetting);
        QFETCH(bool, emergency);
        QFETCH(bool, ai);
        QFETCH(bool, search);
        m_prefs->setValue(u"nuvela_show_ai_fab"_s, aiSetting);
        start();
        // The session changes while the app is already running, so the overlays have to follow a
        // live change. The plan is compared first and then the widgets, which separates a wrong
        // decision from one that was not carried out.
        m_session->set({signedIn, type, manager, tabletType, acting});
        const OverlayPlan plan = m_app->overlayPlan();
        QCOMPARE(plan.searchBar, search);
        // With the quick search the pages start 52 pixels lower. The same number is checked in the
        // plan here and in the real position of the page area below.
        QCOMPARE(plan.topInset, search ? 52 : 0);
        QCOMPARE(plan.emergencyButton, emergency);
        QCOMPARE(plan.aiButton, ai);
        QCOMPARE(m_app->emergencyButton()->isVisible(), emergency);
        QCOMPARE(m_app->aiButton()->isVisible(), ai);
        QCOMPARE(m_app->pageArea()->y(), search ? 52 : 0);
        QCOMPARE(m_app->searchBar()->isActive(), search);
        QVERIFY(m_app->pushHealthBanner());
    }

    // The floating buttons keep clear of what the page shown names (its
    // bottom strip, a drawer docked at the start side) and hide while it
    // asks; a dialog's backdrop covers them and the quick-search bar.
    void floatingButtonsKeepClearAndDialogsCoverThem()
    {
        start();
        m_session->set({true, u"owner"_s, false, QString(), false});
        FloatingButtonArea::Clearance clearance;
        clearance.start = 120;
        clearance.bottom = 64;
        auto *home = new QWidget;
        // The callback holds the local variable by reference, so later changes to `clearance` show
        // the next time it is asked. The page therefore has to be popped before this function
        // returns.
        FloatingButtonArea::instance().follow(home, [&clearance] { return clearance; });
        m_app->navigator()->push(home, {u"/home"_s});
        QTRY_VERIFY(home->isVisible());
        QCoreApplication::processEvents();
        const QRect page(home->mapTo(m_app.get(), QPoint(0, 0)), home->size());
        const QRect free = page.adjusted(0, 0, -120, -64); // right to left: the start side is the right
        QWidget *emergency = m_app->emergencyButton();
        QVERIFY(emergency->isVisible());
        QVERIFY2(free.contains(QRect(emergency->mapTo(m_app.get(), QPoint(0, 0)), emergency->size())),
                 "the emergency button lies outside the free area");
        // They rest in the band across the bottom of the free area: the
        // emergency button in the lower left corner, the assistant in the
        // lower right one (92 % across, as low as it goes).
        QWidget *ai = m_app->aiButton();
        QVERIFY(ai->isVisible());
        // The expected centre is worked out inside a rectangle of the free area's size and then
        // moved by its top left corner into window coordinates.
        QCOMPARE(m_app->aiFab()->centre(),
                 QPointF(free.topLeft()) + ai_fab::centreFor(ai_fab::initialPosition(), QSizeF(free.size())));
        QVERIFY(free.contains(m_app->aiFab()->button()->geometry().translated(ai->mapTo(m_app.get(), QPoint(0, 0)))));
        const QRect emergencyAt(emergency->mapTo(m_app.get(), QPoint(0, 0)), emergency->size());
        // The button keeps 12 pixels from the left and the lower edge of the free area. QRect
        // edges name the last pixel inside, on both sides of the comparison, so no correction by
        // one is needed.
        QCOMPARE(emergencyAt.left(), free.left() + 12);
        QCOMPARE(emergencyAt.bottom(), free.bottom() - 12);
        QVERIFY(emergencyAt.right() < ai->mapTo(m_app.get(), QPoint(0, 0)).x());
        QVERIFY(m_app->aiFab()->centre().y() > free.bottom() - FloatingButtonArea::kListRoom);

        // A button of the page's own in the lower left corner lifts the
        // emergency button above it; the assistant stays in its corner.
        const QPointF aiAt = m_app->aiFab()->centre();
        auto *own = new QPushButton(u"+"_s, home);
        // Placed right where the emergency button rests: it spans 16 to 72 pixels from the left
        // and 140 to 84 pixels above the page's bottom, while the free area ends 64 pixels above
        // it.
        own->setGeometry(16, home->height() - 140, 56, 56);
        own->show();
        FloatingButtonArea::instance().keepAbove(home, own);
        // Compares the lower edge of the emergency button with the upper edge of the page's own
        // one, both in window coordinates.
        QTRY_VERIFY(emergency->mapTo(m_app.get(), QPoint(0, emergency->height())).y()
                    <= own->mapTo(m_app.get(), QPoint(0, 0)).y());
        QCOMPARE(m_app->aiFab()->centre(), aiAt);
        // Hiding the page's button is enough to bring the emergency button back to its old place;
        // no call to notifyChanged() is made.
        own->hide();
        QTRY_COMPARE(emergency->mapTo(m_app.get(), QPoint(0, 0)), emergencyAt.topLeft());

        auto *dialog = new ModalCard(u"שאלה"_s, QString());
        m_app->navigator()->push(dialog, RouteSettings::popup(u"/question"_s));
        QVERIFY(dialog->isVisible());
        coveredBy(dialog);
        m_app->navigator()->pop();

        clearance.hidden = true; // a slide-in drawer opened
        // `clearance` is a plain variable, so nobody sees it change. This call makes the area ask
        // the page again.
        FloatingButtonArea::instance().notifyChanged();
        QTRY_VERIFY(!m_app->emergencyButton()->isVisible());
        QVERIFY(!m_app->aiButton()->isVisible());
        // Takes the page away together with its wish to hide the buttons, so they come back for
        // the page beneath.
        m_app->navigator()->pop();
        QTRY_VERIFY(m_app->emergencyButton()->isVisible());
    }

    // A dialog opened while the pages wait behind the lock screen (as at a
    // start) still lies over the buttons once the pages show; signing out
    // takes the buttons away.
    void dialogOpenedBehindTheLockCoversTheButtons()
    {
        start();
        QWidget *stack = m_app->findChild<QWidget *>(u"NuvelaAppStack"_s);
        QVERIFY(stack);
        // Hiding the stack by hand stands in for the lock screen. The dialog is pushed and the
        // owner signs in while it is hidden, so the buttons become due after the dialog and still
        // have to end up beneath it.
        stack->hide();
        auto *dialog = new ModalCard(u"שאלה"_s, QString());
        m_app->navigator()->push(dialog, RouteSettings::popup(u"/question"_s));
        m_session->set({true, u"owner"_s, false, QString(), false});
        stack->show();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(m_app->aiButton()->isVisible());
        QVERIFY(m_app->emergencyButton()->isVisible());
        coveredBy(dialog);

        m_app->navigator()->pop();
        // A default identity means nobody is signed in.
        m_session->set({});
        QVERIFY(!m_app->aiButton()->isVisible());
        QVERIFY(!m_app->emergencyButton()->isVisible());
    }

    // The bar shows only while the process-wide flag is on and a user is signed in. The test
    // switches on the flag first and then takes away the user with the flag still on, so each
    // condition is seen to hide the bar by itself.
    void searchBarFollowsTheProcessFlag()
    {
        start();
        m_session->set({true, u"owner"_s, false, QString(), false});
        QVERIFY(!m_app->searchBar()->isVisible()); // the splash turned it off
        SearchBarVisibility::instance().setVisible(true);
        QVERIFY(m_app->searchBar()->isVisible());
        m_session->set({});
        QVERIFY(!m_app->searchBar()->isVisible());
        // The flag outlives the app, so it is switched off again for the next test.
        SearchBarVisibility::instance().setVisible(false);
    }

    // Signed out, nothing shows the quick-search bar or the offline strip:
    // the first frame makes neither the bar nor the network watch; the
    // sign-in makes both.
    void signedOutStartMakesNoSearchBarNorNetworkWatch()
    {
        start();
        QTRY_VERIFY(m_app->firstFramePainted());
        // findChild() only looks, so the check cannot itself bring the bar into being.
        QVERIFY(!m_app->findChild<GlobalSearchFab *>());
        QVERIFY(!m_app->scope()->networkFollowAsked());
        m_session->set({true, u"parent"_s, false, QString(), false});
        QVERIFY(m_app->findChild<GlobalSearchFab *>());
        QVERIFY(m_app->scope()->networkFollowAsked());
    }

    void foregroundRetriesPushOnlyWithNavigator()
    {
        start();
        m_app->onForeground();
        // Exactly one retry: the start must not have counted one already.
        QCOMPARE(m_session->retries, 1);
    }

    void accessibilityScreenFromFirstRun()
    {
        start();
        passSplash();
        pushAccessibilitySettingsFirstRun(flow()->currentStep());
        auto *screen = qobject_cast<AccessibilitySettingsScreen *>(m_app->navigator()->currentPage());
        QVERIFY(screen);
        // The slider counts in steps of 5 percent from 100, so its top value of 7 stands for 135%.
        // Set from code, without a pointer holding the handle, the value reaches the settings at
        // once.
        screen->slider()->setValue(screen->slider()->maximum());
        QCOMPARE(screen->valueLabel(), u"135%"_s);
        QCOMPARE(m_app->scope()->accessibility()->extraTextScale(), 1.35);
        QCOMPARE(m_app->textScale(), 1.35);
        saveShot(m_app.get(), u"accessibility_settings"_s);
        m_app->scope()->accessibility()->setExtraTextScale(1.0);
    }

    // The handle follows a drag across several steps, and a click on the
    // track takes the value under the pointer; the window takes the new
    // text size when the handle is let go, not at every step under it.
    void textSizeSliderFollowsTheDragAndTheClick()
    {
        start();
        passSplash();
        pushAccessibilitySettingsFirstRun(flow()->currentStep());
        auto *screen = qobject_cast<AccessibilitySettingsScreen *>(m_app->navigator()->currentPage());
        QVERIFY(screen);
        QSlider *slider = screen->slider();
        // The mouse events below go to the window handle and find the slider by position, so the
        // window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        QWindow *window = m_app->windowHandle();
        // Gives the place of a value in window coordinates, worked out anew at each call.
        const auto at = [slider](int value) { return slider->mapTo(slider->window(), handleCentre(slider, value)); };
        QCOMPARE(slider->value(), 0);

        QTest::mousePress(window, Qt::LeftButton, {}, at(0));
        // One step per move, with the events run in between, so the slider has to keep hold of the
        // handle all the way and not just jump to the end. Value 5 stands for 100 + 5 x 5 = 125%.
        for (int value = 1; value <= 5; ++value) {
            QTest::mouseMove(window, at(value));
            QCoreApplication::processEvents();
        }
        QCOMPARE(screen->valueLabel(), u"125%"_s);
        // The window is not restyled under the pointer that holds the handle.
        QCOMPARE(m_app->scope()->accessibility()->extraTextScale(), 1.0);
        // Letting go is what passes the size on: the scale goes from 1.0 straight to 1.25, without
        // the steps between.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(5));
        QCoreApplication::processEvents();
        QCOMPARE(slider->value(), 5);
        QCOMPARE(m_app->scope()->accessibility()->extraTextScale(), 1.25);

        // A click away from the handle takes the value at that point, from 5 directly to 2, which
        // is 110%. Press and release come together here, so the scale follows at once.
        QTest::mouseClick(window, Qt::LeftButton, {}, at(2));
        QCoreApplication::processEvents();
        QCOMPARE(slider->value(), 2);
        QCOMPARE(screen->valueLabel(), u"110%"_s);
        QCOMPARE(m_app->scope()->accessibility()->extraTextScale(), 1.1);
        // Brings the application font back to its normal size before the next test.
        m_app->scope()->accessibility()->setExtraTextScale(1.0);
    }
};

NUVELA_TEST_MAIN(TestFirstRunFlow)
#include "tst_first_run_flow.moc"

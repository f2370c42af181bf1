/*
 * Checks the widgets and helpers that many screens share: delayed rebuilds, cut labels, avatars,
 * icons, bars, buttons, cards and the offline notice. Plain helpers are called directly on rows of
 * data, while widgets are driven through their setters and then asked for their colours, sizes and
 * geometry. Each slot builds what it needs and shares no member with the others, so their order
 * does not matter. Where work is put off to the event loop, a slot polls for the expected state or
 * waits briefly to show that nothing more happens.
 */
#include "services/shell/connectivity_service.h"
#include "support/test_main.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/person_avatar.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/offline_banner.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestSharedWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Requests of one turn run once, a hidden view waits until it is shown,
    // and a held request waits for the next request after the hold ends.
    void deferredRebuildRunsOncePerTurnOnScreenOnly()
    {
        QWidget view;
        int rebuilds = 0;
        bool holding = false;
        // Both functions refer to the counter and the flag above, so those, and the view, are
        // declared first and outlive this object.
        DeferredRebuild deferred(
            &view, [&] { ++rebuilds; }, [&] { return holding; });

        // The view has never been shown, so the turn that follows runs nothing, but the request is
        // kept.
        deferred.request();
        deferred.request();
        QCoreApplication::processEvents();
        QCOMPARE(rebuilds, 0); // not on screen
        QVERIFY(deferred.pending());
        // Showing the view is enough to run what was waiting, and the two requests make one
        // rebuild.
        view.show();
        QTRY_COMPARE(rebuilds, 1);
        QVERIFY(!deferred.pending());

        for (int i = 0; i < 5; ++i)
            deferred.request();
        QTRY_COMPARE(rebuilds, 2);
        // QTRY_COMPARE returns as soon as the count reaches 2 and would miss a third rebuild; the
        // wait gives one time to show up.
        QTest::qWait(20);
        QCOMPARE(rebuilds, 2);

        holding = true;
        deferred.request();
        QTest::qWait(20);
        QCOMPARE(rebuilds, 2);
        // Clearing the flag starts nothing by itself, because the object asks for it only when it
        // is about to rebuild. The held request and the new one then count as one, so the total
        // goes from 2 to 3.
        holding = false;
        deferred.request();
        QTRY_COMPARE(rebuilds, 3);

        deferred.request();
        // Calling done() withdraws the request made just before, so the count stays at 3.
        deferred.done(); // the view rebuilt by itself before the turn ended
        QTest::qWait(20);
        QCOMPARE(rebuilds, 3);
    }

    // The lines a label keeps for a width follow its text and its font:
    // what it draws and the height it asks for are those of now.
    void elidedLabelFollowsItsTextAndFont()
    {
        const QString words = u"שלוש מילים כאן ועוד שלוש מילים שם"_s;
        ElidedLabel label(words, 2);
        label.setStyleSheet(u"font-size: 12px;"_s);
        // A font size from a style sheet reaches font() only when the widget is polished. Without
        // this the width below would be measured with the old font.
        label.ensurePolished();
        // Two thirds of the length on one line: a text 180 wide gets 120, too little for one line
        // but enough for two.
        const int width = QFontMetrics(label.font()).horizontalAdvance(words) * 2 / 3;
        // The free function works the lines out afresh and serves as the reference for what the
        // label has kept.
        QCOMPARE(label.linesFor(width), elidedLines(words, label.font(), width, 2));
        QCOMPARE(label.linesFor(width).size(), 2);
        const int twoLines = label.heightForWidth(width);

        // The width stays the same, so lines kept by width alone would still be those of the long
        // text.
        label.setText(u"קצר"_s);
        QCOMPARE(label.linesFor(width), QStringList{u"קצר"_s});
        QVERIFY(label.heightForWidth(width) < twoLines);

        label.setText(words);
        QCOMPARE(label.heightForWidth(width), twoLines);
        // At half the font size the text needs about half its former length, which fits into two
        // thirds of it, so one line is left.
        label.setStyleSheet(u"font-size: 6px;"_s);
        label.ensurePolished();
        QCOMPARE(label.linesFor(width), elidedLines(words, label.font(), width, 2));
        QCOMPARE(label.linesFor(width).size(), 1);
        QVERIFY(label.heightForWidth(width) < twoLines);
        QFont big = label.font();
        big.setPixelSize(18);
        // The sheet is cleared first, because a font size set there would win over setFont().
        label.setStyleSheet({});
        label.setFont(big);
        QCOMPARE(label.linesFor(width), elidedLines(words, big, width, 2));
    }

    // The name is trimmed before its first letter is taken and put in upper case; a name of spaces
    // only gives a question mark.
    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("spaces before") << u"  dana"_s << u"D"_s;
        QTest::newRow("hebrew") << u"נועה"_s << u"נ"_s;
        QTest::newRow("empty") << u"   "_s << u"?"_s;
        // The letter and its accent are two code points but one character to the reader; taking
        // the first code unit alone would lose the accent.
        QTest::newRow("combining mark") << u"e\u0301mile"_s << u"E\u0301"_s;
        // A sequence joined from several code points also has to stay whole.
        QTest::newRow("emoji") << u"👩‍👧 family"_s << u"👩‍👧"_s;
    }
    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(PersonAvatar::initialFor(name), initial);
    }

    // Spaces are trimmed first. Two leading slashes then get https, one slash gets the site in
    // front, and a path without a slash is left as it is.
    void avatarAddress_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("resolved");
        // Taken from the build setting, so the expected address follows whatever site the build is
        // made for.
        const QString site = QString::fromUtf8(NUVELA_SITE_URL);
        QTest::newRow("two slashes") << u"//cdn.example/a.jpg"_s << u"https://cdn.example/a.jpg"_s;
        QTest::newRow("one slash") << u"/wp-content/a.jpg"_s << site + u"/wp-content/a.jpg"_s;
        QTest::newRow("relative") << u"images/a.jpg"_s << u"images/a.jpg"_s;
        QTest::newRow("https") << u" https://x.example/a.png "_s << u"https://x.example/a.png"_s;
        QTest::newRow("spaces only") << u"   "_s << QString();
    }
    void avatarAddress()
    {
        QFETCH(QString, given);
        QFETCH(QString, resolved);
        QCOMPARE(PersonAvatar::resolvePhotoUrl(given), resolved);
    }

    void avatarWithoutPhotoShowsInitial()
    {
        // The last argument is a radius: 20 gives a widget of 40 by 40. With an empty address
        // nothing is loaded, so the initial is there at once.
        PersonAvatar avatar(u"רון"_s, QString(), 20);
        QCOMPARE(avatar.size(), QSize(40, 40));
        QVERIFY(!avatar.isLoading());
        QCOMPARE(avatar.initial(), u"ר"_s);
    }

    // A camera's photo is held no larger than the widest view needs; small
    // pictures keep their size, and data that are no picture give none.
    void picturesAreDecodedNoLargerThanNeeded_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("held");
        // The longer side is brought down to 2048 and the other follows: 4096 by 1024 is halved,
        // and 1500 by 3000 becomes 1500 * 2048 / 3000 = 1024 wide. The 96 by 96 picture is under
        // the limit and is not enlarged.
        QTest::newRow("wide photo") << QSize(4096, 1024) << QSize(2048, 512);
        QTest::newRow("tall photo") << QSize(1500, 3000) << QSize(1024, 2048);
        QTest::newRow("avatar") << QSize(96, 96) << QSize(96, 96);
    }
    void picturesAreDecodedNoLargerThanNeeded()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, held);
        QImage image(stored, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file ending to tell it from.
        QVERIFY(image.save(&png, "PNG"));
        QCOMPARE(NetworkImageCache::decode(png.data()).size(), held);
        QVERIFY(NetworkImageCache::decode(QByteArray("no picture")).isNull());
    }

    void layoutIcons()
    {
        QCOMPARE(uiLayoutIconKeys().size(), 28);
        // Keys must match exactly: another case, a space in front or an empty name all fall back
        // to the menu icon.
        QCOMPARE(uiLayoutIconName(u"home"_s), u"home"_s);
        QCOMPARE(uiLayoutIconName(u"Home"_s), u"menu"_s);
        QCOMPARE(uiLayoutIconName(u" home"_s), u"menu"_s);
        QCOMPARE(uiLayoutIconName(QString()), u"menu"_s);
        // Every key has its own bundled glyph.
        for (const QString &key : uiLayoutIconKeys() + QStringList{u"menu"_s})
            QVERIFY2(QFile::exists(u":/icons/"_s + key + u".svg"_s), qPrintable(key));
        QVERIFY(!uiLayoutIconFromKey(u"cake"_s).pixmap(24, 24).toImage().isNull());

        // Parsed glyphs and drawn pixmaps are kept: each colour, size and
        // mode still gets its own drawing.
        auto colours = [](const QImage &image) {
            // Only fully opaque pixels count. The smoothed edges of a glyph are partly transparent
            // and would add shades, so an icon drawn in one colour gives exactly one entry.
            QSet<QRgb> seen;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255)
                        seen.insert(image.pixel(x, y) & 0xFFFFFF);
            return seen;
        };
        // Same glyph and size in two colours: if drawings were kept without regard to colour, the
        // second icon would come out red.
        const QIcon red = appIcon(u"home"_s, QColor(0xFF0000));
        const QIcon blue = appIcon(u"home"_s, QColor(0x0000FF));
        // The first round draws and the second asks for the same again, so a kept drawing is held
        // to the same result as a new one.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(colours(red.pixmap(24, 24).toImage()), QSet<QRgb>{0xFF0000});
            QCOMPARE(colours(blue.pixmap(24, 24).toImage()), QSet<QRgb>{0x0000FF});
            QCOMPARE(red.pixmap(48, 48).size(), QSize(48, 48));
            // A disabled icon has no fully opaque pixel, so its set is empty; a drawing kept for
            // the normal mode would show up here as red.
            QVERIFY(colours(red.pixmap(QSize(24, 24), QIcon::Disabled).toImage()).isEmpty());
        }
        // No room for the icon: nothing drawn, and no painter on an empty picture.
        QTest::failOnWarning(QRegularExpression(u"QPainter"_s));
        for (const QSize &none : {QSize(0, 0), QSize(24, 0), QSize(0, 24)})
            QVERIFY(red.pixmap(none).isNull());
    }

    void appBarHeightAndBackArrow()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.show();
        auto *first = new NuvelaAppBar(u"ראשי"_s);
        navigator.push(first, {u"first"_s});
        // The first page has nothing to go back to, so its bar shows no arrow.
        QVERIFY(!first->backButton()->isVisible());

        auto *page = new QWidget;
        auto *bar = new NuvelaAppBar(u"פרטים"_s, page);
        auto *tabs = new QLabel(u"tabs"_s);
        tabs->setFixedHeight(48);
        bar->setBottom(tabs);
        // The bar's own 56 plus the 48 of the tabs.
        QCOMPARE(bar->preferredHeight(), 104);
        navigator.push(page, {u"second"_s});
        QTRY_VERIFY(bar->backButton()->isVisible());
        // The switch hides the arrow although there is a page to go back to. It is turned on again
        // because the click below needs the arrow.
        bar->setAutomaticallyImplyLeading(false);
        QVERIFY(!bar->backButton()->isVisible());
        bar->setAutomaticallyImplyLeading(true);
        bar->backButton()->click();
        QCOMPARE(navigator.depth(), 1);

        // A title of three lines (the staff home's name, daycare and role)
        // makes the bar taller rather than cutting its last line.
        auto *title = new QWidget;
        auto *lines = new QVBoxLayout(title);
        // No margins and no spacing, so the title is exactly as high as its three labels.
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        QLabel *last = nullptr;
        for (const QString &text : {u"דנה אברהם"_s, u"גן נובלה הדגמה"_s, u"כובע: עובד/ת"_s}) {
            last = new QLabel(text);
            last->setStyleSheet(u"font-size: 16px;"_s);
            lines->addWidget(last);
        }
        auto *tall = new QWidget;
        auto *tallColumn = new QVBoxLayout(tall);
        tallColumn->setContentsMargins(0, 0, 0, 0);
        auto *titled = new NuvelaAppBar(title, tall);
        tallColumn->addWidget(titled);
        // The stretch takes up the rest of the page, so the bar's height is its own and not what
        // the layout had left over.
        tallColumn->addStretch();
        navigator.push(tall, {u"third"_s});
        // Lets the layout run; before that the heights and positions read below would not be those
        // of the shown page.
        QCoreApplication::processEvents();
        QVERIFY(titled->preferredHeight() > NuvelaAppBar::kBarHeight);
        QVERIFY(titled->height() >= titled->preferredHeight());
        // The label's rectangle is moved into the bar's coordinates, so containment means that the
        // last line is not cut.
        QVERIFY(titled->rect().contains(QRect(last->mapTo(titled, QPoint(0, 0)), last->size())));
    }

    void customButtonLoadingCannotBePressed()
    {
        CustomButton button(u"שלח"_s);
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QCOMPARE(button.height(), CustomButton::kHeight);
        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        // The caption is only put away while loading; the same text is back as soon as loading
        // ends.
        QVERIFY(button.text().isEmpty());
        button.click();
        QCOMPARE(clicked.count(), 0);
        button.setLoading(false);
        QCOMPARE(button.text(), u"שלח"_s);
        // A second reason to be inactive, kept apart from loading: the button is disabled although
        // it no longer loads.
        button.setDisabledFlag(true);
        QVERIFY(!button.isEnabled());
    }

    void customButtonStyles()
    {
        const QColor main(0xFF7C9EB2);
        const QColor pink(0xFFE8A8A8);
        // Filled, without a colour: the main colour under a white caption;
        // inactive, only the background fades to 60 %.
        CustomButton filled(u"רשום נוכחות"_s);
        QCOMPARE(filled.fillColor(), main);
        QCOMPARE(filled.captionColor(), QColor(Qt::white));
        filled.setDisabledFlag(true);
        // Compared as a whole percentage, because the stored alpha is rounded and need not be
        // exactly 0.6.
        QCOMPARE(qRound(filled.fillColor().alphaF() * 100), 60);
        // rgb() leaves the alpha out, so this shows that the fade changes the opacity and not the
        // colour itself.
        QCOMPARE(filled.fillColor().rgb(), main.rgb());
        QCOMPARE(filled.captionColor(), QColor(Qt::white));
        filled.setDisabledFlag(false);
        filled.setLoading(true);
        QCOMPARE(qRound(filled.fillColor().alphaF() * 100), 60);
        QCOMPARE(filled.spinnerColor(), QColor(Qt::white));

        // Outlined in its own colour: loading keeps the full border, shows the
        // spinner in the main colour and takes no press.
        CustomButton outlined(u"התנתקות"_s);
        outlined.setOutlined(true);
        outlined.setColor(pink);
        QSignalSpy clicked(&outlined, &QPushButton::clicked);
        outlined.setLoading(true);
        QCOMPARE(outlined.spinnerColor(), main);
        QCOMPARE(outlined.borderColor(), pink);
        QVERIFY(outlined.text().isEmpty());
        // Both ways in are tried, a real mouse click and a click() from code, and neither may send
        // the signal while loading.
        QTest::mouseClick(&outlined, Qt::LeftButton);
        outlined.click();
        QCOMPARE(clicked.count(), 0);

        // Disabled outlined: border and caption at half.
        outlined.setLoading(false);
        outlined.setDisabledFlag(true);
        QCOMPARE(qRound(outlined.borderColor().alphaF() * 100), 50);
        QCOMPARE(qRound(outlined.captionColor().alphaF() * 100), 50);
        QCOMPARE(outlined.captionColor().rgb(), pink.rgb());
        QCOMPARE(outlined.fillColor(), QColor(Qt::transparent));
        outlined.setDisabledFlag(false);
        QCOMPARE(outlined.captionColor(), pink);
        // The one click that counts. It also shows that the spy is connected, so the zero above
        // was a real result.
        outlined.click();
        QCOMPARE(clicked.count(), 1);
    }

    // A button brought to a look by way of others wears the sheet of one
    // made in that look: a sheet is set again only when the look changes,
    // never left behind when it does.
    void customButtonSheetFollowsItsLook()
    {
        const QColor pink(0xFFE8A8A8);
        // Brought to each look by the shortest way; its sheets are the reference for the button
        // that takes detours below.
        CustomButton direct(u"שמירה"_s);
        direct.setOutlined(true);
        direct.setColor(pink);
        const QString outlinedPink = direct.styleSheet();
        direct.setDisabledFlag(true);
        const QString outlinedPinkDisabled = direct.styleSheet();
        // If the two sheets were equal, the comparisons after setDisabledFlag() below could not
        // tell a stale sheet from a new one.
        QVERIFY(outlinedPinkDisabled != outlinedPink);
        const QString filledMain = CustomButton(u"שמירה"_s).styleSheet();

        // The pink is set while the button is still filled, and it then goes outlined, loading and
        // back. Whatever it wore on the way must not show in the end.
        CustomButton button(u"שמירה"_s);
        button.setColor(pink);
        button.setOutlined(true);
        button.setLoading(true);
        button.setLoading(false);
        QCOMPARE(button.styleSheet(), outlinedPink);
        button.setDisabledFlag(true);
        QCOMPARE(button.styleSheet(), outlinedPinkDisabled);
        button.setDisabledFlag(false);
        QCOMPARE(button.styleSheet(), outlinedPink);
        button.setOutlined(false);
        // Naming the main colour must give the same sheet as never setting a colour.
        button.setColor(QColor(AppTheme::kMain));
        QCOMPARE(button.styleSheet(), filledMain);
    }

    // A card without a title begins with its text; actions that fit stand
    // side by side, and ones too wide for a narrow box stand one under the
    // other (the main one on top), none cut at the box's edge.
    void modalCardLaysOutItsTitleAndActions_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("short actions") << u"מחיקה"_s << u"מחק"_s << false;
        QTest::newRow("no title") << QString() << u"מחק"_s << false;
        QTest::newRow("long main action") << QString() << u"אישור — אין לי ידיעה על אלרגיות אצל הילד"_s << true;
    }
    // The box gets its text and two buttons from outside, and the geometry is read once the card
    // is on screen.
    void modalCardLaysOutItsTitleAndActions()
    {
        QFETCH(QString, title);
        QFETCH(QString, yes);
        QFETCH(bool, stacked);
        ModalCard card(title, QString());
        card.setLayoutDirection(Qt::RightToLeft);
        auto *text = new QLabel(u"לא סומנו אלרגיות ולא הוזן טקסט."_s, card.box());
        text->setWordWrap(true);
        card.body()->addWidget(text);
        auto *no = new QPushButton(u"חזרה לעריכה"_s, card.box());
        auto *main = new QPushButton(yes, card.box());
        card.actions()->addWidget(no);
        // The main action is added last in every row, yet in the stacked case it has to end up on
        // top, so the order there is not simply that of adding.
        card.actions()->addWidget(main);
        // 360 is wide enough for two short captions side by side but not for the long one beside
        // the other button.
        card.resize(360, 640);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        // The title label is made even for an empty title and is only hidden then, so this pointer
        // is valid in every row.
        auto *titleLabel = card.box()->findChild<QLabel *>(u"ModalCardTitle"_s);
        QCOMPARE(titleLabel->isVisible(), !title.isEmpty());
        // A hidden title must leave no gap: the text has to start at the box's top margin, with
        // one pixel of tolerance.
        if (title.isEmpty())
            QVERIFY2(text->geometry().top() <= card.box()->layout()->contentsMargins().top() + 1,
                     "the text opens the box");
        // The buttons are children of the box, so their geometry is in its coordinates and can be
        // held against its rectangle directly.
        const QRect inside = card.box()->rect();
        for (QPushButton *button : {no, main}) {
            QVERIFY2(inside.contains(button->geometry()), qPrintable(button->text()));
            // Staying inside is not enough: a button squeezed below its size hint would cut its
            // caption.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
        if (stacked)
            QVERIFY(main->geometry().bottom() < no->geometry().top());
        else
            QCOMPARE(main->geometry().top(), no->geometry().top());
    }

    void offlineBanner()
    {
        // With no source of its own the service changes only through apply(), so the machine's
        // real network has no say. It is declared before the widgets that use it and outlives
        // them.
        ConnectivityService connectivity(nullptr, ConnectivityService::Source::none);
        QWidget home;
        // Made on the heap with `home` as its parent, which deletes it; the reference only spares
        // the arrows.
        auto &banner = *new OfflineBanner(&home, &connectivity);
        home.show();
        QVERIFY(!banner.isVisible());
        // The banner follows within this call, so it can be checked on the next line without
        // waiting.
        connectivity.apply(QNetworkInformation::Reachability::Disconnected);
        QVERIFY(banner.isVisible());
        QCOMPARE(banner.text(), u"אין חיבור לאינטרנט — פעולות נשמרות מקומית"_s);
        // With a count the text names it; the banner above, with nothing waiting, uses the wording
        // without a number.
        QCOMPARE(OfflineBanner::textFor(3), u"אין חיבור לאינטרנט — 3 פעולות נשמרות מקומית"_s);
        connectivity.apply(QNetworkInformation::Reachability::Online);
        QVERIFY(!banner.isVisible());
    }
};

NUVELA_TEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"

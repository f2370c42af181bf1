// The rules every control follows once the root installs the policy: the
// wheel over a value that does not hold the focus scrolls the page, a month
// grid turns its month only by its arrows and keeps its selected day in the
// month shown, multi-line fields and labels keep to their widget's
// direction, filled fields show their beginning, calendars grey the days they
// refuse, and pop-ups stay in the window. Wheel notches are sent as the
// window system sends them (spontaneous), so Qt's own focus-by-wheel and
// passing-up run as in the real window.

#include "theme/theme.h"
#include "widgets/base/control_policy.h"
#include "widgets/calendars/calendar_month_view.h"

#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// One notch of the wheel (downwards) over `target`'s centre, delivered to the
// deepest widget there as the window system delivers it.
void wheelOver(QWidget *target, int notches = -1)
{
    QWidget *window = target->window();
    const QPoint inWindow = target->mapTo(window, target->rect().center());
    QWidget *receiver = window->childAt(inWindow);
    if (!receiver)
        receiver = window;
    const QPointF local = receiver->mapFrom(window, inWindow);
    const QPointF global = receiver->mapToGlobal(local);
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent would clear the mark; notify keeps it, as QTest's own
    // key and mouse events do.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(receiver, &wheel);
}

// A right-to-left page taller than its window, with `control` in the middle.
struct ScrolledPage {
    QWidget window;
    QScrollArea *scroll = nullptr;
    QWidget *page = nullptr;
    QVBoxLayout *column = nullptr;

    ScrolledPage()
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(500, 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        page = new QWidget;
        column = new QVBoxLayout(page);
        column->addSpacing(300);
    }

    void add(QWidget *control) { column->addWidget(control); }

    void show()
    {
        column->addSpacing(1200);
        scroll->setWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        scroll->verticalScrollBar()->setValue(150);
    }

    int scrolled() const { return scroll->verticalScrollBar()->value(); }
};

QColor foregroundOf(const QCalendarWidget *calendar, const QDate &day)
{
    return calendar->dateTextFormat(day).foreground().color();
}

} // namespace

class TestControlPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        ControlPolicy::install(qApp);
        QVERIFY(ControlPolicy::isInstalled());
    }

    void wheelScrollsThePageUntilTheControlHasTheFocus_data()
    {
        QTest::addColumn<std::function<QWidget *()>>("make");
        QTest::addColumn<std::function<QString(QWidget *)>>("value");
        QTest::newRow("drop-down") << std::function<QWidget *()>([] {
            auto *box = new QComboBox;
            box->addItems({u"יהודי"_s, u"דרוזי"_s, u"מוסלמי"_s, u"נוצרי"_s});
            return box;
        }) << std::function<QString(QWidget *)>([](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); });
        QTest::newRow("number") << std::function<QWidget *()>([] {
            auto *spin = new QSpinBox;
            spin->setRange(0, 50);
            spin->setValue(20);
            return spin;
        }) << std::function<QString(QWidget *)>([](QWidget *w) { return static_cast<QSpinBox *>(w)->text(); });
        QTest::newRow("date") << std::function<QWidget *()>([] {
            return new QDateEdit(QDate(2026, 12, 25));
        }) << std::function<QString(QWidget *)>([](QWidget *w) { return static_cast<QDateEdit *>(w)->text(); });
        QTest::newRow("time") << std::function<QWidget *()>([] {
            return new QTimeEdit(QTime(7, 30));
        }) << std::function<QString(QWidget *)>([](QWidget *w) { return static_cast<QTimeEdit *>(w)->text(); });
        QTest::newRow("slider") << std::function<QWidget *()>([] {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(80, 200);
            slider->setValue(100);
            return slider;
        }) << std::function<QString(QWidget *)>([](QWidget *w) {
            return QString::number(static_cast<QSlider *>(w)->value());
        });
    }

    void wheelScrollsThePageUntilTheControlHasTheFocus()
    {
        QFETCH(std::function<QWidget *()>, make);
        QFETCH(std::function<QString(QWidget *)>, value);
        ScrolledPage page;
        QWidget *control = make();
        page.add(control);
        page.show();
        const QString before = value(control);
        const int top = page.scrolled();

        wheelOver(control);
        wheelOver(control);
        QCOMPARE(value(control), before);
        QVERIFY2(page.scrolled() > top, "the page scrolls on under the pointer");
        QVERIFY2(!control->hasFocus(), "the wheel gives no focus");

        // A click (or the keyboard) gives the focus; then the wheel is meant.
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());
        const int held = page.scrolled();
        wheelOver(control);
        QVERIFY(value(control) != before);
        QCOMPARE(page.scrolled(), held);
    }

    void monthGridTurnsOnlyByItsArrowsAndKeepsTheSelectedDayInTheMonth()
    {
        ScrolledPage page;
        auto *month = new CalendarMonthView;
        month->setSelectedDate(QDate(2026, 12, 31));
        month->setCurrentPage(2026, 12);
        auto *header = new CalendarMonthHeader(month);
        page.add(header);
        page.add(month);
        QList<QDate> selectedWhenTurned;
        connect(month, &QCalendarWidget::currentPageChanged, month,
                [&] { selectedWhenTurned.append(month->selectedDate()); });
        page.show();
        const int top = page.scrolled();

        // Five notches over the grid, then the same with the grid focused.
        for (int i = 0; i < 5; ++i)
            wheelOver(month);
        month->setFocus(Qt::MouseFocusReason);
        wheelOver(month, 1);
        QCOMPARE(month->shownMonth(), QDate(2026, 12, 1));
        QVERIFY(page.scrolled() > top);
        QCOMPARE(header->title()->text(), u"דצמבר 2026"_s);

        // The arrows turn it; the selected day follows into the month shown,
        // before the screens hear of the turn.
        header->nextButton()->click();
        QCOMPARE(month->shownMonth(), QDate(2027, 1, 1));
        QCOMPARE(month->selectedDate(), QDate(2027, 1, 31));
        header->nextButton()->click();
        QCOMPARE(month->selectedDate(), QDate(2027, 2, 28));
        header->previousButton()->click();
        header->previousButton()->click();
        QCOMPARE(month->selectedDate(), QDate(2026, 12, 28));
        QCOMPARE(selectedWhenTurned,
                 (QList<QDate>{QDate(2027, 1, 31), QDate(2027, 2, 28), QDate(2027, 1, 28), QDate(2026, 12, 28)}));
        // A day picked in the month stays picked.
        month->setSelectedDate(QDate(2026, 12, 25));
        QCOMPARE(month->selectedDate(), QDate(2026, 12, 25));
    }

    void multiLineFieldsWriteFromTheirWidgetsLeadingEdge_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text field") << false;
        QTest::newRow("rich text field") << true;
    }
    void multiLineFieldsWriteFromTheirWidgetsLeadingEdge()
    {
        QFETCH(bool, rich);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(500, 300);
        auto *column = new QVBoxLayout(&window);
        QAbstractScrollArea *field = nullptr;
        std::function<QRect()> caret;
        std::function<void(const QString &)> write;
        if (rich) {
            auto *edit = new QTextEdit;
            caret = [edit] { return edit->cursorRect(); };
            write = [edit](const QString &text) {
                edit->setPlainText(text);
                edit->moveCursor(QTextCursor::Start);
            };
            field = edit;
        } else {
            auto *edit = new QPlainTextEdit;
            caret = [edit] { return edit->cursorRect(); };
            write = [edit](const QString &text) {
                edit->setPlainText(text);
                edit->moveCursor(QTextCursor::Start);
            };
            field = edit;
        }
        column->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Where the caret stands once the field is drawn (a plain field lays
        // its lines out as it draws them).
        const auto caretX = [&] {
            field->viewport()->repaint();
            return caret().center().x();
        };
        const auto caretNearRight = [&] { return caretX() > field->viewport()->width() * 3 / 4; };
        QVERIFY2(caretNearRight(), "an empty field starts at the right");
        write(u"3 ילדים חזרו"_s);
        QVERIFY2(caretNearRight(), "a line that begins with a number still starts at the right");
        write(u"OK, הילדה נפלה בחצר"_s);
        QVERIFY2(caretNearRight(), "a line that begins with a Latin word still starts at the right");

        // A field the screen lays out left to right writes from the left.
        field->setLayoutDirection(Qt::LeftToRight);
        write(u"3 ילדים חזרו"_s);
        QVERIFY(caretX() < field->viewport()->width() / 4);
        if (!rich)
            test::saveShot(&window, u"control_policy_text_area"_s);
    }

    void labelsKeepToTheirWidgetsEdgeWhateverTheirFirstLetter()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(400, 200);
        auto *column = new QVBoxLayout(&window);
        auto *phone = new QLabel(u"0501234567"_s);
        auto *title = new QLabel(u"Firebase — התראות"_s);
        title->setWordWrap(true);
        auto *centred = new QLabel(u"12"_s);
        centred->setAlignment(Qt::AlignCenter);
        auto *digits = new QLabel(u"03-1234567"_s);
        for (QLabel *label : {phone, title, centred, digits})
            column->addWidget(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(phone->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
        QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
        QCOMPARE(centred->alignment(), Qt::AlignCenter);
        // An alignment set after the label was shown, and a label turned
        // left to right, follow too.
        phone->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        phone->repaint();
        QCOMPARE(phone->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
        digits->setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(digits->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
        // The text is drawn at the right.
        const QImage shot = phone->grab().toImage();
        int leftmost = shot.width();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 160)
                    leftmost = std::min(leftmost, x);
        QVERIFY2(leftmost > shot.width() / 2, "the number stands at the right edge");
    }

    void aFieldTheProgramFillsShowsItsBeginning()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(&window);
        auto *mail = new QLineEdit;
        mail->setFixedWidth(120);
        auto *typed = new QLineEdit;
        column->addWidget(mail);
        column->addWidget(typed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Filled while another field holds the focus (a form's first field).
        typed->setFocus();
        mail->setText(u"michal.levi.owner@nuvela.example"_s);
        QCOMPARE(mail->cursorPosition(), 0);
        // Typing keeps the cursor where the typing is, in the field that
        // holds the focus and in one that is handed the keys or an insert.
        QTest::keyClicks(typed, u"abc"_s);
        QCOMPARE(typed->cursorPosition(), 3);
        mail->clear();
        QTest::keyClicks(mail, u"Gps"_s);
        mail->insert(u" map"_s);
        QCOMPARE(mail->text(), u"Gps map"_s);
        QCOMPARE(mail->cursorPosition(), 7);
        // Filled again, it shows its beginning again.
        mail->setText(u"michal.levi.owner@nuvela.example"_s);
        QCOMPARE(mail->cursorPosition(), 0);
    }

    void calendarsGreyTheDaysTheyRefuse()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *calendar = new QCalendarWidget;
        calendar->setDateRange(QDate(2026, 3, 10), QDate(2026, 4, 20));
        calendar->setSelectedDate(QDate(2026, 3, 15));
        column->addWidget(calendar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor refused = QColor::fromRgba(AppTheme::kHandle);
        QCOMPARE(foregroundOf(calendar, QDate(2026, 3, 9)), refused);
        QCOMPARE(foregroundOf(calendar, QDate(2026, 3, 1)), refused);
        QVERIFY(foregroundOf(calendar, QDate(2026, 3, 10)) != refused);
        calendar->setCurrentPage(2026, 4);
        QCOMPARE(foregroundOf(calendar, QDate(2026, 4, 21)), refused);
        QVERIFY(foregroundOf(calendar, QDate(2026, 4, 20)) != refused);
        test::saveShot(&window, u"control_policy_refused_days"_s);
    }

    void popupsStayInsideTheirWindow()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.setGeometry(300, 100, 500, 400);
        auto *column = new QVBoxLayout(&window);
        auto *box = new QComboBox;
        box->addItems({u"אפשרות ארוכה מאוד שאינה נכנסת ברוחב התיבה הצרה שבקצה החלון"_s, u"קצרה"_s});
        box->view()->setMinimumWidth(460);
        box->setFixedWidth(120);
        column->addWidget(box, 0, Qt::AlignLeft | Qt::AlignAbsolute);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QWidget *popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const QRect frame = window.frameGeometry();
        QVERIFY2(popup->frameGeometry().left() >= frame.left(), "no spill past the window's left edge");
        QVERIFY(popup->frameGeometry().right() <= frame.right());
        box->hidePopup();
    }
};

NUVELA_TEST_MAIN(TestControlPolicy)
#include "tst_control_policy.moc"

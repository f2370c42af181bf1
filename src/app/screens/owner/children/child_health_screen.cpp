/*
 * Shows the records of one child as a list of cards, with a round button that opens the sheet for
 * a new one. The base class owns the frame and the loading; a subclass supplies its texts, the
 * request, the look of a card and the add action. The first show starts load(), which waits for
 * fetch() and lets render() choose between spinner, error, empty view and cards. A saved
 * declaration goes through afterSend(), which loads the list again. The coroutines hold the screen
 * in a QPointer, because it can be deleted while they wait.
 */
#include "screens/owner/children/child_health_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "services/children/child_records_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/field_checks.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace cr = child_records;

// The stack's order matters to render(): page 0 is the loading view and page 1 the list.
ChildRecordListScreen::ChildRecordListScreen(Child child, OwnerProvider *owner, Texts texts, QWidget *parent)
    : QWidget(parent),
      m_child(std::move(child)),
      m_owner(owner),
      m_texts(std::move(texts))
{
    setObjectName(m_texts.objectName);
    const QString title = m_texts.titlePrefix + cr::childTitleName(m_child);
    auto *column = page_parts::pageColumn(this, title);
    column->addWidget(owner_card::appBar(title, this));
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(m_texts.loadingLabel));
    QVBoxLayout *list = nullptr;
    m_stack->addWidget(page_parts::scrollingList(m_texts.objectName + u"List"_s, 900, &list));
    m_list = list;
    // The 88 pixels at the bottom let the last card scroll clear of the 56 pixel add button that
    // floats over the list.
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, 88);
    column->addWidget(m_stack, 1);
    ScreenA11y::body(m_stack, title);

    // The button is in no layout; resizeEvent() places it. Its 28px corner radius is half of the
    // fixed 56, which makes it a circle.
    m_add = new QPushButton(this);
    m_add->setObjectName(m_texts.objectName + u"Add"_s);
    m_add->setToolTip(m_texts.addLabel);
    m_add->setAccessibleName(m_texts.addLabel);
    m_add->setIcon(appIcon(u"add_circle"_s, Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add, u"QPushButton { background: @main; border: none; border-radius: 28px; }"_s);
    // openAdd() is virtual and is called through the lambda on a click, when the subclass is fully
    // built.
    connect(m_add, &QPushButton::clicked, this, [this] { openAdd(); });
    page_parts::onRefreshKey(this, [this] { load(); });
    // m_loading starts as true, so this call only selects the spinner. It must not get as far as
    // card(), which is pure virtual while the base constructor runs.
    render();
}

// Show events come again whenever the screen reappears; m_started limits the automatic load to the
// first. Starting here rather than in the constructor also means that the subclass's fetch()
// exists by then. The timer has this screen as its context, so it does nothing once the screen is
// deleted.
void ChildRecordListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

void ChildRecordListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = AppTheme::Space::l;
    // The button sits at the end corner: left in a right-to-left layout, right otherwise. With a
    // width of 400 and a margin of 16, left to right gives x = 400 - 16 - 56 = 328.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - m_add->width();
    m_add->move(x, height() - margin - m_add->height());
    m_add->raise();
}

QCoro::Task<> ChildRecordListScreen::load()
{
    QPointer<ChildRecordListScreen> self(this);
    // An id of 0 stands for no usable child, so the error is shown without sending a request.
    if (m_child.id == 0) {
        m_loading = false;
        m_error = u"מזהה ילד לא תקין"_s;
        render();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    render();
    // The provider is watched separately from the screen, as either may go away during the wait.
    // Without a provider the reply stays empty.
    const QPointer<OwnerProvider> owner(m_owner);
    std::optional<QJsonObject> reply;
    if (owner)
        reply = co_await fetch(owner);
    // Members may be touched again only after this check.
    if (!self)
        co_return;
    m_items = cr::replyList(reply, m_texts.listKey);
    m_loading = false;
    // The provider's error is copied only when no reply came, so an older error is not shown over
    // a good answer.
    if (!reply && owner && owner->error())
        m_error = *owner->error();
    render();
}

// Reports the outcome of a send. The reload is started and not awaited, so the caller goes on
// while the spinner shows.
void ChildRecordListScreen::afterSend(const std::optional<QJsonObject> &reply, const QString &saved)
{
    if (reply) {
        UiBridge::snack(saved, SnackKind::success, 4s);
        load();
    } else if (m_owner && m_owner->error()) {
        UiBridge::snack(*m_owner->error(), SnackKind::failure, 4s);
    }
}

// Rebuilds the list page from m_items and m_error. While loading it returns before touching the
// cards, which stay hidden behind the spinner. The error text appears only when there are no items
// to show.
void ChildRecordListScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    page_parts::clearLayout(m_list);
    if (m_items.isEmpty() && m_error) {
        m_list->addWidget(owner_card::errorLabel(m_texts.objectName + u"Error"_s, *m_error));
    } else if (m_items.isEmpty()) {
        QWidget *empty = page_parts::emptyView(m_texts.emptyIcon, m_texts.emptyText);
        empty->setObjectName(m_texts.objectName + u"Empty"_s);
        // Half the window's height, but at least 200: a 900 pixel window gives 450, a 300 pixel
        // one gives 200.
        empty->setMinimumHeight(std::max(200, window()->height() / 2));
        m_list->addWidget(empty);
    } else {
        for (const QJsonObject &item : std::as_const(m_items))
            m_list->addWidget(card(item));
    }
    // The stretch takes up the spare height, so a few cards stay at the top.
    m_list->addStretch();
    m_stack->setCurrentIndex(1);
}

// ---- Health declarations ----

ChildHealthScreen::ChildHealthScreen(Child child, OwnerProvider *owner, QWidget *parent)
    : ChildRecordListScreen(std::move(child), owner,
                            {u"ChildHealthScreen"_s, u"הצהרות בריאות - "_s, u"טוען הצהרות בריאות"_s, u"health"_s,
                             u"אין הצהרות"_s, u"declarations"_s, u"הצהרת בריאות חדשה"_s},
                            parent)
{
}

// Not a coroutine itself: it passes on the provider's task, which load() awaits.
QCoro::Task<std::optional<QJsonObject>> ChildHealthScreen::fetch(OwnerProvider *owner)
{
    return owner->fetchChildHealthDeclarations(m_child.id);
}

QWidget *ChildHealthScreen::card(const QJsonObject &item)
{
    QFrame *card = owner_card::outlinedCard(u"HealthDeclarationCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(AppTheme::Space::xxs);
    // Takes the first of the three keys that is present and not null. With created_at null and
    // date "2024-05-01", the date is used; with none of them the value is a null one.
    const QJsonValue date = [&item] {
        for (const QString &key : {u"created_at"_s, u"date"_s, u"declared_at"_s})
            if (!item.value(key).isUndefined() && !item.value(key).isNull())
                return item.value(key);
        return QJsonValue();
    }();
    const auto line = [card, column](const QString &name, const QString &text, const QString &style) {
        auto *label = new QLabel(text, card);
        label->setObjectName(name);
        label->setWordWrap(true);
        AppTheme::setStyle(label, style);
        // Digits or Latin alone read left to right; the row keeps them at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(label, 1);
        start->addStretch();
        column->addLayout(start);
    };
    line(u"HealthDeclarationDate"_s, cr::declarationDate(date),
         u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    const QString by = cr::firstPresent(item, {u"declared_by"_s, u"reporter_name"_s});
    if (!by.isEmpty())
        line(u"HealthDeclarationBy"_s, u"מגיש: "_s + by, u"color: @secondaryText; font-size: @fs(13);"_s);
    // The details are optional, and one without text gets no line at all.
    const QString plain = u"color: @text; font-size: @fs(14);"_s;
    if (const QString t = cr::firstPresent(item, {u"temperature"_s}); !t.isEmpty())
        line(u"HealthDeclarationTemperature"_s, u"חום: "_s + t, plain);
    if (const QString s = cr::firstPresent(item, {u"symptoms"_s}); !s.isEmpty())
        line(u"HealthDeclarationSymptoms"_s, u"תסמינים: "_s + s, plain);
    if (const QString n = cr::firstPresent(item, {u"notes"_s}); !n.isEmpty())
        line(u"HealthDeclarationNotes"_s, u"הערות: "_s + n, plain);
    return card;
}

// The returned task is dropped on purpose of the plain void hook: a QCoro task starts at once and
// runs on without its Task object.
void ChildHealthScreen::openAdd()
{
    openAddSheet();
}

QCoro::Task<> ChildHealthScreen::openAddSheet()
{
    QPointer<ChildHealthScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"HealthDeclarationSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    page_parts::addSheetTitle(sheet, u"הצהרת בריאות חדשה"_s, QString(), u"HealthDeclarationSheetClose"_s);
    auto *temperature = new QLineEdit(sheet->panel());
    temperature->setObjectName(u"HealthTemperature"_s);
    temperature->setPlaceholderText(u"חום (מספר)"_s);
    temperature->setAccessibleName(u"חום (מספר)"_s);
    temperature->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *symptoms = new QPlainTextEdit(sheet->panel());
    symptoms->setObjectName(u"HealthSymptoms"_s);
    symptoms->setPlaceholderText(u"תסמינים"_s);
    symptoms->setAccessibleName(u"תסמינים"_s);
    // Heights follow the font: with a line spacing of 18 the symptoms get 18 * 3 + 16 = 70 pixels
    // and the notes 52.
    const int line = symptoms->fontMetrics().lineSpacing();
    symptoms->setFixedHeight(line * 3 + 16);
    auto *notes = new QPlainTextEdit(sheet->panel());
    notes->setObjectName(u"HealthNotes"_s);
    notes->setPlaceholderText(u"הערות"_s);
    notes->setAccessibleName(u"הערות"_s);
    notes->setFixedHeight(line * 2 + 16);
    auto *save = new QPushButton(u"שמור"_s, sheet->panel());
    save->setObjectName(u"HealthDeclarationSave"_s);
    save->setMinimumHeight(44);
    AppTheme::setStyle(save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       u" font-weight: bold; font-size: @fs(15); }"_s);
    // A temperature that cannot be read is refused under its field, and nothing is sent.
    auto *temperatureError = new QLabel(sheet->panel());
    temperatureError->setObjectName(u"HealthTemperatureError"_s);
    AppTheme::setStyle(temperatureError, u"color: @errorStrong; font-size: @fs(12);"_s);
    temperatureError->hide();
    // Updates the error line and returns true when the text has no problem, so it serves both the
    // typing and the save handlers.
    const auto checkTemperature = [temperature, temperatureError] {
        const std::optional<QString> problem = field_checks::problem(field_checks::Format::number, temperature->text());
        temperatureError->setText(problem.value_or(QString()));
        temperatureError->setVisible(problem.has_value());
        return !problem;
    };
    // Typing is checked again only while an error is showing, so a half-typed number is not
    // reported before the first try to save.
    connect(temperature, &QLineEdit::textChanged, temperatureError, [temperatureError, checkTemperature] {
        if (!temperatureError->isHidden())
            checkTemperature();
    });
    connect(save, &QPushButton::clicked, sheet, [sheet, temperature, symptoms, notes, checkTemperature] {
        if (!checkTemperature())
            return;
        // The order of these three texts is a contract with the saver below, which reads them by
        // index.
        sheet->finish(QStringList{temperature->text(), symptoms->toPlainText(), notes->toPlainText()});
    });
    for (QWidget *field : std::initializer_list<QWidget *>{temperature, temperatureError, symptoms, notes, save})
        sheet->content()->addWidget(field);
    // The sheet stays open with what was typed until the declaration is saved.
    sheet->setSaver([self](QVariant answer) -> QCoro::Task<bool> {
        const QStringList fields = answer.toStringList();
        if (!self || fields.size() != 3)
            co_return false;
        // self is read before the coroutine first suspends; captures live in the lambda object,
        // not in the coroutine's frame.
        co_return co_await self->addDeclaration(fields.at(0), fields.at(1), fields.at(2));
    });
    co_await BottomSheet::open(this, sheet, u"/owner/child/health/new"_s);
}

// The texts are taken by value so that the coroutine owns them across the wait. False means no
// reply, or that the screen or the provider was gone.
QCoro::Task<bool> ChildHealthScreen::addDeclaration(QString temperature, QString symptoms, QString notes)
{
    QPointer<ChildHealthScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    if (!owner)
        co_return false;
    const OrderedJson body = cr::declarationBody(temperature, symptoms, notes);
    const OwnerProvider::Reply reply = co_await owner->addChildHealthDeclaration(m_child.id, body.toObject());
    if (!self)
        co_return false;
    afterSend(reply, u"נשמר"_s);
    co_return reply.has_value();
}

} // namespace nuvela

/*
 * Shows one child's development milestones in category tabs and lets the owner change a
 * milestone's status and notes; a second screen lists the children and pushes that record for the
 * one tapped. The record keeps the fetched JSON in m_data: load() fills it, render() picks the
 * loading, error or tabs page from the flags and rebuilds the cards. A card opens the editor
 * sheet, whose saver calls save(), and a successful save starts load() again, so the cards show
 * what the backend returned and not a local edit. The network coroutines hold QPointers and test
 * them after an await, because the screen or the provider may be gone by then.
 */
#include "screens/owner/children/child_development_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "services/children/child_records_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace cr = child_records;

namespace {

// Reads key as text and turns to fallback only when key is absent or null. A key that is there
// keeps its own text even if that is empty: with {"name": null, "title": "Walks"} the result is
// "Walks", while an empty string under "name" stops the search before "title".
QString developmentText(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    const QString first = cr::firstPresent(object, {key});
    if (!first.isEmpty() || (!object.value(key).isUndefined() && !object.value(key).isNull()))
        return first;
    return fallback.isEmpty() ? QString() : cr::firstPresent(object, {fallback});
}

} // namespace

// Builds the whole widget tree once; later changes only swap stack pages and refill the tab lists.
// The request is not sent here but on the first show, and since m_loading starts as true the
// closing render() puts up the loading page.
ChildDevelopmentScreen::ChildDevelopmentScreen(Child child, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_child(std::move(child)),
      m_owner(owner)
{
    setObjectName(u"ChildDevelopmentScreen"_s);
    const QString title = u"התפתחות - "_s + cr::childTitleName(m_child);
    auto *column = page_parts::pageColumn(this, title);
    column->addWidget(owner_card::appBar(title, this));

    // The order of the addWidget calls matters: render() selects pages by number, with 0 for
    // loading, 1 for the error and 2 for the tabs.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען התפתחות"_s));
    m_errorLabel = owner_card::errorLabel(u"ChildDevelopmentError"_s);
    m_stack->addWidget(m_errorLabel);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(u"ChildDevelopmentTabs"_s);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { color: @secondaryText; font-weight: bold; font-size: @fs(14);"
                       u" padding: 10px 14px; background: @surface; border: none; }"
                       u" QTabBar::tab:selected { color: @main; border-bottom: 3px solid @main; }"_s);
    // m_lists gets one layout per tab in the order of developmentTabs(), so a position in m_lists,
    // a tab's index and the argument of tabMilestones() mean the same category. Adding or skipping
    // an entry in only one of them would put cards under the wrong tab.
    for (const cr::DevelopmentTab &tab : cr::developmentTabs()) {
        QVBoxLayout *list = nullptr;
        QScrollArea *scroll = page_parts::scrollingList(u"DevelopmentTab_"_s + tab.key, 900, &list);
        m_lists.append(list);
        m_tabs->addTab(scroll, tab.label);
    }
    m_stack->addWidget(m_tabs);
    column->addWidget(m_stack, 1);
    ScreenA11y::body(m_stack, title);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
}

// Starts the first load when the screen first becomes visible. std::exchange returns the old flag,
// so later shows, such as coming back from a page above, do not fetch again. The zero timer lets
// the show event finish first, and having this as its context cancels the call if the screen is
// destroyed before it fires.
void ChildDevelopmentScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

// Filters the loaded record by the key of the tab's category. An index outside the table, such as
// the -1 that QTabWidget gives when it has no current tab, yields an empty list.
QList<QJsonObject> ChildDevelopmentScreen::tabMilestones(int index) const
{
    const QList<cr::DevelopmentTab> &tabs = cr::developmentTabs();
    if (index < 0 || index >= tabs.size())
        return {};
    return cr::forCategory(cr::allMilestones(m_data), tabs.at(index).key);
}

// Fetches the record and redraws twice: once to show the loading page, once with the result. The
// result replaces m_data even when the request failed, so a failed reload does not leave the old
// milestones on screen.
QCoro::Task<> ChildDevelopmentScreen::load()
{
    QPointer<ChildDevelopmentScreen> self(this);
    // An id of 0 cannot name a stored child, so the error is shown without a request.
    if (m_child.id == 0) {
        m_loading = false;
        m_error = u"מזהה ילד לא תקין"_s;
        render();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    render();
    // A guarded copy, since the provider can be deleted during the await; it is tested again
    // before error() is read.
    const QPointer<OwnerProvider> owner(m_owner);
    std::optional<QJsonObject> reply;
    if (owner)
        reply = co_await owner->getChildDevelopment(m_child.id);
    // If the screen was destroyed while waiting, no member may be touched from here on.
    if (!self)
        co_return;
    m_data = reply;
    m_loading = false;
    // An error is kept only when the provider reports one. A failure without a text leaves m_error
    // empty, and render() then goes on to the tabs with their empty notices.
    if (!reply && owner && owner->error())
        m_error = *owner->error();
    render();
}

// Chooses the page from m_loading, m_error and m_data, in that order, and rebuilds the cards of
// each tab when the tabs are to be shown. It needs the stack and m_lists to be complete, which is
// why the constructor calls it last.
void ChildDevelopmentScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error && !m_data) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    for (int i = 0; i < m_lists.size(); ++i) {
        QVBoxLayout *list = m_lists.at(i);
        // The old cards and the trailing stretch go first; otherwise a reload would add a second
        // set below them.
        page_parts::clearLayout(list);
        const QList<QJsonObject> milestones = tabMilestones(i);
        if (milestones.isEmpty()) {
            QWidget *empty = page_parts::emptyView(u"trending_up"_s, u"אין אבני דרך בקטגוריה זו"_s);
            empty->setObjectName(u"DevelopmentEmpty"_s);
            // The notice takes 35% of the window's height but at least 160 pixels: a window 800
            // high gives 280, one 400 high would give 140 and so gets 160.
            empty->setMinimumHeight(std::max(160, int(window()->height() * 0.35)));
            list->addWidget(empty);
        }
        for (const QJsonObject &milestone : milestones)
            list->addWidget(milestoneCard(milestone));
        // The stretch takes up the spare height, so a few cards stay at the top and are not spread
        // over the page.
        list->addStretch();
    }
    m_stack->setCurrentIndex(2);
}

// Builds one milestone as a push button with a layout of labels inside it, which makes the whole
// card clickable and reachable by keyboard. It has no parent yet; the list layout in render()
// adopts it.
QWidget *ChildDevelopmentScreen::milestoneCard(const QJsonObject &milestone)
{
    auto *card = new QPushButton;
    card->setObjectName(u"DevelopmentCard"_s);
    card->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(card,
                       u"QPushButton#DevelopmentCard { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; text-align: @leading; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::Space::xxs);
    // Adds one line of text to the card. The label lets mouse events through to the button below,
    // so a press on the text counts as a press on the card.
    const auto line = [card, column](const QString &name, const QString &text, const QString &style) {
        auto *label = new QLabel(text, card);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppTheme::setStyle(label, style);
        // Latin or digits alone read left to right; the row keeps them at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(label);
        start->addStretch();
        column->addLayout(start);
    };
    const QString name = developmentText(milestone, u"name"_s, u"title"_s);
    line(u"DevelopmentTitle"_s, name.isEmpty() ? u"אבן דרך"_s : name,
         u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    if (const QString age = developmentText(milestone, u"expected_age"_s, u"age_label"_s); !age.isEmpty())
        line(u"DevelopmentAge"_s, u"גיל צפוי: "_s + age, u"color: @secondaryText; font-size: @fs(13);"_s);
    // A milestone without a status is shown as not_started, so the card has a status line in
    // either case.
    const QString stored = cr::firstPresent(milestone, {u"status"_s});
    const cr::DevelopmentStatus status = cr::developmentStatus(stored.isEmpty() ? u"not_started"_s : stored);
    // The colour comes as a QRgb number, and QColor::name() writes it as #rrggbb, the form the
    // style sheet needs; the alpha part is left out.
    line(u"DevelopmentStatus"_s, status.label,
         u"color: %1; font-weight: 600; font-size: @fs(13);"_s.arg(QColor::fromRgba(status.colour).name()));
    // Looks for a value that is present and not null, under either key, before any text is made
    // from it. Without this test a milestone that was never updated would get a date line with
    // nothing to show.
    const bool dated = [&milestone] {
        for (const QString &key : {u"updated_at"_s, u"updated_date"_s})
            if (!milestone.value(key).isUndefined() && !milestone.value(key).isNull())
                return true;
        return false;
    }();
    if (dated)
        line(u"DevelopmentUpdated"_s,
             u"עודכן: "_s + cr::developmentDate(cr::firstPresent(milestone, {u"updated_at"_s, u"updated_date"_s})),
             u"color: @secondaryText; font-size: @fs(12);"_s);
    row->addLayout(column, 1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(18, 18));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
    // A QPushButton sizes itself by its own text and icon, both missing here, and not by the
    // layout inside it. Without this minimum the card would be squeezed and its lines cut off.
    card->setMinimumHeight(row->sizeHint().height());
    // The milestone is captured by value because the list it comes from is local to render() and
    // is gone when the click arrives.
    connect(card, &QPushButton::clicked, this, [this, milestone] { openMilestoneEditor(milestone); });
    return card;
}

// Opens the sheet for one milestone and waits until it closes. The save button finishes the sheet
// with the status and the notes, the saver passes them to save(), and the result of save() decides
// whether the sheet may close.
QCoro::Task<> ChildDevelopmentScreen::openMilestoneEditor(QJsonObject milestone)
{
    QPointer<ChildDevelopmentScreen> self(this);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"DevelopmentEditor"_s);
    setDirection(sheet, Direction::rightToLeft);
    const QString name = developmentText(milestone, u"name"_s, u"title"_s);
    // Only a name or title stored as a JSON string becomes the heading; a number, or neither key,
    // gives the general word for a milestone.
    const QString title =
        milestone.value(u"name"_s).isString() || milestone.value(u"title"_s).isString() ? name : u"אבן דרך"_s;
    page_parts::addSheetTitle(sheet, title, QString(), u"DevelopmentEditorClose"_s);
    // The status the save sends: as stored until the owner picks another.
    const QString start = cr::developmentEditorStart(cr::firstPresent(milestone, {u"status"_s}));
    // Shared by the list's handler, which changes it, and the save button's handler, which reads
    // it, so both work on the same string for as long as the sheet keeps them.
    auto working = std::make_shared<QString>(start);
    auto *statusLabel = new QLabel(u"סטטוס"_s, sheet->panel());
    AppTheme::setStyle(statusLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    sheet->content()->addWidget(statusLabel);
    auto *status = new QComboBox(sheet->panel());
    status->setObjectName(u"DevelopmentEditorStatus"_s);
    status->setAccessibleName(u"סטטוס"_s);
    page_parts::styleDropDown(status);
    for (const auto &[value, label] : cr::developmentEditorStatuses())
        status->addItem(label, value);
    // A stored status that is not among the choices gives -1. The list then has no current entry
    // and shows the status's label as a placeholder, while working still holds the stored value,
    // so saving only the notes sends that status back unchanged.
    const int index = status->findData(start);
    if (index < 0)
        status->setPlaceholderText(cr::developmentStatus(start).label);
    status->setCurrentIndex(index);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so filling the
    // list cannot overwrite the stored status.
    connect(status, &QComboBox::activated, sheet, [status, working](int chosen) {
        if (chosen >= 0)
            *working = status->itemData(chosen).toString();
    });
    sheet->content()->addWidget(status);
    auto *notes = new QPlainTextEdit(cr::firstPresent(milestone, {u"notes"_s}), sheet->panel());
    notes->setObjectName(u"DevelopmentEditorNotes"_s);
    notes->setPlaceholderText(u"הערות"_s);
    notes->setAccessibleName(u"הערות"_s);
    // Room for four lines plus 16 pixels for the frame and margins: a line spacing of 17 gives 84.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 4 + 16);
    sheet->content()->addWidget(notes);
    auto *saveButton = new QPushButton(u"שמור"_s, sheet->panel());
    saveButton->setObjectName(u"DevelopmentEditorSave"_s);
    saveButton->setMinimumHeight(44);
    AppTheme::setStyle(saveButton,
                       u"QPushButton { background: @main; color: white; border: none;"
                       u" border-radius: 12px; font-weight: bold; font-size: @fs(15); }"_s);
    // The order is status, then notes; the saver below reads the two by position.
    connect(saveButton, &QPushButton::clicked, sheet, [sheet, notes, working] {
        sheet->finish(QStringList{*working, notes->toPlainText()});
    });
    sheet->content()->addWidget(saveButton);
    // The editor stays open with its notes until the change is saved.
    sheet->setSaver([self, milestone](QVariant answer) -> QCoro::Task<bool> {
        // Anything but the two-part list, or a screen that no longer exists, counts as not saved.
        const QStringList fields = answer.toStringList();
        if (!self || fields.size() != 2)
            co_return false;
        co_return co_await self->save(milestone, fields.at(0), fields.at(1));
    });
    co_await BottomSheet::open(this, sheet, u"/owner/development/edit"_s);
}

// Sends the new status and notes for one milestone and tells the sheet whether it worked. On
// failure the provider's error is shown and false keeps the editor open; on success the record is
// fetched anew. The arguments are taken by value so that they stay alive across the await.
QCoro::Task<bool> ChildDevelopmentScreen::save(QJsonObject milestone, QString status, QString notes)
{
    QPointer<ChildDevelopmentScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    if (!owner)
        co_return false;
    const OwnerProvider::Reply reply =
        co_await owner->updateChildDevelopment(m_child.id, cr::developmentBody(milestone, status, notes));
    if (!self)
        co_return false;
    if (!reply) {
        if (owner && owner->error())
            UiBridge::snack(*owner->error(), SnackKind::info, 4s);
        co_return false;
    }
    UiBridge::snack(u"עודכן"_s, SnackKind::success, 4s);
    // Not awaited: the sheet gets its answer at once and can close while the record reloads behind
    // it.
    load();
    co_return true;
}

// ---- The hub ----

OwnerMilestonesHubScreen::OwnerMilestonesHubScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner)
{
    setObjectName(u"OwnerMilestonesHubScreen"_s);
    auto *column = page_parts::pageColumn(this, u"התפתחות"_s);
    auto *bar = new NuvelaAppBar(u"התפתחות"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);
    QVBoxLayout *list = nullptr;
    column->addWidget(page_parts::scrollingList(u"MilestonesHubList"_s, 900, &list), 1);
    m_list = list;
    m_list->setSpacing(8);
    // The hub has no request of its own. It draws the children the provider holds and follows its
    // changed signal; without a provider it stays at the empty notice.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &OwnerMilestonesHubScreen::render);
    render();
}

// Rebuilds the list from the provider's current children. It runs on each changed signal, so the
// old cards are cleared first.
void OwnerMilestonesHubScreen::render()
{
    page_parts::clearLayout(m_list);
    const QList<Child> children = m_owner ? m_owner->children() : QList<Child>();
    if (children.isEmpty()) {
        // The loading view appears only while there are no children to show; during a later reload
        // the cards stay on screen.
        if (m_owner && m_owner->isLoading()) {
            m_list->addWidget(page_parts::loadingView(u"טוען ילדים"_s));
        } else {
            auto *empty = new QLabel(u"אין ילדים רשומים. הוסיפו ילדים בטאב «ילדים»."_s);
            empty->setObjectName(u"MilestonesHubEmpty"_s);
            empty->setAlignment(Qt::AlignCenter);
            empty->setWordWrap(true);
            AppTheme::setStyle(empty, u"color: @secondaryText; font-size: @fs(15);"_s);
            m_list->addWidget(empty);
        }
        m_list->addStretch();
        return;
    }
    for (const Child &child : children) {
        auto *card = new QPushButton;
        card->setObjectName(u"MilestonesHubChild"_s);
        card->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(card,
                           u"QPushButton#MilestonesHubChild { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
        auto *icon = new QLabel(card);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(appIcon(u"child"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
        AppTheme::setStyle(icon, u"QLabel { background: @mainTint; border-radius: 20px; }"_s);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A name made only of spaces counts as missing, and the card then shows the id instead:
        // child 12 appears as "ילד #12".
        const QString full = child.fullName().trimmed();
        auto *name = new QLabel(full.isEmpty() ? u"ילד #"_s + QString::number(child.id) : child.fullName(), card);
        name->setObjectName(u"MilestonesHubName"_s);
        AppTheme::setStyle(name, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
        auto *cls = new QLabel(child.className.value_or(QString()), card);
        AppTheme::setStyle(cls, u"color: @secondaryText; font-size: @fs(13);"_s);
        texts->addWidget(name);
        texts->addWidget(cls);
        row->addLayout(texts, 1);
        auto *arrow = new QLabel(card);
        arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(18, 18));
        row->addWidget(arrow);
        // The labels let the mouse through, so a click anywhere on the card reaches the button.
        for (QLabel *part : card->findChildren<QLabel *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->setMinimumHeight(row->sizeHint().height());
        // The child is captured by value, as the list it comes from ends with render(). Without a
        // navigator above this screen the click does nothing.
        connect(card, &QPushButton::clicked, this, [this, child] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(new ChildDevelopmentScreen(child, m_owner),
                                RouteSettings(u"ChildDevelopmentScreen"_s, QVariantMap{{u"id"_s, child.id}}));
        });
        m_list->addWidget(card);
    }
    m_list->addStretch();
}

} // namespace nuvela

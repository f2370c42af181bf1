/*
 * Lets a person edit, per surface, an ordered list of modules, working on a local copy of a JSON
 * document that is sent to the backend only by save(). load() fills the copy and the module
 * catalogue. Each edit then replaces one surface's array in m_surfaces and calls rebuild(), which
 * throws the pages away and makes them anew from that state, so the widgets never hold data of
 * their own. The tab bar and the page stack share one order, that of tile_preferences::surfaces(),
 * and match by index. The network calls and the sheet are coroutines, so each of them checks
 * through a QPointer that the screen still exists before it touches a member again.
 */
#include "screens/common/notifications/widget_preferences_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/push/tile_preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Plain text is forced because some of the texts come from the backend's catalogue: a label
// holding "<b>" is shown as typed and not read as rich text.
QLabel *tilePrefsLabel(const QString &text, QWidget *parent, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

// Turns the user type into the string the catalogue is filtered by. An absent type counts as
// "owner".
QString tilePrefsRoleName(const std::optional<UserType> &type)
{
    if (!type)
        return u"owner"_s;
    switch (*type) {
    case UserType::owner:
        return u"owner"_s;
    case UserType::employee:
        return u"employee"_s;
    case UserType::parent:
        return u"parent"_s;
    case UserType::supportAdmin:
        return u"supportAdmin"_s;
    case UserType::tablet:
        return u"tablet"_s;
    }
    // Reached only by a value outside the listed enumerators. The switch has no default, so a
    // compiler can warn when a new user type is not handled above.
    return u"owner"_s;
}

} // namespace

// Builds the fixed frame (bar, tabs, empty page stack). Everything below the tabs comes from
// rebuild(). A provider passed in wins over the one of the current scope.
WidgetPreferencesScreen::WidgetPreferencesScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"WidgetPreferencesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    if (!m_auth) {
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"הגדרות ויג׳טים"_s);
    m_save = new QToolButton(bar);
    m_save->setObjectName(u"WidgetPrefsSave"_s);
    m_save->setText(u"💾"_s);
    m_save->setToolTip(u"שמירה"_s);
    m_save->setAccessibleName(u"שמירה"_s);
    m_save->setAutoRaise(true);
    connect(m_save, &QToolButton::clicked, this, [this] { save(); });
    // A range of 0 to 0 makes the progress bar an endless busy indicator. It sits beside the save
    // button and takes its place while a save is under way.
    auto *spinner = new QProgressBar(bar);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(18, 18);
    spinner->hide();
    m_spinner = spinner;
    auto *actions = new QWidget(bar);
    auto *actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->addWidget(m_save);
    actionsRow->addWidget(m_spinner);
    bar->addAction(actions);
    m_tabs = new QTabBar(bar);
    m_tabs->setObjectName(u"WidgetPrefsTabs"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    // Tabs are added in the order of surfaces(), and rebuild() adds the pages in the same order,
    // which is what lets a tab index serve as a page index. The signal is connected further down,
    // once m_pages exists, because adding the first tab already changes the current index.
    for (const tile_preferences::Surface &s : tile_preferences::surfaces())
        m_tabs->addTab(s.icon + u"  "_s + s.label);
    bar->setBottom(m_tabs);
    outer->addWidget(bar);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // While loading or after an error the stack holds a single page, so a tab index means
        // nothing there. The choice is not lost: rebuild() reads the tab bar's current index when
        // the surface pages come back.
        if (m_pages->count() == tile_preferences::surfaces().size())
            m_pages->setCurrentIndex(index);
    });
    // m_loading starts as true, so this shows the busy page at once. The request itself waits for
    // the event loop, and the timer is bound to the screen, so nothing runs if the screen is gone
    // by then.
    rebuild();
    QTimer::singleShot(0, this, [this] { load(); });
}

QString WidgetPreferencesScreen::role() const
{
    return tilePrefsRoleName(m_auth ? m_auth->userType() : std::nullopt);
}

QStringList WidgetPreferencesScreen::modulesOffered() const
{
    return tile_preferences::modulesForRole(m_catalog, role());
}

QListWidget *WidgetPreferencesScreen::listFor(const QString &surface) const
{
    // Only the pages shown now: the ones a rebuild replaced may still wait
    // for their deletion.
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto *list = m_pages->widget(i)->findChild<QListWidget *>(u"WidgetPrefsList_"_s + surface))
            return list;
    return nullptr;
}

// Replaces the document and the catalogue with the backend's. Both are assigned together and only
// after the reply has passed its checks, so a failed load leaves the earlier ones in place behind
// the error page. Any unsaved edits are overwritten by a successful load.
QCoro::Task<> WidgetPreferencesScreen::load()
{
    const QPointer<WidgetPreferencesScreen> self(this);
    m_loading = true;
    m_error.clear();
    rebuild();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_loading = false;
        m_error = u"יש להתחבר"_s;
        rebuild();
        co_return;
    }
    try {
        const QJsonObject reply = co_await AppScope::apiFor(this)->getWidgetPreferences(*token);
        if (!self)
            co_return;
        // Compares with a JSON true, so a missing "ok", the number 1 or the text "true" all count
        // as failure.
        if (reply.value(u"ok"_s) != QJsonValue(true)) {
            m_error = u"שגיאה בטעינה"_s;
        } else {
            const QJsonValue prefs = reply.value(u"prefs"_s);
            const QJsonValue surfaces = prefs.toObject().value(u"surfaces"_s);
            // A missing "prefs" or "surfaces" is accepted and gives an empty document, as for
            // someone who has never saved. A value that is present but no object, null included,
            // is refused: reading it as empty would let the next save overwrite what the backend
            // holds.
            if ((!prefs.isUndefined() && !prefs.isObject()) || (!surfaces.isUndefined() && !surfaces.isObject()))
                throw std::runtime_error("prefs.surfaces is not an object");
            m_surfaces = surfaces.toObject();
            m_catalog = reply.value(u"modules"_s).toObject();
        }
    } catch (...) {
        // The exception may arrive after the screen was destroyed, so the check is needed on this
        // path as well as after the await.
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    rebuild();
}

// Sends all of m_surfaces, not just the surface on show. The button is hidden for the duration, so
// a second click cannot start another save.
QCoro::Task<> WidgetPreferencesScreen::save()
{
    const QPointer<WidgetPreferencesScreen> self(this);
    m_saving = true;
    m_save->hide();
    m_spinner->show();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Starts as the failure text and changes only on a confirmed "ok". An exception therefore
    // needs no handling of its own below, and a refused save ends with the same message.
    QString message = u"שגיאה בשמירה"_s;
    if (token) {
        try {
            const QJsonObject reply = co_await AppScope::apiFor(this)->setWidgetPreferences(*token, m_surfaces);
            if (reply.value(u"ok"_s) == QJsonValue(true))
                message = u"נשמר"_s;
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    if (token)
        UiBridge::snack(message, message == u"נשמר"_s ? SnackKind::success : SnackKind::failure);
    m_saving = false;
    m_spinner->hide();
    m_save->show();
}

// A surface not yet in the document reads as an empty array, so its first module takes the same
// path as later ones. The change stays local until save().
void WidgetPreferencesScreen::addChosenModule(const QString &surface, const QString &module)
{
    m_surfaces.insert(surface, tile_preferences::withModuleAdded(surface, m_surfaces.value(surface).toArray(), module));
    rebuild();
}

// The index counts in the stored array. The remove buttons carry the index they were built with,
// which stays right because each edit rebuilds the page and so renumbers them.
void WidgetPreferencesScreen::removeFromSurface(const QString &surface, int index)
{
    m_surfaces.insert(surface, tile_preferences::without(m_surfaces.value(surface).toArray(), index));
    rebuild();
}

// Takes the positions as the list model reports them: "to" is the row the item is put in front of,
// counted before the item is taken out. Dragging the first of three items to the end gives from 0
// and to 3, not 2.
void WidgetPreferencesScreen::moveInSurface(const QString &surface, int from, int to)
{
    m_surfaces.insert(surface, tile_preferences::moved(m_surfaces.value(surface).toArray(), from, to));
    rebuild();
}

// The surface key is taken by value because the coroutine outlives the click that started it, and
// the button holding the original string may be deleted by a rebuild while the sheet is open.
QCoro::Task<> WidgetPreferencesScreen::addModuleToSurface(QString surface)
{
    const QPointer<WidgetPreferencesScreen> self(this);
    const std::optional<tile_preferences::Surface> info = tile_preferences::surface(surface);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"WidgetModuleSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    sheet->content()->addWidget(tilePrefsLabel(u"בחר/י מודול להוספה ל"_s + (info ? info->label : surface), sheet,
                                               u"font-weight: bold; font-size: @fs(16);"_s));
    for (const QString &key : modulesOffered()) {
        const QJsonObject entry = m_catalog.value(key).toObject();
        auto *row = new QPushButton(sheet);
        row->setObjectName(u"WidgetModule_"_s + key);
        row->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(row,
                           u"QPushButton { background: transparent; border: none; text-align: @leading; padding: 0; }"
                           " QPushButton:hover { background: @greyTint; }"_s);
        auto *rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(8, 8, 8, 8);
        rowLine->addWidget(tilePrefsLabel(entry.value(u"icon"_s).toString(u"📦"_s), row, u"font-size: @fs(24);"_s));
        auto *texts = new QVBoxLayout;
        texts->addWidget(tilePrefsLabel(entry.value(u"label"_s).toString(key), row, u"font-size: @fs(15);"_s));
        if (entry.value(u"description"_s).isString())
            texts->addWidget(tilePrefsLabel(entry.value(u"description"_s).toString(), row,
                                            u"color: @secondaryText; font-size: @fs(12);"_s));
        rowLine->addLayout(texts, 1);
        // The labels lie on top of the button and would take the mouse events. Letting these pass
        // through makes the whole row clickable and keeps its hover style.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button derives its size hint from its own text and icon, not from a layout placed
        // inside it. Without this minimum the row, which has no text of its own, would cut off the
        // labels.
        row->setMinimumHeight(rowLine->sizeHint().height());
        connect(row, &QPushButton::clicked, sheet, [sheet, key] { sheet->finish(key); });
        sheet->content()->addWidget(row);
    }
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/widget-module"_s);
    // A sheet closed without a choice gives no usable key, and the surface then stays as it was.
    if (!self || !chosen.isValid() || chosen.toString().isEmpty())
        co_return;
    addChosenModule(surface, chosen.toString());
}

// Builds one surface's page from the current document. The surface must be a key that
// tile_preferences::surface() knows, since info is read without a test; rebuild() takes its keys
// from surfaces(). The page has no parent here and gets one when it is added to the stack.
QWidget *WidgetPreferencesScreen::buildSurfacePage(const QString &surface)
{
    const std::optional<tile_preferences::Surface> info = tile_preferences::surface(surface);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *header = new QFrame(page);
    header->setObjectName(u"WidgetPrefsHeader"_s);
    header->setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(header,
                       u"#WidgetPrefsHeader { background: white; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *headerBox = new QVBoxLayout(header);
    headerBox->addWidget(
        tilePrefsLabel(info->icon + u' ' + info->label, header, u"font-weight: bold; font-size: @fs(16);"_s));
    headerBox->addWidget(tilePrefsLabel(info->description, header, u"color: @secondaryText; font-size: @fs(13);"_s));
    column->addWidget(header);

    const QJsonArray items = m_surfaces.value(surface).toArray();
    if (items.isEmpty()) {
        column->addStretch();
        column->addWidget(tilePrefsLabel(info->icon.isEmpty() ? u"📦"_s : info->icon, page, u"font-size: @fs(40);"_s), 0,
                          Qt::AlignHCenter);
        auto *empty = tilePrefsLabel(u"אין מודולים מוגדרים"_s, page, u"color: @secondaryText; font-size: @fs(15);"_s);
        empty->setObjectName(u"WidgetPrefsEmpty"_s);
        column->addWidget(empty, 0, Qt::AlignHCenter);
        column->addStretch();
    } else {
        auto *list = new QListWidget(page);
        // listFor() finds the list by this name, so the prefix and the key must stay the same in
        // both places.
        list->setObjectName(u"WidgetPrefsList_"_s + surface);
        list->setFrameShape(QFrame::NoFrame);
        list->setSpacing(4);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Surfaces without an order of their own get neither dragging nor the handle shown on the
        // cards.
        if (info->reorderable) {
            list->setDragDropMode(QAbstractItemView::InternalMove);
            list->setDefaultDropAction(Qt::MoveAction);
        }
        for (int i = 0; i < items.size(); ++i) {
            auto *card = new QFrame;
            card->setObjectName(u"WidgetPrefsItem"_s);
            card->setAttribute(Qt::WA_StyledBackground, true);
            AppTheme::setStyle(
                card, u"#WidgetPrefsItem { background: white; border: 1px solid @border; border-radius: 10px; }"_s);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(10, 6, 10, 6);
            if (info->reorderable) {
                auto *handle = tilePrefsLabel(u"☰"_s, card, u"color: @muted; font-size: @fs(18);"_s);
                handle->setObjectName(u"WidgetPrefsHandle"_s);
                handle->setToolTip(u"גרירה לשינוי הסדר"_s);
                row->addWidget(handle);
            }
            auto *texts = new QVBoxLayout;
            texts->addWidget(
                tilePrefsLabel(tile_preferences::itemLabel(m_catalog, items.at(i)), card, u"font-size: @fs(15);"_s));
            const QString meta = tile_preferences::itemMeta(items.at(i));
            if (!meta.isEmpty())
                texts->addWidget(tilePrefsLabel(meta, card, u"color: @secondaryText; font-size: @fs(12);"_s));
            row->addLayout(texts, 1);
            auto *remove = new QToolButton(card);
            remove->setObjectName(u"WidgetPrefsRemove"_s);
            remove->setText(u"🗑"_s);
            remove->setToolTip(u"הסרה"_s);
            remove->setAccessibleName(u"הסרה"_s);
            remove->setAutoRaise(true);
            AppTheme::setStyle(remove, u"QToolButton { color: #C62828; font-size: @fs(16); }"_s);
            // Keeps the item's position and not the item itself, so two entries of the same module
            // can be removed separately.
            connect(remove, &QToolButton::clicked, this, [this, surface, i] { removeFromSurface(surface, i); });
            row->addWidget(remove);
            auto *item = new QListWidgetItem(list);
            item->setData(Qt::UserRole, i);
            // The list does not measure a widget set on an item, so the row's height has to be
            // given by hand; the 4 extra pixels leave some air below the card.
            item->setSizeHint(card->sizeHint() + QSize(0, 4));
            list->setItemWidget(item, card);
        }
        // A drop: the items' stored order follows the rows' new order.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this,
                [this, surface, list](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                    // moveInSurface() rebuilds and so discards this very list. Waiting for the
                    // event loop lets the list finish its drop handling first.
                    QTimer::singleShot(0, this, [this, surface, start, row] { moveInSurface(surface, start, row); });
                    Q_UNUSED(list);
                });
        column->addWidget(list, 1);
    }
    auto *add = new QPushButton(u"הוספת מודול"_s, page);
    add->setObjectName(u"WidgetPrefsAdd"_s);
    add->setMinimumHeight(44);
    AppTheme::setStyle(add,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       " font-weight: bold; }"_s);
    connect(add, &QPushButton::clicked, this, [this, surface] { addModuleToSurface(surface); });
    column->addWidget(add);
    return page;
}

// Shows exactly one of three states, tested in this order: loading, error, surface pages. Since
// loading comes first, a retry shows the busy page straight away.
void WidgetPreferencesScreen::rebuild()
{
    while (m_pages->count() > 0) {
        QWidget *old = m_pages->widget(0);
        m_pages->removeWidget(old);
        // Removing a page from the stack does not delete it. The deletion is deferred because a
        // rebuild is often started by a click on a button inside the page, which must outlive its
        // own signal.
        old->deleteLater();
    }
    if (m_loading) {
        auto *box = new QWidget;
        auto *centre = new QVBoxLayout(box);
        auto *spinner = new QProgressBar(box);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(160);
        centre->addStretch();
        centre->addWidget(spinner, 0, Qt::AlignHCenter);
        centre->addStretch();
        m_pages->addWidget(box);
        return;
    }
    if (!m_error.isEmpty()) {
        auto *box = new QWidget;
        auto *centre = new QVBoxLayout(box);
        centre->addStretch();
        auto *text = tilePrefsLabel(m_error, box, u"font-size: @fs(15);"_s);
        text->setObjectName(u"WidgetPrefsError"_s);
        text->setAlignment(Qt::AlignCenter);
        centre->addWidget(text);
        auto *retry = new QPushButton(u"נסה שוב"_s, box);
        retry->setObjectName(u"WidgetPrefsRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        centre->addWidget(retry, 0, Qt::AlignHCenter);
        centre->addStretch();
        m_pages->addWidget(box);
        return;
    }
    for (const tile_preferences::Surface &s : tile_preferences::surfaces())
        m_pages->addWidget(buildSurfacePage(s.key));
    // The new stack would start at its first page; following the tab bar keeps the person on the
    // surface just edited. The tab bar answers -1 when it has no tabs, hence the lower bound of 0.
    m_pages->setCurrentIndex(std::max(0, m_tabs->currentIndex()));
}

} // namespace nuvela

#include "moc_widget_preferences_screen.cpp"

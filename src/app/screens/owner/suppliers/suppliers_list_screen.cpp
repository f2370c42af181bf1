/*
 * Fills and filters the suppliers list. The first show schedules bootstrap(), which waits for the
 * categories and then for the suppliers; a change of search text, chip or checkbox, the refresh
 * key and an editor that closes with true lead back to loadSuppliers(). That method writes
 * m_loading, m_error and m_suppliers, and refresh() chooses the visible page from those three. The
 * coroutines hold a QPointer to the screen and test it after a wait, because the screen can be
 * closed while a request is under way.
 */
#include "screens/owner/suppliers/suppliers_list_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "screens/owner/suppliers/supplier_detail_screen.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/suppliers/supplier_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The words starting with @ are theme tokens and not Qt style syntax, so this text cannot be given
// to setStyleSheet() as it stands.
const QString kSupplierChipStyle =
    u"QPushButton { background: @surface; color: @text; border: 1px solid @border; border-radius: 16px;"
    " padding: 6px 14px; }"
    " QPushButton:checked { background: #F57C00; color: white; border-color: #F57C00; }"_s;

// A single-line label for a card. The object name identifies the line in the widget tree, and
// wrapping stays off so that a card keeps its height whatever the text.
QLabel *supplierLine(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(false);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

SuppliersListScreen::SuppliersListScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_owner(owner)
{
    setObjectName(u"SuppliersListScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new NuvelaAppBar(u"ספקים"_s, this);
    m_appBar->setObjectName(u"SuppliersAppBar"_s);
    column->addWidget(m_appBar);
    QToolButton *add = list_parts::addBarAction(m_appBar, u"SuppliersAdd"_s, u"ספק חדש"_s);
    connect(add, &QToolButton::clicked, this, [this] { openDetail(std::nullopt); });

    auto *body = new QWidget(this);
    ScreenA11y::body(body, u"רשימת ספקים"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(body, 1);

    auto *toolbar = new QWidget(body);
    auto *tools = new QVBoxLayout(toolbar);
    tools->setContentsMargins(12, 8, 12, 0);
    tools->setSpacing(4);
    m_search = new QLineEdit(toolbar);
    m_search->setObjectName(u"SuppliersSearch"_s);
    m_search->setPlaceholderText(u"חיפוש לפי שם / טלפון / מייל"_s);
    m_search->setAccessibleName(u"חיפוש לפי שם / טלפון / מייל"_s);
    m_search->addAction(appIcon(u"search"_s, QColor(AppTheme::kMuted)), QLineEdit::LeadingPosition);
    tools->addWidget(m_search);
    // A typed key starts the wait again, so a burst of typing costs one request. With keys at 0,
    // 100 and 200 ms, the load starts at 550 ms.
    m_searchTimer = Clock::instance().createTimer(this);
    connect(m_search, &QLineEdit::textChanged, this,
            [this] { m_searchTimer->start(std::chrono::milliseconds(350), false); });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(m_searchTimer, &ClockTimer::timeout, this, [this] { loadSuppliers(); });
    m_inactive = new QCheckBox(u"הצג מושבתים"_s, toolbar);
    m_inactive->setObjectName(u"SuppliersShowInactive"_s);
    // toggled also fires when code sets the box, which is why setShowInactive() blocks signals
    // while it moves the tick.
    connect(m_inactive, &QCheckBox::toggled, this, [this](bool on) { setShowInactive(on); });
    tools->addWidget(m_inactive);
    bodyColumn->addWidget(toolbar);

    m_chipHolder = new QWidget(body);
    // The fixed height keeps the list below from jumping when rebuildChips() swaps the row.
    m_chipHolder->setFixedHeight(52);
    m_chipBox = new QVBoxLayout(m_chipHolder);
    m_chipBox->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(m_chipHolder);
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"QFrame { color: @divider; }"_s);
    bodyColumn->addWidget(divider);

    // refresh() and shownState() pick pages by pointer and not by index, so the order in which the
    // pages are added has no meaning.
    m_views = new QStackedWidget(body);
    m_loadingPage = list_parts::spinnerPage(m_views);
    m_views->addWidget(m_loadingPage);
    m_errorLabel = new QLabel(m_views);
    m_errorLabel->setObjectName(u"SuppliersError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_errorLabel, u"QLabel { color: #E8A8A8; font-size: @fs(16); }"_s);
    m_views->addWidget(m_errorLabel);
    m_emptyLabel = new QLabel(u"אין ספקים להצגה.\nהוסף ספק חדש כדי להתחיל."_s, m_views);
    m_emptyLabel->setObjectName(u"SuppliersEmpty"_s);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_emptyLabel, u"QLabel { color: @muted; font-size: @fs(15); }"_s);
    m_views->addWidget(m_emptyLabel);
    // The call also hands back the layout inside the scroll area in m_rows, which rebuildCards()
    // fills.
    m_listPage = list_parts::centredRowsScroll(m_views, u"SuppliersList"_s, 8, &m_rows);
    m_views->addWidget(m_listPage);
    bodyColumn->addWidget(m_views, 1);

    // The button is a child of the screen and belongs to no layout, so it floats over the list.
    // Its size and place have to be set by hand, in showEvent() and resizeEvent().
    m_fab = new QPushButton(appIcon(u"add_circle"_s, QColor(Qt::white)), u"ספק חדש"_s, this);
    m_fab->setObjectName(u"SuppliersFab"_s);
    m_fab->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_fab,
                       u"QPushButton { background: #F57C00; color: white; border: none; border-radius: 22px;"
                       " padding: 10px 18px; font-weight: bold; }"_s);
    connect(m_fab, &QPushButton::clicked, this, [this] { openDetail(std::nullopt); });
    // The list's pull-down reload, on the keyboard.
    page_parts::onRefreshKey(this, [this] { loadSuppliers(); });
    // These two come last because they use m_chipBox and the pages made above. m_loading starts
    // true, so refresh() opens on the spinner before a request has been sent.
    rebuildChips();
    refresh();
}

// Runs at each show, for example on return from the editor. The button is measured and placed each
// time, while m_started lets bootstrap() through once.
void SuppliersListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Sized by its styled (bold) text before it is placed.
    m_fab->ensurePolished();
    m_fab->resize(m_fab->sizeHint());
    list_parts::placeAtEnd(m_fab, this);
    list_parts::runOnceSoon(this, m_started, [this] { bootstrap(); });
}

// Loads in sequence, so the chips are normally in place before the cards. loadCategories() catches
// a failed request itself, so the suppliers are still asked for when the categories do not arrive.
QCoro::Task<> SuppliersListScreen::bootstrap()
{
    const QPointer<SuppliersListScreen> self(this);
    co_await loadCategories();
    if (self)
        co_await loadSuppliers();
}

void SuppliersListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    list_parts::placeAtEnd(m_fab, this);
}

// Reads the page really on display instead of the flags, so it reports what the last refresh()
// showed.
QString SuppliersListScreen::shownState() const
{
    QWidget *page = m_views->currentWidget();
    if (page == m_loadingPage)
        return u"loading"_s;
    if (page == m_errorLabel)
        return u"error"_s;
    return page == m_emptyLabel ? u"empty"_s : u"list"_s;
}

// Finds the card by the dynamic property set in supplierCard(). Cards waiting for deletion have
// lost their object name and are not matched.
QWidget *SuppliersListScreen::card(qint64 supplierId) const
{
    for (QWidget *found : findChildren<QWidget *>(u"SupplierCard"_s))
        if (found->property("supplierId").toLongLong() == supplierId)
            return found;
    return nullptr;
}

QCoro::Task<> SuppliersListScreen::loadCategories()
{
    const QPointer<SuppliersListScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    try {
        const QJsonObject reply = co_await api->getSupplierCategories(*token);
        // A missing "ok" reads as false. In that case the categories and chips from before stay as
        // they are.
        if (!self || !reply.value(u"ok"_s).toBool())
            co_return;
        // Entries that are not objects are skipped. The member is replaced in one step once the
        // whole reply has been read.
        QList<SupplierCategory> read;
        for (const QJsonValue &value : reply.value(u"categories"_s).toArray())
            if (value.isObject())
                read.append(SupplierCategory::fromJson(value.toObject()));
        m_categories = read;
        rebuildChips();
    } catch (...) {
        qCInfo(lcSuppliers).noquote() << "[suppliers/categories] not loaded - only \"הכל\" is offered:"
                                      << friendlyErrorMessage(std::current_exception());
    }
}

QCoro::Task<> SuppliersListScreen::loadSuppliers()
{
    const QPointer<SuppliersListScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // Marks this load as the newest. If load 1 asks for chip 3 and load 2 for chip 5, m_loadSerial
    // is 2; when reply 1 comes in last, its own serial of 1 no longer matches and it is dropped.
    const quint64 serial = ++m_loadSerial;
    // Set and shown before the wait, so the spinner replaces the old list or the old error at
    // once.
    m_loading = true;
    m_error.reset();
    refresh();
    // The text is taken when the load starts. A search of blanks trims to nothing and is sent as
    // no filter.
    const QString query = m_search->text().trimmed();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::optional<QJsonObject> reply;
    bool thrown = false;
    try {
        // Category 0 is the "הכל" chip and goes out as no category at all; an id above 0 is sent
        // as it is.
        reply =
            co_await api->getSuppliers(*token, m_categoryId > 0 ? std::optional<qint64>(m_categoryId) : std::nullopt,
                                       m_showInactive, query.isEmpty() ? std::nullopt : std::optional(query));
    } catch (...) {
        thrown = true;
        qCInfo(lcSuppliers).noquote() << "[suppliers/list] failed:" << friendlyErrorMessage(std::current_exception());
    }
    // A later load has started meanwhile: its reply decides.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    if (reply && reply->value(u"ok"_s).toBool()) {
        QList<Supplier> read;
        for (const QJsonValue &value : reply->value(u"suppliers"_s).toArray())
            if (value.isObject())
                read.append(Supplier::fromJson(value.toObject()));
        m_suppliers = read;
        rebuildCards();
    } else {
        // An exception and a reply without a true "ok" get different texts. m_suppliers keeps its
        // former content, but refresh() puts the error page in front of it.
        m_error = thrown ? u"שגיאת תקשורת"_s : u"שגיאה בטעינה"_s;
    }
    refresh();
    Q_EMIT loadEnded();
}

// Sets each chip from the id instead of relying on the click, so a call from code leaves the same
// chips checked as a click would. Property texts convert to numbers, so "0" matches the default id
// 0.
void SuppliersListScreen::chooseCategory(qint64 id)
{
    m_categoryId = id;
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterValue").toString().toLongLong() == id);
    loadSuppliers();
}

void SuppliersListScreen::setShowInactive(bool on)
{
    m_showInactive = on;
    if (m_inactive->isChecked() != on) {
        // When the checkbox itself led here the two already agree and this is skipped. When code
        // calls with a new value, moving the tick would emit toggled and start a second load, so
        // signals are blocked for the move.
        const QSignalBlocker block(m_inactive);
        m_inactive->setChecked(on);
    }
    loadSuppliers();
}

// No id opens the editor for a new supplier. The call waits until the editor closes; a result of
// true reloads the list, while an invalid result, as from a plain close, counts as false.
// detailClosed goes out before that reload begins.
QCoro::Task<> SuppliersListScreen::openDetail(std::optional<qint64> supplierId)
{
    const QPointer<SuppliersListScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new SupplierDetailScreen(supplierId, m_auth, m_owner),
                                                     RouteSettings(u"SupplierDetailScreen"_s));
    if (!self)
        co_return;
    Q_EMIT detailClosed();
    if (result.toBool())
        co_await loadSuppliers();
}

void SuppliersListScreen::launch(const QUrl &url)
{
    // The scheme is checked separately because QUrl accepts a relative address: "example.com" is
    // valid but has no scheme, so it is ignored here.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    UrlLauncher::instance().open(url);
}

void SuppliersListScreen::rebuildChips()
{
    // takeAt() returns null on the first call, made by the constructor when the box is still
    // empty. Later calls find the one row that the previous call added.
    if (QLayoutItem *old = m_chipBox->takeAt(0)) {
        if (old->widget())
            old->widget()->deleteLater();
        delete old;
    }
    // The list holds plain pointers to the old buttons, so it has to be emptied before they are
    // deleted.
    m_chips.clear();
    // The first chip carries "0", the value m_categoryId starts with, so it is the one checked on
    // opening.
    QList<QPair<QString, QString>> chips{{u"0"_s, u"הכל"_s}};
    for (const SupplierCategory &category : std::as_const(m_categories))
        chips.append({QString::number(category.id), category.name});
    QScrollArea *row = list_parts::filterChipRow(
        m_chipHolder, chips, u"SupplierCategoryChip"_s, kSupplierChipStyle,
        [this](const QString &value) { chooseCategory(value.toLongLong()); }, &m_chips);
    m_chipBox->addWidget(row);
    // The new buttons know nothing of the earlier choice, so it is applied again from
    // m_categoryId.
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterValue").toString().toLongLong() == m_categoryId);
}

// Loading outranks an error, and an error outranks an empty list. With m_loading true and no
// suppliers, the spinner is shown and not the empty text.
void SuppliersListScreen::refresh()
{
    QWidget *page = m_listPage;
    if (m_loading)
        page = m_loadingPage;
    else if (m_error)
        page = m_errorLabel;
    else if (m_suppliers.isEmpty())
        page = m_emptyLabel;
    m_errorLabel->setText(m_error.value_or(QString()));
    m_views->setCurrentWidget(page);
}

// Replaces the cards with new ones in the order of m_suppliers. Spacers have no widget, so for
// them just the layout item is deleted.
void SuppliersListScreen::rebuildCards()
{
    while (m_rows->count() > 0) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // deleteLater() leaves the old card in the tree until the event loop runs. Hiding it
            // stops it being drawn, and clearing the name keeps card() from finding it in place of
            // its successor.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    for (const Supplier &supplier : std::as_const(m_suppliers))
        m_rows->addWidget(supplierCard(supplier, m_rows->parentWidget()));
    // The gap leaves room under the last card beside the floating button, and the stretch keeps a
    // short list at the top.
    m_rows->addSpacing(64);
    m_rows->addStretch();
}

QWidget *SuppliersListScreen::supplierCard(const Supplier &supplier, QWidget *parent)
{
    // Copied for the tap handler, which runs long after the supplier reference has ended.
    const qint64 id = supplier.id;
    auto *card = new TapFrame([this, id] { openDetail(id); }, parent);
    card->setObjectName(u"SupplierCard"_s);
    card->setProperty("supplierId", id);
    AppTheme::setStyle(card,
                       u"QFrame#SupplierCard { background: @surface; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->addWidget(supplierLine(u"#"_s + QString::number(supplier.supplierNumber), u"SupplierNumber"_s,
                                u"QLabel { background: #FFF3E0; color: #E65100; border-radius: 8px; padding: 1px 6px;"
                                " font-size: @fs(11); }"_s,
                                card));
    auto *name = supplierLine(supplier.displayName(), u"SupplierName"_s,
                              u"QLabel { color: @text; font-weight: bold; font-size: @fs(15); }"_s, card);
    // With the Ignored policy a long name gives way and is cut off; otherwise its full width would
    // push the card wider than the list.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    if (!supplier.isActive)
        top->addWidget(list_parts::statusBadge(u"מושבת"_s, QColor(AppTheme::kMuted), u"SupplierInactive"_s, card));
    column->addLayout(top);
    const QString style = u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s;
    if (supplier.categoryName && !supplier.categoryName->isEmpty())
        column->addWidget(supplierLine(*supplier.categoryName, u"SupplierCategory"_s, style, card));
    // A rating of 3 gives three stars. An unset rating or one below 1 adds no line, so the card is
    // shorter.
    if (supplier.rating && *supplier.rating >= 1)
        column->addWidget(
            supplierLine(QString(u"⭐"_s).repeated(int(*supplier.rating)), u"SupplierRating"_s, style, card));
    if (const std::optional<QString> recurring = suppliers::recurringLine(supplier))
        column->addWidget(supplierLine(*recurring, u"SupplierRecurring"_s,
                                       u"QLabel { color: #2E7D32; font-size: @fs(13); }"_s, card));
    // Built once and used twice, for the address line and for the map button, so the two appear or
    // stay away together.
    const QString address = supplier.fullAddress();
    if (!address.isEmpty()) {
        auto *line = supplierLine(u"📍 "_s + address, u"SupplierAddress"_s, style, card);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    }

    auto *actions = new QWidget(card);
    auto *flow = new FlowLayout(actions, 6);
    flow->setContentsMargins(0, 4, 0, 0);
    // The link is captured by value and also kept as the "target" property, where it can be read
    // without a click. The button is its own connection context, so the handler goes when the card
    // does.
    const auto action = [actions, flow](const QString &emoji, const QString &tip, const QString &name, QUrl url) {
        auto *button = new QToolButton(actions);
        button->setObjectName(name);
        button->setText(emoji);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setProperty("target", url);
        AppTheme::setStyle(button,
                           u"QToolButton { border: 1px solid @border; border-radius: 8px; padding: 4px 8px;"
                           " font-size: @fs(15); background: @surface; }"_s);
        QObject::connect(button, &QToolButton::clicked, button, [url] { SuppliersListScreen::launch(url); });
        flow->addWidget(button);
    };
    // An unset number and an empty one are treated alike: neither the call nor the chat button is
    // made.
    const QString mobile = supplier.mobile.value_or(QString());
    if (!mobile.isEmpty()) {
        action(u"📞"_s, u"חיוג"_s, u"SupplierCall"_s, suppliers::telUrl(mobile));
        action(u"💬"_s, u"WhatsApp"_s, u"SupplierChat"_s, suppliers::chatUrl(mobile));
    }
    if (supplier.email && !supplier.email->isEmpty())
        action(u"✉️"_s, u"מייל"_s, u"SupplierMail"_s, suppliers::mailUrl(*supplier.email));
    if (!address.isEmpty())
        action(u"📍"_s, u"ניווט"_s, u"SupplierMap"_s, suppliers::mapSearchUrl(address));
    // With no buttons the strip is left out of the layout. It is still a child of the card, so it
    // is hidden; otherwise it would be drawn in the card's corner.
    if (flow->count() > 0)
        column->addWidget(actions);
    else
        actions->hide();
    return card;
}

} // namespace nuvela

#include "moc_suppliers_list_screen.cpp"

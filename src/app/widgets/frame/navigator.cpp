#include "widgets/frame/navigator.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <coroutine>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// The answer a page is closed with, and the caller waiting for it.
struct Navigator::Completion {
    bool done = false;
    QVariant result;
    std::coroutine_handle<> waiter;

    void complete(QVariant value)
    {
        if (done)
            return;
        done = true;
        result = std::move(value);
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

struct Navigator::Entry {
    QPointer<QWidget> page;
    RouteInfo info;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
};

class Navigator::CompletionAwaiter {
public:
    explicit CompletionAwaiter(std::shared_ptr<Completion> completion) : m_completion(std::move(completion)) { }
    bool await_ready() const noexcept { return m_completion->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_completion->waiter = handle; }
    QVariant await_resume() const { return m_completion->result; }

private:
    std::shared_ptr<Completion> m_completion;
};

namespace {

QHash<QString, Navigator::PageFactory> &pageRegistry()
{
    static QHash<QString, Navigator::PageFactory> registry;
    return registry;
}

// The navigator a pop-up laid into a host belongs to.
constexpr char kOwnerProperty[] = "nuvelaNavigator";

// Whether `widget` takes typing: one marked so (the PIN boxes), or, when
// `anyField`, a line or text field open for writing.
bool takesTyping(const QWidget *widget, bool anyField)
{
    if (widget->property(Navigator::kTakesTypingProperty).toBool())
        return true;
    if (!anyField)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        const QWidget *parent = line->parentWidget();
        return !line->isReadOnly() && !qobject_cast<const QAbstractSpinBox *>(parent)
            && !qobject_cast<const QComboBox *>(parent);
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// Whether Tab stops at `w`, `area` itself or one of its widgets, while
// `area` is shown.
bool isTabStopIn(const QWidget *area, const QWidget *w)
{
    return (w == area || area->isAncestorOf(w)) && w->isVisibleTo(area) && w->isEnabled()
        && (w->focusPolicy() & Qt::TabFocus);
}

// The first field of `shown` that takes typing, in the order Tab visits
// them, or null.
QWidget *firstTypingField(QWidget *shown, bool anyField)
{
    for (QWidget *w = shown->nextInFocusChain(); w && w != shown; w = w->nextInFocusChain()) {
        if (isTabStopIn(shown, w) && takesTyping(w, anyField))
            return w;
    }
    return nullptr;
}

QString kindOf(const QWidget *page)
{
    QString name = QString::fromLatin1(page->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(u"::"_s);
    return colons >= 0 ? name.mid(colons + 2) : name;
}

} // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

Navigator::~Navigator()
{
    // Whoever still waits for a page hears that it closed without a value.
    m_closing = true;
    const auto entries = std::exchange(m_entries, {});
    for (const auto &entry : entries) {
        if (entry->page)
            disconnect(entry->page, &QObject::destroyed, this, nullptr);
    }
    // Every page goes, topmost first, before anyone waiting for one hears of
    // it: a waiting sheet or screen wakes to find itself gone (its guard is
    // null) and touches nothing of a window that is being taken apart.
    // Pop-ups in a host are not the navigator's children, the pages are; both
    // go here, while the navigator is still whole.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (QWidget *page = (*it)->page.data())
            delete page;
    }
    if (m_popupHost)
        m_popupHost->hide();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        (*it)->completion->complete(QVariant());
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
        if (auto *owner = qobject_cast<Navigator *>(w->property(kOwnerProperty).value<QObject *>()))
            return owner;
    }
    return nullptr;
}

PopupLayer::PopupLayer(QWidget *parent) : QWidget(parent) { }

bool PopupLayer::focusNextPrevChild(bool next)
{
    if (m_navigator && m_navigator->focusRoundTopPopup(next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void Navigator::setPopupHost(PopupLayer *host)
{
    if (m_popupHost) {
        m_popupHost->removeEventFilter(this);
        m_popupHost->m_navigator = nullptr;
    }
    m_popupHost = host;
    if (host) {
        host->m_navigator = this;
        host->installEventFilter(this);
        host->hide();
    }
}

bool Navigator::focusNextPrevChild(bool next)
{
    // Pop-ups without a host lie over the pages, in the navigator.
    if (!m_popupHost && focusRoundTopPopup(next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

QWidget *Navigator::topPopup() const
{
    if (m_entries.isEmpty() || !m_entries.last()->info.isPopup)
        return nullptr;
    QWidget *page = m_entries.last()->page;
    return page && page->isVisible() ? page : nullptr;
}

bool Navigator::focusRoundTopPopup(bool next)
{
    QWidget *popup = topPopup();
    if (!popup)
        return false;
    // As Qt's own step: the widgets Tab stops at, in the window's focus
    // order (not those that hand their focus to a proxy), but only the
    // pop-up's own.
    QWidget *from = popup->window()->focusWidget();
    if (!from || !(from == popup || popup->isAncestorOf(from)))
        from = popup;
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isTabStopIn(popup, w) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // The pop-up's only stop keeps the keyboard; one without any leaves it
    // where it is.
    return true;
}

QWidget *Navigator::popupArea()
{
    if (m_popupHost)
        return m_popupHost.data();
    return this;
}

void Navigator::placePopups()
{
    QWidget *area = popupArea();
    for (const auto &entry : std::as_const(m_entries)) {
        if (entry->info.isPopup && entry->page)
            entry->page->setGeometry(area->rect());
    }
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popupHost && event->type() == QEvent::Resize)
        placePopups();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<QVariant> Navigator::waitFor(std::shared_ptr<Completion> completion)
{
    co_return co_await CompletionAwaiter(std::move(completion));
}

std::shared_ptr<Navigator::Entry> Navigator::makeEntry(QWidget *page, RouteSettings settings)
{
    auto entry = std::make_shared<Entry>();
    entry->page = page;
    entry->info.name = std::move(settings.name);
    entry->info.typeName = kindOf(page);
    entry->info.arguments = std::move(settings.arguments);
    entry->info.isPopup = settings.isPopup;
    // A page deleted by someone else leaves the stack as if removed.
    std::weak_ptr<Entry> weak = entry;
    connect(page, &QObject::destroyed, this, [this, weak] {
        const std::shared_ptr<Entry> gone = weak.lock();
        if (!gone || m_closing)
            return;
        const qsizetype index = m_entries.indexOf(gone);
        if (index < 0)
            return;
        m_entries.removeAt(index);
        showTop();
        notify([&](NavigatorObserver &o) { o.didRemove(&gone->info, infoAt(index - 1)); });
        Q_EMIT stackChanged();
        gone->completion->complete(QVariant());
    });
    return entry;
}

void Navigator::mount(const std::shared_ptr<Entry> &entry)
{
    QWidget *page = entry->page;
    if (entry->info.isPopup) {
        QWidget *area = popupArea();
        page->setParent(area);
        page->setProperty(kOwnerProperty, QVariant::fromValue<QObject *>(this));
        page->setGeometry(area->rect());
    } else {
        m_stack->addWidget(page);
    }
}

void Navigator::takeOut(const std::shared_ptr<Entry> &entry)
{
    QWidget *page = entry->page;
    if (!page)
        return;
    disconnect(page, &QObject::destroyed, this, nullptr);
    if (!entry->info.isPopup)
        m_stack->removeWidget(page);
    page->hide();
    // Later: the page may be the one whose slot is closing it.
    page->deleteLater();
}

// The topmost full page is current; pop-ups above it lie over it in order,
// pop-ups below it are hidden.
void Navigator::showTop()
{
    qsizetype top = -1;
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (!m_entries.at(i)->info.isPopup) {
            top = i;
            break;
        }
    }
    if (top >= 0 && m_entries.at(top)->page)
        m_stack->setCurrentWidget(m_entries.at(top)->page);
    QWidget *area = popupArea();
    bool popupShown = false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const auto &entry = m_entries.at(i);
        if (!entry->info.isPopup || !entry->page)
            continue;
        if (i > top) {
            entry->page->setGeometry(area->rect());
            entry->page->show();
            entry->page->raise();
            popupShown = true;
        } else {
            entry->page->hide();
        }
    }
    if (m_popupHost) {
        m_popupHost->setVisible(popupShown);
        if (popupShown)
            m_popupHost->raise();
    }
    // The keyboard goes to what lies on top: a pop-up's first field that
    // takes typing, a page's PIN boxes, so a PIN or a note can be typed at
    // once; else the page or pop-up itself (its Escape and shortcuts).
    if (QWidget *page = currentPage()) {
        QWidget *field = firstTypingField(page, m_entries.last()->info.isPopup);
        (field ? field : page)->setFocus(Qt::OtherFocusReason);
    }
}

const RouteInfo *Navigator::infoAt(qsizetype index) const
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return &m_entries.at(index)->info;
}

template <typename F>
void Navigator::notify(F &&call)
{
    const auto observers = m_observers;
    for (const auto &observer : observers)
        call(*observer);
}

QCoro::Task<QVariant> Navigator::push(QWidget *page, RouteSettings settings)
{
    Q_ASSERT(page);
    auto entry = makeEntry(page, std::move(settings));
    if (m_closing) {
        delete page;
        entry->completion->complete(QVariant());
        return waitFor(entry->completion);
    }
    m_entries.append(entry);
    mount(entry);
    showTop();
    notify([&](NavigatorObserver &o) { o.didPush(&entry->info, infoAt(m_entries.size() - 2)); });
    Q_EMIT stackChanged();
    return waitFor(entry->completion);
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget *page, RouteSettings settings, QVariant result)
{
    if (m_entries.isEmpty() || m_closing)
        return push(page, std::move(settings));
    auto entry = makeEntry(page, std::move(settings));
    const std::shared_ptr<Entry> old = m_entries.takeLast();
    m_entries.append(entry);
    mount(entry);
    takeOut(old);
    showTop();
    notify([&](NavigatorObserver &o) { o.didReplace(&entry->info, &old->info); });
    Q_EMIT stackChanged();
    old->completion->complete(std::move(result));
    return waitFor(entry->completion);
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QWidget *page, RouteSettings settings)
{
    if (m_closing)
        return push(page, std::move(settings));
    auto entry = makeEntry(page, std::move(settings));
    m_entries.append(entry);
    mount(entry);
    showTop();
    notify([&](NavigatorObserver &o) { o.didPush(&entry->info, infoAt(m_entries.size() - 2)); });
    QList<std::shared_ptr<Entry>> removed;
    while (m_entries.size() > 1) {
        const qsizetype index = m_entries.size() - 2;
        const std::shared_ptr<Entry> gone = m_entries.takeAt(index);
        takeOut(gone);
        notify([&](NavigatorObserver &o) { o.didRemove(&gone->info, infoAt(index - 1)); });
        removed.append(gone);
    }
    showTop();
    Q_EMIT stackChanged();
    for (const auto &gone : removed)
        gone->completion->complete(QVariant());
    return waitFor(entry->completion);
}

bool Navigator::pop(QVariant result)
{
    if (m_entries.size() <= 1 || m_closing)
        return false;
    const std::shared_ptr<Entry> entry = m_entries.takeLast();
    takeOut(entry);
    showTop();
    notify([&](NavigatorObserver &o) { o.didPop(&entry->info, infoAt(m_entries.size() - 1)); });
    Q_EMIT stackChanged();
    entry->completion->complete(std::move(result));
    return true;
}

bool Navigator::popPage(QWidget *page, QVariant result)
{
    if (!page || currentPage() != page)
        return false;
    return pop(std::move(result));
}

void Navigator::popUntilFirst()
{
    while (canPop() && pop()) { }
}

bool Navigator::remove(QWidget *page)
{
    if (m_closing || m_entries.size() <= 1)
        return false;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index)->page != page)
            continue;
        const std::shared_ptr<Entry> gone = m_entries.takeAt(index);
        takeOut(gone);
        showTop();
        notify([&](NavigatorObserver &o) { o.didRemove(&gone->info, infoAt(index - 1)); });
        Q_EMIT stackChanged();
        gone->completion->complete(QVariant());
        return true;
    }
    return false;
}

QWidget *Navigator::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last()->page.data();
}

QWidget *Navigator::pageAt(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return m_entries.at(index)->page.data();
}

std::optional<RouteInfo> Navigator::routeOf(const QWidget *page) const
{
    for (const auto &entry : m_entries) {
        if (entry->page == page)
            return entry->info;
    }
    return std::nullopt;
}

void Navigator::addObserver(std::shared_ptr<NavigatorObserver> observer)
{
    if (observer)
        m_observers.append(std::move(observer));
}

void Navigator::registerPage(const QString &routeName, PageFactory factory)
{
    pageRegistry().insert(routeName, std::move(factory));
}

bool Navigator::hasPage(const QString &routeName)
{
    return pageRegistry().contains(routeName);
}

QWidget *Navigator::createPage(const QString &routeName, const QVariantMap &arguments)
{
    const auto it = pageRegistry().constFind(routeName);
    return it == pageRegistry().constEnd() ? nullptr : (*it)(arguments);
}

bool Navigator::pushNamed(const QString &routeName, const QVariantMap &arguments)
{
    if (m_closing)
        return false;
    QWidget *page = createPage(routeName, arguments);
    if (!page)
        return false;
    push(page, RouteSettings(routeName, arguments));
    return true;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePopups();
}

} // namespace nuvela

#include "moc_navigator.cpp"

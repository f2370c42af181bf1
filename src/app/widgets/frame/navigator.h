#pragma once

// The window's page stack. Pages are widgets shown one at a time in a
// QStackedWidget; pop-ups (dialogs, sheets, menus) lie over the page below
// them. Opening a page gives a task that completes with the value the page
// is closed with, so a caller can `co_await` a form's answer:
//
//   const QVariant picked = co_await Navigator::of(this)->push(new PickerScreen, {u"picker"_s});
//   if (!self) co_return;   // the caller's screen may be gone by then
//
// The navigator owns every page it shows and deletes a page once it is
// closed or removed. A page that is still open when the navigator goes away
// completes without a value.

#include "services/shell/app_navigator_observer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace nuvela {

struct RouteSettings {
    RouteSettings(QString name = {}, QVariant arguments = {}, bool isPopup = false)
        : name(std::move(name)),
          arguments(std::move(arguments)),
          isPopup(isPopup)
    {
    }
    // A dialog, sheet or menu that lies over the page below.
    static RouteSettings popup(QString name, QVariant arguments = {})
    {
        return RouteSettings(std::move(name), std::move(arguments), true);
    }

    QString name; // the route name, used by the navigation log
    QVariant arguments; // what the page was opened with (logged made safe)
    bool isPopup = false;
};

class Navigator;

// The layer pop-ups are laid into when the window lays widgets above the
// pages (Navigator::setPopupHost). Tab and Shift+Tab go round the pop-up on
// top, never into what lies under its barrier.
class PopupLayer : public QWidget {
    Q_OBJECT
public:
    explicit PopupLayer(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    friend class Navigator;
    QPointer<Navigator> m_navigator;
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const QVariantMap &arguments)>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // A pop-up that comes on top hands the keyboard to its first field that
    // takes typing: a line or text field that is not read-only, or a widget
    // of its own kind with this property set to true (the PIN boxes); a page
    // hands it to such a marked widget only.
    static constexpr char kTakesTypingProperty[] = "nuvelaTakesTyping";

    // The navigator that shows `widget` (or one of its parents).
    static Navigator *of(const QWidget *widget);

    // Shows `page` on top and takes ownership of it. Completes with the
    // value of the pop() that closes it (invalid when closed without one).
    QCoro::Task<QVariant> push(QWidget *page, RouteSettings settings = {});
    // Shows `page` in place of the top page, which completes with `result`.
    QCoro::Task<QVariant> pushReplacement(QWidget *page, RouteSettings settings = {}, QVariant result = {});
    // Shows `page` as the only page; every page below is removed.
    QCoro::Task<QVariant> pushAndRemoveAll(QWidget *page, RouteSettings settings = {});

    // Closes the top page with `result`; false when only one page is left.
    bool pop(QVariant result = {});
    // Closes `page` with `result` when it is the top page.
    bool popPage(QWidget *page, QVariant result = {});
    // Closes every page above the first.
    void popUntilFirst();
    // Takes `page` out of the stack wherever it is; it completes without a value.
    bool remove(QWidget *page);

    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return static_cast<int>(m_entries.size()); }
    QWidget *currentPage() const;
    // The page at `index` from the bottom (0 is the first page).
    QWidget *pageAt(int index) const;
    std::optional<RouteInfo> routeOf(const QWidget *page) const;

    // Observers are told of every change, in the order they were added.
    void addObserver(std::shared_ptr<NavigatorObserver> observer);

    // Pop-ups are laid into `host` (covering it, and shown only while it
    // holds one) instead of over the navigator, so that their backdrop also
    // covers what the window lays above the pages. Set before the first push.
    void setPopupHost(PopupLayer *host);
    QWidget *popupHost() const { return m_popupHost; }
    // Where pop-ups are laid: the host, or else the navigator. A pop-up made
    // here is styled once; one made elsewhere is styled again when laid here.
    QWidget *popupArea();

    // Pages that services open by name (UiBridge::pushNamed).
    static void registerPage(const QString &routeName, PageFactory factory);
    static bool hasPage(const QString &routeName);
    // A new page from the factory registered under `routeName`; null when
    // there is none.
    static QWidget *createPage(const QString &routeName, const QVariantMap &arguments = {});
    // Opens the page registered under `routeName`; false when there is none.
    bool pushNamed(const QString &routeName, const QVariantMap &arguments = {});

Q_SIGNALS:
    // After every push, pop, replacement or removal.
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // While a pop-up lies over the pages, Tab goes round it.
    bool focusNextPrevChild(bool next) override;

private:
    struct Entry;
    struct Completion;
    class CompletionAwaiter;

    std::shared_ptr<Entry> makeEntry(QWidget *page, RouteSettings settings);
    void mount(const std::shared_ptr<Entry> &entry);
    void takeOut(const std::shared_ptr<Entry> &entry);
    void showTop();
    const RouteInfo *infoAt(qsizetype index) const;
    static QCoro::Task<QVariant> waitFor(std::shared_ptr<Completion> completion);

    template <typename F>
    void notify(F &&call);

    void placePopups();
    // The pop-up on top of the stack while it is shown, or null.
    QWidget *topPopup() const;
    // Moves the keyboard to the next (or previous) widget of the pop-up on
    // top that Tab stops at, going round; false when no pop-up is shown.
    bool focusRoundTopPopup(bool next);
    friend class PopupLayer;

    QStackedWidget *m_stack = nullptr;
    QPointer<PopupLayer> m_popupHost;
    QList<std::shared_ptr<Entry>> m_entries;
    QList<std::shared_ptr<NavigatorObserver>> m_observers;
    bool m_closing = false;
};

} // namespace nuvela

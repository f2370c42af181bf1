/*
 * Runs the cycle of loading, drawing, deleting and saving for a list of accounts, while subclasses
 * supply the requests and the cards. load() hands the fetched records to render(), and
 * confirmDelete() and save() end in load() when they succeed, so the list shows what the backend
 * returned and not a local edit. These three coroutines check a guarded pointer after waiting,
 * because the tab can be destroyed meanwhile. A failed load shows an error in the view; a failed
 * deletion or save shows a snack bar and does not reload.
 */
#include "screens/owner/finance/ledgers/finance_account_tab.h"

#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/ledger_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceAccountTab::FinanceAccountTab(FinanceScreen *screen, const QString &objectName, const QString &listName,
                                     Texts texts)
    : FinanceOwnListTab(screen, objectName, listName),
      m_texts(std::move(texts))
{
    // An empty button text selects the floating button here and makes render() leave out its own.
    // The check reads m_texts because the parameter has already been moved from.
    if (m_texts.addButton.isEmpty())
        connect(addFloatingButton(u"ארנק חדש"_s, u"FinanceAccountFloatingAdd"_s), &QPushButton::clicked, this,
                [this] { openAdd(); });
}

QString FinanceAccountTab::tokenText() const
{
    return token().value_or(QString());
}

QString FinanceAccountTab::viewState() const
{
    // The base class reports "list" for the empty view too, as render() draws both through
    // showList(). m_empty, set by the last render, tells them apart.
    const QString shown = state();
    if (shown != u"list"_s)
        return shown;
    return m_empty ? u"empty"_s : u"list"_s;
}

QList<QWidget *> FinanceAccountTab::cards() const
{
    return shownInList(u"FinanceAccountCard"_s);
}

QCoro::Task<> FinanceAccountTab::load()
{
    const QPointer<FinanceAccountTab> self(this);
    showLoading();
    // Held by the coroutine itself, so the service stays alive during the request even if the tab
    // does not.
    const std::shared_ptr<ApiService> client = api();
    try {
        const QJsonObject reply = co_await fetch(client, tokenText());
        if (!self)
            co_return;
        // A reply that recordsOf() rejects by throwing ends in the same error view as a failed
        // request, and m_records keeps its earlier content.
        m_records = recordsOf(reply);
    } catch (...) {
        if (self)
            showError(friendlyErrorMessage(std::current_exception()));
        co_return;
    }
    render();
}

void FinanceAccountTab::render()
{
    QVBoxLayout *rows = showList();
    QWidget *body = listBody();
    m_empty = m_records.isEmpty();
    // Called only where a button is wanted: it is given the body as its parent, so one made in
    // advance would stay there without a place in the layout.
    const auto addButton = [this, body] {
        QPushButton *add = ledger_parts::outlinedButton(m_texts.addButton, u"FinanceAccountAdd"_s, body);
        add->setIcon(appIcon(u"add_circle"_s, QColor::fromRgba(AppTheme::kMain)));
        connect(add, &QPushButton::clicked, this, [this] { openAdd(); });
        return add;
    };
    if (m_empty) {
        if (m_texts.addButton.isEmpty()) {
            // A single row under the floating button.
            auto *row = new QHBoxLayout;
            auto *icon = new QLabel(body);
            icon->setPixmap(appIcon(m_texts.emptyIcon, QColor::fromRgba(AppTheme::kMuted)).pixmap(28, 28));
            row->addWidget(icon);
            row->addWidget(finance_parts::note(m_texts.emptyText, body, u"FinanceAccountEmpty"_s), 1);
            rows->addLayout(row);
        } else {
            rows->addSpacing(AppTheme::Space::xl * 2);
            auto *icon = new QLabel(body);
            icon->setPixmap(appIcon(m_texts.emptyIcon, QColor::fromRgba(AppTheme::kMuted)).pixmap(64, 64));
            icon->setAlignment(Qt::AlignCenter);
            rows->addWidget(icon);
            QLabel *text = finance_parts::note(m_texts.emptyText, body, u"FinanceAccountEmpty"_s);
            text->setAlignment(Qt::AlignCenter);
            AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(15);"_s);
            rows->addWidget(text);
            rows->addWidget(addButton(), 0, Qt::AlignCenter);
        }
        rows->addStretch(1);
        return;
    }
    for (const QJsonObject &record : m_records)
        rows->addWidget(makeCard(record, body));
    if (!m_texts.addButton.isEmpty())
        rows->addWidget(addButton(), 0, Qt::AlignCenter);
    rows->addStretch(1);
}

QCoro::Task<> FinanceAccountTab::confirmDelete(qint64 id, QString name)
{
    const QPointer<FinanceAccountTab> self(this);
    QString question = ledger::deleteQuestion(m_texts.deleteQuestion, name);
    if (!m_texts.deleteSecondLine.isEmpty())
        question += u"\n"_s + m_texts.deleteSecondLine;
    const bool yes =
        co_await ledger_parts::confirmDelete(this, m_texts.deleteTitle, question, u"FinanceAccountDeleteDialog"_s);
    // The tab may have gone while the question was open, so self is tested before any member is
    // used again.
    if (!self || !yes)
        co_return;
    const std::shared_ptr<ApiService> client = api();
    try {
        co_await remove(client, tokenText(), id);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(ledger::deletedText(m_texts.deletedWord, name));
    co_await load();
}

// send is taken by value because a coroutine lambda reads its captures from the lambda object. The
// copy in this frame keeps them alive until the request has finished.
QCoro::Task<> FinanceAccountTab::save(bool create,
                                      std::function<QCoro::Task<>(std::shared_ptr<ApiService>, QString)> send)
{
    const QPointer<FinanceAccountTab> self(this);
    const std::shared_ptr<ApiService> client = api();
    try {
        co_await send(client, tokenText());
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    // An empty text skips the snack bar, not the reload: with create true and no createdSnack, the
    // new record simply appears in the list.
    const QString done = create ? m_texts.createdSnack : m_texts.updatedSnack;
    if (!done.isEmpty())
        UiBridge::snack(done);
    co_await load();
}

} // namespace nuvela

#include "moc_finance_account_tab.cpp"

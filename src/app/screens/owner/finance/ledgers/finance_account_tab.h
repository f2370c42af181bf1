#pragma once

// The pattern the bank-account, credit-card and mobile-wallet tabs share:
// a list of their own that loads when the tab is first shown, the empty
// view with its add button, one card per record, the deletion question and
// the save of a form's body with its snack bars and reload.

#include "screens/owner/finance/ledgers/finance_ledger_parts.h"

#include <QJsonObject>

namespace nuvela {

class FinanceAccountTab : public FinanceOwnListTab {
    Q_OBJECT
public:
    struct Texts {
        QString addButton; // empty: the tab has a floating button instead
        QString emptyText;
        QString emptyIcon;
        QString deleteTitle;
        QString deleteQuestion;
        QString deleteSecondLine; // empty for none
        QString deletedWord;
        QString createdSnack; // empty: no snack after a save
        QString updatedSnack;
    };

    FinanceAccountTab(FinanceScreen *screen, const QString &objectName, const QString &listName, Texts texts);

    QCoro::Task<> load() override;
    const QList<QJsonObject> &records() const { return m_records; }
    // "loading", "error", "empty" or "list".
    QString viewState() const;
    QList<QWidget *> cards() const;
    // Asks, deletes the record and reloads.
    QCoro::Task<> confirmDelete(qint64 id, QString name);

protected:
    // The list request and the reply's records (throws for a bad reply).
    virtual QCoro::Task<QJsonObject> fetch(std::shared_ptr<ApiService> api, QString token) = 0;
    virtual QList<QJsonObject> recordsOf(const QJsonObject &reply) const = 0;
    virtual QWidget *makeCard(const QJsonObject &record, QWidget *parent) = 0;
    virtual QCoro::Task<> remove(std::shared_ptr<ApiService> api, QString token, qint64 id) = 0;
    // Runs the add (`create`) or the update, then the snack and the reload.
    QCoro::Task<> save(bool create, std::function<QCoro::Task<>(std::shared_ptr<ApiService>, QString)> send);
    virtual void openAdd() = 0;
    // The session's token, or an empty text without one.
    QString tokenText() const;
    void render();

    Texts m_texts;
    QList<QJsonObject> m_records;
    bool m_empty = false;
};

} // namespace nuvela

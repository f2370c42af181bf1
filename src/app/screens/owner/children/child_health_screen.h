#pragma once

// The health declarations of one child (temperature, symptoms, notes, who
// declared and when), newest as the backend orders them, and the sheet that
// adds one. Everything goes through the owner's data holder.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

// The frame both per-child record lists share: an app bar, a spinner while
// loading, the error text, an empty view or the cards, and the round add
// button at the bottom corner.
class ChildRecordListScreen : public QWidget {
    Q_OBJECT
public:
    const QList<QJsonObject> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    QPushButton *addButton() const { return m_add; }

    QCoro::Task<> load();

protected:
    struct Texts {
        QString objectName;
        QString titlePrefix; // "הצהרות בריאות - "
        QString loadingLabel;
        QString emptyIcon;
        QString emptyText;
        QString listKey; // the reply's list
        QString addLabel;
    };
    ChildRecordListScreen(Child child, OwnerProvider *owner, Texts texts, QWidget *parent);

    virtual QCoro::Task<std::optional<QJsonObject>> fetch(OwnerProvider *owner) = 0;
    virtual QWidget *card(const QJsonObject &item) = 0;
    virtual void openAdd() = 0;
    // After a send: "saved" and a reload with a reply, the holder's text without.
    void afterSend(const std::optional<QJsonObject> &reply, const QString &saved);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    Child m_child;
    QPointer<OwnerProvider> m_owner;

private:
    void render();

    Texts m_texts;
    QList<QJsonObject> m_items;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

class ChildHealthScreen : public ChildRecordListScreen {
    Q_OBJECT
public:
    ChildHealthScreen(Child child, OwnerProvider *owner, QWidget *parent = nullptr);

    // Sends a declaration as the sheet's fields give it.
    // True once the declaration was saved.
    QCoro::Task<bool> addDeclaration(QString temperature, QString symptoms, QString notes);

protected:
    QCoro::Task<std::optional<QJsonObject>> fetch(OwnerProvider *owner) override;
    QWidget *card(const QJsonObject &item) override;
    void openAdd() override;

private:
    QCoro::Task<> openAddSheet();
};

} // namespace nuvela

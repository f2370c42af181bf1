#pragma once

// The home cards that tell the parent what is new or coming: the five
// newest messages ("ההודעות האחרונות"), the important dates of the coming
// week ("תזכורות השבוע") and the next payment due ("תשלום הבא").

#include "models/message.h"
#include "screens/parent/home/parent_home_card.h"

#include <QJsonObject>
#include <QList>

namespace nuvela {

class ParentRecentMessagesWidget : public ParentHomeCard {
    Q_OBJECT
public:
    ParentRecentMessagesWidget(AuthProvider *auth, OpenAction open, QWidget *parent = nullptr);

    const QList<Message> &messages() const { return m_messages; }
    bool hasError() const { return m_error; }

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    bool m_error = false;
    QList<Message> m_messages;
};

class ParentRemindersWidget : public ParentHomeCard {
    Q_OBJECT
public:
    ParentRemindersWidget(AuthProvider *auth, OpenAction open, QWidget *parent = nullptr);

    const QList<QJsonObject> &items() const { return m_items; }
    bool hasError() const { return m_error; }
    // The chips' date labels, in order.
    QStringList dateLabels() const;

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    bool m_error = false;
    QList<QJsonObject> m_items;
};

class ParentPaymentWidget : public ParentHomeCard {
    Q_OBJECT
public:
    ParentPaymentWidget(AuthProvider *auth, OpenAction open, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &nextPayment() const { return m_next; }
    qint64 openCount() const { return m_openCount; }

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    std::optional<QJsonObject> m_next;
    qint64 m_openCount = 0;
    double m_openTotal = 0.0;
};

} // namespace nuvela

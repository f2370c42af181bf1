#pragma once

// "הודעות פנים": the in-app messages the owner receives, as the owner's
// holder keeps them: a search over subject, body and sender name, four
// filters, unread messages marked, and a sheet that shows a message whole.
// F5 runs the centre's reload.

#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class BottomSheet;
class OwnerProvider;

class MessagesInboxTab : public QWidget {
    Q_OBJECT
public:
    MessagesInboxTab(OwnerProvider *owner, std::function<QCoro::Task<>()> onRefresh, QWidget *parent = nullptr);

    QString query() const { return m_query; }
    QString filter() const { return m_filter; }
    void setFilter(const QString &key);
    // The messages the list shows now.
    QList<Message> shown() const;
    // Whether the whole tab is the loading indicator.
    bool isWaiting() const;
    QLineEdit *searchField() const { return m_search; }
    QList<QPushButton *> filterChips() const { return m_chips; }

    QCoro::Task<> refresh();
    // The sheet of one message; resolves when it closes.
    QCoro::Task<> showMessageDetail(Message message);

Q_SIGNALS:
    void detailOpened(BottomSheet *sheet);

private:
    void render();
    QWidget *card(const Message &message, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    std::function<QCoro::Task<>()> m_onRefresh;
    QString m_query;
    QString m_filter = QStringLiteral("all");
    bool m_queued = false;
    QStackedWidget *m_states = nullptr;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_chips;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela

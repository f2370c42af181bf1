#pragma once

// "חיפוש משתמש" of the support administrator's home: people of every role
// across the daycares, found by name, e-mail or phone (three characters or
// more).

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

namespace user_search {

// The reply's `count`: a whole number as it is, a numeric text read, else
// the number of results.
int countOf(const QJsonValue &count, int resultCount);

} // namespace user_search

class UserSearchTab : public QWidget {
    Q_OBJECT
public:
    explicit UserSearchTab(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    const QList<QJsonObject> &results() const { return m_results; }
    int resultCount() const { return m_count; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isSearching() const { return m_searching; }

    QCoro::Task<> search();

Q_SIGNALS:
    void searchEnded();

private:
    AuthProvider *auth() const;
    void rebuild();
    QWidget *resultTile(const QJsonObject &user, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_results;
    int m_count = 0;
    bool m_searching = false;
    std::optional<QString> m_error;
    QString m_lastQuery;
    quint64 m_serial = 0;
    QLineEdit *m_field = nullptr;
    QPushButton *m_button = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace nuvela

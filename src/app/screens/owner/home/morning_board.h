#pragma once

// The dashboard's card "היום במעון": one summary of the day from the
// backend in six small figure cards (children, staff, sick and absent,
// open debts, unread messages, classes) and the classes with their staffing
// in a list that opens on demand. It loads once when first shown and again
// only from its refresh button; a failed load hides it.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;

// The list of classes under the board: a header row that opens and closes
// it, and one row a class while open.
class ClassRatiosList : public QWidget {
    Q_OBJECT
public:
    explicit ClassRatiosList(QJsonArray classes, QWidget *parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void toggle();

private:
    void rebuild();

    QJsonArray m_classes;
    bool m_expanded = false;
    QVBoxLayout *m_rows = nullptr;
};

class MorningBoard : public QFrame {
    Q_OBJECT
public:
    explicit MorningBoard(AuthProvider *auth, QWidget *parent = nullptr);
    ~MorningBoard() override;

    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    const std::optional<QJsonObject> &cards() const { return m_cards; }

    QCoro::Task<> load();
    // The header's refresh: the progress indicator again, then a new load.
    void refresh();

Q_SIGNALS:
    // After each load has been applied (success or failure).
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildGrid(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    bool m_loading = true;
    bool m_error = false;
    bool m_started = false;
    std::optional<QJsonObject> m_cards;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace nuvela

#pragma once

// "פרטי המעון": the staff member's read-only page about the daycare: its
// logo, name and contact details, opening hours, mission and public
// information, links to its policy and its site, and its classes. A pull
// (F5 on the desktop) loads it again.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class EmployeeDaycareInfoScreen : public QWidget {
    Q_OBJECT
public:
    // The load starts at once.
    explicit EmployeeDaycareInfoScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const std::optional<QJsonObject> &daycare() const { return m_daycare; }
    const QJsonArray &classes() const { return m_classes; }
    // The labels of the detail rows shown, in order.
    QStringList detailLabels() const;
    // The link rows ("מדיניות / מידע נוסף", "אתר המעון") shown now.
    QList<QPushButton *> linkRows() const;

    QCoro::Task<> load();

private:
    void render();
    void buildDaycareSection(const QJsonObject &daycare);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    QString m_error;
    std::optional<QJsonObject> m_daycare;
    QJsonArray m_classes;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela

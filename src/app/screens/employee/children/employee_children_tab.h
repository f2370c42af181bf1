#pragma once

// The children tab of the staff home: the children the backend lists for
// the staff member as cards, grouped by class or restricted to one class,
// with a search by name and the allergies of the children shown. A tap on
// a card opens the child's card; the small button in a card's corner opens
// the quick care log of that child. The tab only reads.

#include "models/child.h"
#include "models/daycare_class.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class DaycareAllergiesSummaryCard;

class EmployeeChildrenTab : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeChildrenTab(QWidget *parent = nullptr);
    // With the session holder given (by default the root's).
    EmployeeChildrenTab(AuthProvider *auth, QWidget *parent);
    ~EmployeeChildrenTab() override;

    bool isLoading() const { return m_loading; }
    const QList<Child> &children() const { return m_children; }
    const QList<DaycareClass> &classes() const { return m_classes; }
    std::optional<qint64> selectedClass() const { return m_selectedClass; }
    QLineEdit *searchField() const { return m_search; }
    DaycareAllergiesSummaryCard *allergiesCard() const { return m_allergies; }
    // The class chips ("הכל (…)" first) and the shown children's cards.
    QList<QWidget *> classChips() const;
    QList<QWidget *> childCards() const;
    // The group headings shown now.
    QStringList groupHeadings() const;

    QCoro::Task<> loadData();
    QCoro::Task<> loadChildren();
    void selectClass(std::optional<qint64> classId);

    void showChildDetails(const Child &child);
    void showQuickLog(const Child &child);

private:
    AuthProvider *auth() const;
    void renderChips();
    void renderBody();
    QWidget *childCard(const Child &child);

    QPointer<AuthProvider> m_auth;
    QList<Child> m_children;
    QList<DaycareClass> m_classes;
    bool m_loading = true;
    std::optional<qint64> m_selectedClass;

    DaycareAllergiesSummaryCard *m_allergies = nullptr;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela

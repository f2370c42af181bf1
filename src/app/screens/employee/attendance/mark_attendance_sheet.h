#pragma once

// The quick attendance sheet: the arrival or departure of several children
// at once. It lists the backend's children for the staff member, lets the
// staff member choose the direction and the children (one by one or all),
// and sends one mark per chosen child, in the order they were chosen, all
// with one location fix. A refusal for a location reason hands the child
// whose mark was refused to the location recovery sheet.

#include "models/child.h"
#include "services/staff/staff_children_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;

class MarkAttendanceSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr QStringView kOneChildNotice = u"ניתן לסמן ילד אחד בגיבוי. ילדים נוספים: דרך הטאב הראשי.";

    explicit MarkAttendanceSheet(AuthProvider *auth, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QList<Child> &children() const { return m_children; }
    const staff_children::OrderedSelection &selection() const { return m_selection; }
    QString direction() const { return m_direction; }
    CustomButton *markButton() const { return m_markButton; }
    QWidget *selectAllRow() const { return m_selectAll; }
    QLabel *counter() const { return m_counter; }

    void setDirection(const QString &direction);
    void toggleChild(qint64 id);
    void toggleAll();
    QCoro::Task<> loadChildren();
    QCoro::Task<> markSelected();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    QList<Child> m_children;
    staff_children::OrderedSelection m_selection;
    bool m_loading = true;
    bool m_saving = false;
    QString m_direction = QStringLiteral("in");

    QVBoxLayout *m_toggles = nullptr;
    QWidget *m_selectAll = nullptr;
    QLabel *m_selectAllIcon = nullptr;
    QLabel *m_counter = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QVBoxLayout *m_rows = nullptr;
    CustomButton *m_markButton = nullptr;
};

} // namespace nuvela

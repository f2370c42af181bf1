#pragma once

// The last tab of the staff home: who is signed in and where, the photo
// (a tap replaces it), the personal entries (attendance history, monthly
// reports, messages, leave, personal details, settings, About) and the
// sign-out button. It holds nothing: it is rebuilt from the session
// whenever the session changes.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class EmployeeProfileTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 500;

    explicit EmployeeProfileTab(QWidget *parent = nullptr);

    QString shownName() const { return m_name; }
    QString shownDaycare() const { return m_daycare; }

    // The openers of the entries.
    void pickProfilePhoto();
    void confirmLogout();
    void showAbout();
    QCoro::Task<> editPersonalDetails();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void addFading(QWidget *widget, int delayMs, int alignment = 0);

    QPointer<AuthProvider> m_auth;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QString m_name;
    QString m_daycare;
    bool m_faded = false;
};

} // namespace nuvela

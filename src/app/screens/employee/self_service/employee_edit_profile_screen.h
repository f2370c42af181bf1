#pragma once

// "עריכת פרטים אישיים": the staff member's own contact details (e-mail,
// phones, address, city) to correct and save, the profile photo to
// replace, and beside them, read-only, the employment details only the
// management may change. The page answers its opener: true after a save;
// after a new photo a map with `profile_photo_url` when the backend sent a
// new address, else true; nothing when left with the back button.

#include "services/staff/staff_personal_pages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;

class EmployeeEditProfileScreen : public QWidget {
    Q_OBJECT
public:
    // The load starts at once.
    explicit EmployeeEditProfileScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }
    const staff_personal::ProfileDetails &details() const { return m_details; }

    QLineEdit *emailField() const { return m_email; }
    // The line under the e-mail field (hidden while there is nothing to say).
    QLabel *emailMessage() const { return m_emailMessage; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *phoneSecondaryField() const { return m_phoneSecondary; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *cityField() const { return m_city; }
    CustomButton *saveButton() const { return m_save; }
    QPushButton *photoButton() const { return m_photo; }
    // The read-only box (hidden while every detail is empty).
    QFrame *readOnlyBox() const { return m_readOnly; }

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> pickPhoto();

private:
    staff_personal::ProfileFields fields() const;
    void setSaving(bool saving);
    void render();
    void refreshAvatar();
    void close(const QVariant &answer);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    staff_personal::ProfileDetails m_details;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_photo = nullptr;
    QFrame *m_readOnly = nullptr;
    QVBoxLayout *m_readOnlyRows = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_emailMessage = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_phoneSecondary = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_city = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela

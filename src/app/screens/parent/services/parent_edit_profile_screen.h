#pragma once

// "עריכת פרטים אישיים" of a parent: first and last name, e-mail, phone
// and the profile photo. The phone is the parent's sign-in identity: while
// it differs from the stored one the field warns, a save asks first, and
// when the backend confirms the change the parent is signed out. The photo
// is uploaded as soon as it is chosen. Saving stays off until the stored
// details have been read, so an empty form never overwrites them.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class AuthProvider;
class CustomButton;

class ParentEditProfileScreen : public QWidget {
    Q_OBJECT
public:
    // The load starts at once.
    explicit ParentEditProfileScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isLoaded() const { return m_loaded; }
    QString errorText() const { return m_error; }
    QLineEdit *firstNameField() const { return m_firstName; }
    QLineEdit *lastNameField() const { return m_lastName; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    // The message under a field after the last save ("" when it passed).
    QString fieldMessage(QLineEdit *field) const;
    bool phoneNoteShown() const;
    CustomButton *saveButton() const { return m_save; }
    QPushButton *photoButton() const { return m_photo; }

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> pickPhoto();

Q_SIGNALS:
    // After a save or a photo upload has ended (whatever its outcome).
    void actionEnded();

private:
    bool validate();
    void setBusy(bool busy);
    void render();
    void refreshAvatar();
    void updatePhoneNote();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_error;
    QString m_loadedPhone;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_photo = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_phoneNote = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela

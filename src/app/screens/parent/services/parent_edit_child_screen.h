#pragma once

// "עריכה — <name>": the details of one child that a parent keeps up to
// date (a parent's phone and e-mail, address and city, the emergency
// contact, allergies chosen from the catalogue and written out, health
// issues, special needs, the photo), beside the enrolment details only the
// daycare may change. Answers true after a save or a new photo.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class AuthProvider;
class CustomButton;

class ParentEditChildScreen : public QWidget {
    Q_OBJECT
public:
    ParentEditChildScreen(AuthProvider *auth, Child child, QWidget *parent = nullptr);

    const Child &child() const { return m_child; }
    bool isBusy() const { return m_busy; }
    QStringList selectedCodes() const { return m_codes; }
    QLineEdit *field(const QString &bodyKey) const;
    QPlainTextEdit *allergiesField() const { return m_allergies; }
    QPlainTextEdit *healthField() const { return m_health; }
    QPlainTextEdit *specialNeedsField() const { return m_specialNeeds; }
    // The chip of an allergy code, or null.
    QPushButton *chip(const QString &code) const;
    QFrame *readOnlyBox() const { return m_readOnly; }
    CustomButton *saveButton() const { return m_save; }

    void toggleAllergy(const QString &code, bool selected);
    QCoro::Task<> save();
    QCoro::Task<> pickPhoto();

Q_SIGNALS:
    // After a save or an upload has ended (whatever its outcome).
    void actionEnded();

private:
    void syncAllergiesLine();
    void setBusy(bool busy);

    QPointer<AuthProvider> m_auth;
    Child m_child;
    QStringList m_codes;
    bool m_busy = false;
    QList<std::pair<QString, QLineEdit *>> m_lines;
    QList<std::pair<QString, QPushButton *>> m_chips;
    QPlainTextEdit *m_allergies = nullptr;
    QPlainTextEdit *m_health = nullptr;
    QPlainTextEdit *m_specialNeeds = nullptr;
    QPushButton *m_photo = nullptr;
    QFrame *m_readOnly = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela

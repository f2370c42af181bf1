#pragma once

// The quick daily log of one child: a grid of five kinds (meal, sleep,
// mood, diaper, drink), then the chosen kind's form and "שמירה", which
// saves one journal entry and closes the sheet. Nothing is answered to the
// opener.

#include "services/staff/caregiver_quick_log.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class CustomButton;

class CaregiverQuickLogSheet : public BottomSheet {
    Q_OBJECT
public:
    // The token is read from `auth` when "שמירה" is pressed.
    CaregiverQuickLogSheet(qint64 childId, QString firstName, AuthProvider *auth, QWidget *parent = nullptr);
    ~CaregiverQuickLogSheet() override;

    // Opens the sheet over `context` and completes when it closes.
    static QCoro::Task<> show(QWidget *context, qint64 childId, QString firstName, AuthProvider *auth);

    const quick_log::Choices &choices() const { return m_choices; }
    bool isBusy() const { return m_busy; }
    QLabel *titleLabel() const { return m_title; }
    CustomButton *saveButton() const { return m_save; }

    // The grid's tile, the back arrow and the chips, by what they stand for.
    void selectType(const QString &key);
    void resetForms();
    QCoro::Task<> submit();

private:
    void rebuild();
    QWidget *buildTypeGrid();
    QWidget *buildForm();
    void addChips(QVBoxLayout *form, const quick_log::OptionList &list,
                  std::optional<QString> quick_log::Choices::*field);
    QPlainTextEdit *addNote(QVBoxLayout *form, QString quick_log::Choices::*field);

    qint64 m_childId;
    QString m_firstName;
    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    quick_log::Choices m_choices;
    bool m_busy = false;

    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_body = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela

#pragma once

// The documents on file for one staff member, with their upload and expiry
// dates and status; those that expire within the month are marked. The
// floating button opens the upload sheet: a type, a picture and an
// optional expiry date.

#include "models/employee.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

// What the upload sheet answers when "העלה" is pressed.
struct DocumentUploadChoice {
    QString type;
    QString filePath;
    std::optional<QDate> expiry;
};

// "העלאת מסמך": a type, a picture and an optional expiry date.
class DocumentUploadSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit DocumentUploadSheet(QWidget *parent = nullptr);

    DocumentUploadChoice choice() const { return m_choice; }
    QComboBox *typePicker() const { return m_type; }
    QPushButton *fileButton() const { return m_file; }
    QPushButton *expiryButton() const { return m_expiry; }
    QPushButton *uploadButton() const { return m_upload; }

    QCoro::Task<> pickFile();
    QCoro::Task<> pickExpiry();

private:
    DocumentUploadChoice m_choice;
    QComboBox *m_type = nullptr;
    QPushButton *m_file = nullptr;
    QPushButton *m_expiry = nullptr;
    QPushButton *m_upload = nullptr;
};

class EmployeeDocumentsScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeDocumentsScreen(Employee employee, OwnerProvider *owner, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &documents() const { return m_documents; }
    const std::optional<QString> &errorText() const { return m_error; }
    QPushButton *addButton() const { return m_add; }

    QCoro::Task<> load();
    QCoro::Task<> openUploadSheet();
    QCoro::Task<> upload(DocumentUploadChoice choice);

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    Employee m_employee;
    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_loading = true;
    QList<QJsonObject> m_documents;
    std::optional<QString> m_error;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace nuvela

Q_DECLARE_METATYPE(nuvela::DocumentUploadChoice)

#pragma once

// "אישור רפואי — <first name>": whether the daycare requires a doctor's
// note before the child comes back, why and since when; the health
// ministry's guidance that matches the reason; the upload of a photo of the
// note with a remark to the staff; and the documents sent so far with their
// verification state.

#include "models/child.h"
#include "widgets/base/custom_button.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
enum class ImageSource;

class ParentMedicalClearanceScreen : public QWidget {
    Q_OBJECT
public:
    // The first load starts once the page is shown.
    ParentMedicalClearanceScreen(AuthProvider *auth, Child child, QWidget *parent = nullptr);

    const Child &child() const { return m_child; }
    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    QString errorText() const { return m_error; }
    const std::optional<QJsonObject> &status() const { return m_status; }
    const QList<QJsonObject> &matches() const { return m_matches; }
    QPlainTextEdit *notesField() const { return m_notes; }
    // The upload button, or null while no clearance is required.
    CustomButton *uploadButton() const { return m_upload; }

    QCoro::Task<> load();
    QCoro::Task<> showSourcePicker();
    QCoro::Task<> pickAndUpload(ImageSource source);
    // Opens a document's address: http and https only.
    void launchDocument(const QString &address);

Q_SIGNALS:
    // After a load or an upload has ended.
    void loaded();
    void uploadEnded();

private:
    void render();
    QWidget *statusBanner(QWidget *parent) const;
    QWidget *guidanceCard(const QJsonObject &illness, QWidget *parent);
    QWidget *uploadCard(QWidget *parent);
    QWidget *documentsSection(QWidget *parent);
    void setUploading(bool uploading);

    QPointer<AuthProvider> m_auth;
    Child m_child;
    std::optional<QJsonObject> m_status;
    QList<QJsonObject> m_matches;
    bool m_loading = true;
    bool m_uploading = false;
    QString m_error;
    QString m_notesText;

    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QPlainTextEdit> m_notes;
    QPointer<CustomButton> m_upload;
};

} // namespace nuvela

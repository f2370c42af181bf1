#pragma once

// The documents kept for one child (birth certificate, health form,
// vaccination record, identity card copy, photo, other) and the sheet that
// uploads a picture of one with its type. Everything goes through the
// owner's data holder.

#include "screens/owner/children/child_health_screen.h"
#include "widgets/frame/bottom_sheet.h"

class QComboBox;

namespace nuvela {

// "העלאת מסמך": the type (birth certificate first) and a picture from the
// gallery; "העלה" waits for the picture. Closes with {type, path}.
class ChildDocumentUploadSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit ChildDocumentUploadSheet(QWidget *parent = nullptr);

    QComboBox *typeBox() const { return m_type; }
    QPushButton *fileButton() const { return m_file; }
    QPushButton *uploadButton() const { return m_upload; }
    const std::optional<QString> &path() const { return m_path; }

    QCoro::Task<> pickFile();

private:
    QComboBox *m_type = nullptr;
    QPushButton *m_file = nullptr;
    QPushButton *m_upload = nullptr;
    std::optional<QString> m_path;
};

class ChildDocumentsScreen : public ChildRecordListScreen {
    Q_OBJECT
public:
    ChildDocumentsScreen(Child child, OwnerProvider *owner, QWidget *parent = nullptr);

    QCoro::Task<> upload(QString path, QString type);

protected:
    QCoro::Task<std::optional<QJsonObject>> fetch(OwnerProvider *owner) override;
    QWidget *card(const QJsonObject &item) override;
    void openAdd() override;

private:
    QCoro::Task<> openUploadSheet();
};

} // namespace nuvela

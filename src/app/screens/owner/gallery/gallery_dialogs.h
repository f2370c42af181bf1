#pragma once

// The owner gallery's dialogs: uploading photos (a title, the day they were
// taken, the files), sharing a month's photos with chosen children's
// parents, and matching by hand the photos whose faces were not recognised.
// Each closes with true for its confirming action; what was chosen lives in
// a shared value the caller keeps after the dialog is gone.

#include "models/child.h"
#include "models/gallery_photo.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

struct GalleryUploadValues {
    std::optional<QString> title; // none while the field was never typed in
    QDate photoDate;
    QStringList files; // in the order chosen; the same file may come twice
};

class GalleryUploadDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    GalleryUploadDialog(std::shared_ptr<GalleryUploadValues> values, QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_title; }
    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *pickButton() const { return m_pick; }
    QPushButton *cameraButton() const { return m_camera; }
    const GalleryUploadValues &values() const { return *m_values; }
    void addFiles(const QStringList &files);
    void removeFile(int index);
    void setPhotoDate(const QDate &date);
    QCoro::Task<> pickImages();
    QCoro::Task<> takePhoto();
    QCoro::Task<> pickDay();

private:
    void refresh();

    std::shared_ptr<GalleryUploadValues> m_values;
    QLineEdit *m_title = nullptr;
    QLabel *m_date = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_camera = nullptr;
    QWidget *m_chosen = nullptr;
    QVBoxLayout *m_chosenLayout = nullptr;
    QPushButton *m_upload = nullptr;
};

struct GalleryShareValues {
    QList<qint64> selection; // in the order ticked
    QString sendMethod = QStringLiteral("email");
};

class GalleryShareDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    GalleryShareDialog(QList<Child> children, std::shared_ptr<GalleryShareValues> values, QWidget *parent = nullptr);

    QPushButton *sendButton() const { return m_send; }
    QPushButton *toggleAllButton() const { return m_toggleAll; }
    void setTicked(qint64 childId, bool ticked);
    void toggleAll();

private:
    void refresh();

    QList<Child> m_children;
    std::shared_ptr<GalleryShareValues> m_values;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_toggleAll = nullptr;
    QPushButton *m_send = nullptr;
};

class GalleryManualMatchDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    struct ChildEntry {
        qint64 id = 0;
        QString name;
    };
    using MatchAction = std::function<QCoro::Task<bool>(qint64 photoId, qint64 childId)>;

    GalleryManualMatchDialog(QList<GalleryPhoto> photos, QList<ChildEntry> children, MatchAction match,
                             QWidget *parent = nullptr);

    const QList<GalleryPhoto> &remaining() const { return m_remaining; }
    QString titleText() const;
    // Matches the photo with the child, as choosing in its drop-down does.
    QCoro::Task<> choose(qint64 photoId, qint64 childId);

private:
    void refresh();

    QList<GalleryPhoto> m_remaining;
    QList<ChildEntry> m_children;
    MatchAction m_match;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela

#pragma once

// One gallery photo over the whole page, black, with the position in the
// app bar ("3 / 40"), a delete button, the previous and next photos (the
// arrow keys too), zoom with the wheel, and a panel about the photo: its
// title, date, the tagged children and how many faces are not recognised.
// It shows the gallery screen's own list, so a deletion there shows here.

#include "models/child.h"
#include "models/gallery_photo.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;

class GalleryViewer : public QWidget {
    Q_OBJECT
public:
    using DeleteAction = std::function<QCoro::Task<>(GalleryPhoto)>;

    GalleryViewer(const QList<GalleryPhoto> *photos, int startIndex, QList<Child> children, DeleteAction onDelete,
                  QWidget *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    QString titleText() const;
    void showPage(int index);
    // Runs the screen's deletion for the photo shown, then closes.
    QCoro::Task<> deleteCurrent();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    const QList<GalleryPhoto> *m_photos;
    int m_currentIndex;
    QList<Child> m_children;
    DeleteAction m_onDelete;
    NuvelaAppBar *m_bar = nullptr;
    QVBoxLayout *m_pageHost = nullptr;
    QWidget *m_page = nullptr;
};

} // namespace nuvela

#include "widgets/frame/file_dialog_size.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace nuvela {

void giveFileDialogRoom(QFileDialog *dialog)
{
    if (!dialog)
        return;
    QSize room(900, 600);
    const QWidget *parent = dialog->parentWidget();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize available = screen->availableSize();
        room = room.boundedTo(QSize(std::max(available.width() - 40, 480), std::max(available.height() - 40, 360)));
    }
    dialog->resize(room);
    // Its own widgets (Qt names them): the places on the side wide enough
    // for their names, the details columns as wide as what they show.
    if (auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter")))
        splitter->setSizes({std::min(200, room.width() / 4), room.width()});
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace nuvela

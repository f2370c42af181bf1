#pragma once

// Qt's own file dialog opens at a size its widgets do not fit in under the
// program's look (larger type, padded fields and buttons), which cuts its
// labels and columns. This gives it room: 900 by 600, or what the screen
// leaves, with its side list and columns wide enough for what they show.

class QFileDialog;

namespace nuvela {

void giveFileDialogRoom(QFileDialog *dialog);

} // namespace nuvela

#pragma once

// What list screens build alike: the spinner page, the empty page under a
// large icon, the note of an empty list, the scrolling column of cards, the
// row of filter chips, the add buttons, the tinted status badge, the page
// that tells how a load went, the first load and the queued rebuild.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QColor;
class QLabel;
class QMargins;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {
class NuvelaAppBar;
} // namespace nuvela

namespace nuvela::list_parts {

// A page with the spinner in the accent colour in its middle, labelled
// `label` for screen readers.
QWidget *spinnerPage(QWidget *parent, const QString &label = QStringLiteral("טוען"));

// A page named `objectName`: a large `icon` in the placeholder colour over
// the centred, wrapped `lines` (their text and style), in the middle up and
// down; each line's label is named `lineName`.
QWidget *emptyPage(QWidget *parent, const QString &objectName, const QString &icon,
                   const QList<std::pair<QString, QString>> &lines, const QString &lineName = QString());

// What stands in a list with nothing to show: a muted `icon` of `iconSize`
// pixels over the centred `text` in `style`, `top` pixels below the list's
// top; `line` receives the text's label.
QWidget *emptyNote(QWidget *parent, const QString &icon, int iconSize, int top, const QString &text,
                   const QString &style, QLabel **line = nullptr);

// A scrolling column of rows named `objectName`, without a frame or a
// sideways bar; `rows` receives the column, `margins` around it and
// `spacing` between its rows.
QScrollArea *rowsScroll(QWidget *parent, const QString &objectName, const QMargins &margins, int spacing,
                        QVBoxLayout **rows);

// The same with the column at most 760 wide in the middle of wide windows.
QScrollArea *centredRowsScroll(QWidget *parent, const QString &objectName, int spacing, QVBoxLayout **rows);

// A row of checkable chips, one a (value, label) of `chips`, that scrolls
// sideways: each is named `chipName`, styled `style` and keeps its value in
// its "filterValue" property; a tap calls `chosen` with the value. `made`
// receives the chips.
QScrollArea *filterChipRow(QWidget *parent, const QList<QPair<QString, QString>> &chips, const QString &chipName,
                           const QString &style, const std::function<void(const QString &)> &chosen,
                           QList<QPushButton *> *made);

// The app bar's add button (the "add_circle" icon), named `objectName`,
// with `label` as its tooltip and for screen readers, put in `bar`.
QToolButton *addBarAction(NuvelaAppBar *bar, const QString &objectName, const QString &label);

// The round "+" button that floats over `screen`, named `objectName`, with
// `label` as its tooltip and for screen readers, styled `style`.
QToolButton *addFab(QWidget *screen, const QString &objectName, const QString &label, const QString &style);

// Puts `fab` at the end of the line (the left in right-to-left), above the
// bottom edge of `screen`, over what it floats on; the window's floating
// buttons keep above it.
void placeAtEnd(QWidget *fab, QWidget *screen);

// Runs `run` on the next turn of the event loop, once however often it is
// asked while `queued` (the caller's flag, living as long as `context`).
void queueOnce(QObject *context, bool &queued, std::function<void()> run);

// Shows the page of `views` that tells how a list's load went, its pages
// being the spinner, the error, the empty page and the list in this order:
// the spinner while `loading`, else `error` in `errorText` on the error
// page, else the empty page when `empty`. False when it is the list's turn.
bool showLoadState(QStackedWidget *views, bool loading, const std::optional<QString> &error, QLabel *errorText,
                   bool empty);
// The same for a page whose list has no empty page of its own: its pages
// are the spinner, the error and the content.
bool showLoadOrError(QStackedWidget *views, bool loading, const std::optional<QString> &error, QLabel *errorText);

// "loading", "empty" or "list": which page `states` shows, `loading` and
// `empty` being its spinner and its empty page.
QString shownState(const QStackedWidget *states, const QWidget *loading, const QWidget *empty);

// Runs `run` on the next turn of the event loop the first time it is asked
// (`done`, the caller's flag, says whether it was), unless `context` is gone.
void runOnceSoon(QObject *context, bool &done, std::function<void()> run);

// A status pill's look: `color` text on a light tint of it, rounded.
QString pillStyle(const QColor &color);

// A status badge named `objectName` reading `text` in the pill look of
// `color`, which its "badgeColor" property holds.
QLabel *statusBadge(const QString &text, const QColor &color, const QString &objectName, QWidget *parent);

// The first child of `root` named `name` that is not hidden, or null.
template <class T = QWidget>
T *shownChild(const QWidget *root, const QString &name)
{
    for (T *found : root->findChildren<T *>(name))
        if (!found->isHidden())
            return found;
    return nullptr;
}

// Every child of `root` named `name` that is not hidden.
template <class T = QWidget>
QList<T *> shownChildren(const QWidget *root, const QString &name)
{
    QList<T *> out;
    for (T *found : root->findChildren<T *>(name))
        if (!found->isHidden())
            out.append(found);
    return out;
}

} // namespace nuvela::list_parts

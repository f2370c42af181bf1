#pragma once

// The pieces the parent's list screens are built of: a borderless text, the
// thin busy bar of a loading page, an empty page with its icon and text, and
// the scrolling page that holds the list.

#include <QRgb>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace nuvela::parent_pages {

// A word-wrapped label on a transparent, borderless background.
QLabel *plain(const QString &text, const QString &style, QWidget *parent, const QString &name = {});

// A page with a thin indeterminate busy bar in its centre.
QWidget *spinnerPage(const QString &name, const QString &accessibleName = {});

struct EmptyLook {
    QString icon;
    QRgb iconColour = 0;
    int iconSize = 64;
    QString text;
    QString textStyle;
    QString name; // of the text's label
    QString hint; // a second, smaller line; none when empty
    QString hintStyle;
};
// The icon and text(s) a third of the way down the page.
QWidget *emptyPage(const EmptyLook &look);

// A frameless scroll area over a page named `pageName` with the background
// token `background`; `*list` is the page's column.
QScrollArea *scrollPage(const QString &pageName, const QString &background, QVBoxLayout **list);

} // namespace nuvela::parent_pages

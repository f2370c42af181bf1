#pragma once

// The building blocks of a page: the page's column, a labelled spinner
// while a list loads, a centred icon with a line of text when there is
// nothing to show, a tab's header panel, a scrolling list, the F5 refresh,
// the house drop-down, and a sheet's title row with its close button.

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace nuvela {
class BottomSheet;
} // namespace nuvela

namespace nuvela::page_parts {

// Makes `page` (its object name set) a right-to-left page on the page
// colour, named `title` for screen readers; the column, without margins,
// that its app bar and body go in.
QVBoxLayout *pageColumn(QWidget *page, const QString &title);

// A centred spinner in the accent colour, labelled for screen readers.
QWidget *loadingView(const QString &label);
// A large faded icon over the text, centred; `textLabel` receives the text's label.
QWidget *emptyView(const QString &iconName, const QString &text, QLabel **textLabel = nullptr);

// The white panel at the top of a tab, added to the tab's `outer` column,
// with the tab's bold title; the panel's column for what follows the title.
QVBoxLayout *tabHeader(QVBoxLayout *outer, QWidget *tab, const QString &objectName, const QString &title);

// A scrolling list without a frame; `list` receives the column its rows go
// in, with margins around it and, on wide windows, at most `maxWidth` wide
// in the middle.
QScrollArea *scrollingList(const QString &objectName, int maxWidth, QVBoxLayout **list);

// Takes every item out of `layout` and the rows in it; their widgets go
// later (one of them may be the button whose tap is being handled).
void clearLayout(QLayout *layout);

// The desktop's pull to refresh: F5 within `page` runs `reload`.
void onRefreshKey(QWidget *page, std::function<void()> reload);
// The house look of a drop-down: padded, with the bundled arrow.
void styleDropDown(QComboBox *picker);

// The close button of a sheet's title row (tooltip "סגור").
QToolButton *closeButton(QWidget *parent, const QString &objectName);

// A sheet's title row at the top of its content: the bold title (with a
// small grey subtitle under it when given), `extra` buttons and the close
// button, which closes the sheet.
QToolButton *addSheetTitle(BottomSheet *sheet, const QString &title, const QString &subtitle, const QString &closeName,
                           const QList<QWidget *> &extra = {});

} // namespace nuvela::page_parts

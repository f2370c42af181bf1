#pragma once

// What the staff home's children screens share: a labelled spinner while
// a list loads, a centred icon with a line of text when there is nothing to
// show, and the location recovery sheet's request for a child's mark.

#include "models/child.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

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
class AuthProvider;
class BottomSheet;
} // namespace nuvela

namespace nuvela::staff_views {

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

// The backend's children (no class filter) for a sheet's list or picker:
// none without a session (the sheet keeps its spinner), an empty list when
// the call fails.
QCoro::Task<std::optional<QList<Child>>> fetchAllChildren(QPointer<AuthProvider> auth);

// The house look of a drop-down: padded, with the bundled arrow.
void styleDropDown(QComboBox *picker);

// The close button of a sheet's title row (tooltip "סגור").
QToolButton *closeButton(QWidget *parent, const QString &objectName);

// A sheet's title row at the top of its content: the bold title (with a
// small grey subtitle under it when given), `extra` buttons and the close
// button, which closes the sheet.
QToolButton *addSheetTitle(BottomSheet *sheet, const QString &title, const QString &subtitle, const QString &closeName,
                           const QList<QWidget *> &extra = {});

// The recovery sheet's request for a child's arrival ("check_in") or
// departure mark refused with `code`: the staff member's name and daycare
// from the session, no location.
GpsRecoveryRequest childMarkRecovery(const AuthProvider *auth, const QString &action, const QString &message,
                                     const QString &code, qint64 childId);

} // namespace nuvela::staff_views

/*
 * Builds the common parts of pages and bottom sheets and helps rebuild their lists. A page
 * normally starts with its column, to which headers, scrolling lists and state views are added;
 * views made without a parent belong to the caller until a layout or stack takes them. Lists are
 * refilled by emptying their layout and adding new rows to the same one. No state is kept here:
 * what must be remembered lives in the widgets.
 */
#include "widgets/page/page_parts.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/scroll_place_keeper.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/shell/floating_button_area.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::page_parts {

// The page needs its object name before this call, because the background rule is built from it
// once. It must not have a layout yet, as Qt refuses a second one.
QVBoxLayout *pageColumn(QWidget *page, const QString &title)
{
    setDirection(page, Direction::rightToLeft);
    // Without this attribute a QWidget subclass does not paint a style-sheet background.
    page->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(page, u"#%1 { background: @page; }"_s.arg(page->objectName()));
    ScreenA11y::body(page, title);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QWidget *loadingView(const QString &label)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *ring = new ProgressRing(36, 3, page);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    ScreenA11y::loading(ring, label);
    column->addStretch();
    column->addWidget(ring, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

QWidget *emptyView(const QString &iconName, const QString &text, QLabel **textLabel)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl);
    auto *icon = new QLabel(page);
    // fromRgb gives an opaque colour, so the alpha set next is what makes the icon half
    // transparent.
    QColor faded = QColor::fromRgb(AppTheme::kMuted);
    faded.setAlphaF(0.5);
    icon->setPixmap(appIcon(iconName, faded).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(text, page);
    label->setObjectName(u"EmptyStateText"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(15);"_s);
    column->addStretch();
    column->addWidget(icon);
    column->addWidget(label);
    column->addStretch();
    if (textLabel)
        *textLabel = label;
    return page;
}

// Adds the header to `outer` at once and returns the header's own column, so whatever the caller
// adds to it, such as a search field, appears below the title and above the border.
QVBoxLayout *tabHeader(QVBoxLayout *outer, QWidget *tab, const QString &objectName, const QString &title)
{
    auto *header = new QFrame(tab);
    header->setObjectName(objectName);
    AppTheme::setStyle(header, u"#"_s + objectName + u" { background: @surface; border-bottom: 1px solid @border; }"_s);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(titleLabel, u"font-weight: bold;"_s);
    column->addWidget(titleLabel);
    outer->addWidget(header);
    return column;
}

QScrollArea *scrollingList(const QString &objectName, int maxWidth, QVBoxLayout **list)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget;
    auto *centre = new QHBoxLayout(host);
    // The end of the list scrolls clear of the window's floating buttons.
    centre->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l,
                               FloatingButtonArea::kListRoom);
    auto *column = new QWidget(host);
    // Beyond this width the column stops growing and the row centres it: with a maximum of 600 in
    // 800 free pixels, 100 remain on each side.
    column->setMaximumWidth(maxWidth);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(AppTheme::Space::m);
    centre->addWidget(column);
    scroll->setWidget(host);
    *list = rows;
    return scroll;
}

// Empties the layout but keeps it, ready for new rows. Widgets in nested layouts are removed too,
// by recursion; spacers are simply deleted.
void clearLayout(QLayout *layout)
{
    // The rows made next keep the list's height and scroll place.
    ScrollPlaceKeeper::keepHeightWhileRebuilt(layout->parentWidget());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Hidden now so that old rows do not show beside the new ones, but deleted only from
            // the event loop, because the rebuild may have been started by a signal from one of
            // these very widgets.
            old->hide();
            old->deleteLater();
        }
        // A row of its own: its widgets belong to the page, not to it.
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        // takeAt hands over ownership, so the item must be deleted here. A nested layout is its
        // own item, so this deletes it as well, which is why it is emptied first.
        delete item;
    }
}

// Call it once for a page: two shortcuts with the same key and context are ambiguous to Qt, and
// then neither emits activated.
void onRefreshKey(QWidget *page, std::function<void()> reload)
{
    auto *key = new QShortcut(QKeySequence::Refresh, page);
    // Limits the key to when the focus is in the page or its children, so it does not reload this
    // page from elsewhere in the window.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, page, std::move(reload));
}

void styleDropDown(QComboBox *picker)
{
    // Once the drop-down part is styled, Qt no longer draws the native arrow, so the rule has to
    // supply an image and its size.
    AppTheme::setStyle(picker,
                       u"QComboBox { padding: 8px 12px; }"
                       u" QComboBox::drop-down { border: none; width: 32px; }"
                       u" QComboBox::down-arrow { image: url(:/icons/arrow_drop_down.svg); width: 20px;"
                       u" height: 20px; }"_s);
}

// Only the look is set; the caller connects the click, as addSheetTitle does.
QToolButton *closeButton(QWidget *parent, const QString &objectName)
{
    auto *close = new QToolButton(parent);
    close->setObjectName(objectName);
    close->setToolTip(u"סגור"_s);
    close->setAccessibleName(u"סגור"_s);
    close->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kText)));
    close->setAutoRaise(true);
    return close;
}

// The row goes at the end of the sheet's content, so call this before adding the body. The buttons
// in `extra` keep their order and stand before the close button, which is returned already
// connected.
QToolButton *addSheetTitle(BottomSheet *sheet, const QString &title, const QString &subtitle, const QString &closeName,
                           const QList<QWidget *> &extra)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    // The labels get the panel as parent because the row belongs to no widget until it joins the
    // content at the end.
    auto *heading = new QLabel(title, sheet->panel());
    heading->setObjectName(u"SheetTitle"_s);
    heading->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(heading, u"font-weight: bold;"_s);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *line = new QLabel(subtitle, sheet->panel());
        line->setWordWrap(true);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(13);"_s);
        texts->addWidget(line);
    }
    // The stretch of 1 gives the texts all the spare width and pushes the buttons to the end of
    // the row.
    row->addLayout(texts, 1);
    for (QWidget *button : extra)
        row->addWidget(button);
    QToolButton *close = closeButton(sheet->panel(), closeName);
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->finish(); });
    row->addWidget(close);
    sheet->content()->addLayout(row);
    return close;
}

} // namespace nuvela::page_parts

/*
 * Builds the plain page pieces that a list screen swaps between while it loads, has nothing to
 * show or has rows. The three page functions return a widget without a parent, so the caller must
 * place or delete it. Text labels go through plain(), which also adds the borderless style.
 */
#include "screens/parent/home/parent_pages.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_pages {

QLabel *plain(const QString &text, const QString &style, QWidget *parent, const QString &name)
{
    auto *l = new WrappedLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    // The suffix is joined straight onto the caller's style, so that style must hold bare
    // declarations and end with a semicolon if it is not empty.
    AppTheme::setStyle(l, style + u" border: none; background: transparent;"_s);
    return l;
}

QWidget *spinnerPage(const QString &name, const QString &accessibleName)
{
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    auto *spinner = new QProgressBar(host);
    spinner->setObjectName(name);
    if (!accessibleName.isEmpty())
        spinner->setAccessibleName(accessibleName);
    // An equal minimum and maximum put QProgressBar in its busy state, with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumSize(160, 6);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return host;
}

QWidget *emptyPage(const EmptyLook &look)
{
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->addStretch(1);
    auto *icon = new QLabel(host);
    icon->setPixmap(appIcon(look.icon, QColor::fromRgba(look.iconColour)).pixmap(look.iconSize, look.iconSize));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *text = plain(look.text, look.textStyle, host, look.name);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    if (!look.hint.isEmpty()) {
        QLabel *hint = plain(look.hint, look.hintStyle, host);
        hint->setAlignment(Qt::AlignCenter);
        layout->addWidget(hint);
    }
    // Stretches of 1 above and 2 below share the spare height: 300 spare pixels give 100 above and
    // 200 below.
    layout->addStretch(2);
    return host;
}

QScrollArea *scrollPage(const QString &pageName, const QString &background, QVBoxLayout **list)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(pageName);
    // The id selector keeps the background off the child widgets, and it matches only while the
    // object name equals `pageName`.
    AppTheme::setStyle(page, u"QWidget#%1 { background: %2; }"_s.arg(pageName, background));
    *list = new QVBoxLayout(page);
    scroll->setWidget(page);
    return scroll;
}

} // namespace nuvela::parent_pages

/*
 * Builds a page with an app bar on top and its title centred below, between two equal stretches.
 * tabBody makes the same page and then hides the bar.
 */
#include "widgets/base/placeholder_page.h"

#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nuvela {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new NuvelaAppBar(title, this);
    layout->addWidget(m_appBar);
    auto *label = new WrappedLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // A font set in pixels reports a point size of -1, so whichever unit is in use is enlarged.
    // Both factors are 1.4: 15 pixels become 21.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.4);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 7 / 5);
    font.setBold(true);
    label->setFont(font);
    layout->addStretch();
    layout->addWidget(label);
    layout->addStretch();
}

// The page is returned without a parent, so the caller has to place it in a widget that will own
// it. The bar is hidden but still exists, so appBar() stays non-null.
PlaceholderPage *PlaceholderPage::tabBody(const QString &title, const QString &name)
{
    auto *page = new PlaceholderPage(title);
    page->setObjectName(name);
    if (auto *bar = page->findChild<NuvelaAppBar *>())
        bar->hide();
    return page;
}

} // namespace nuvela

#include "moc_placeholder_page.cpp"

/*
 * Fills a bottom sheet with a title and a swatch for each palette colour, all in the constructor;
 * a tap ends the sheet through finish with that swatch's text, and nothing is saved here.
 */
#include "screens/owner/finance/entries/finance_color_picker.h"

#include "services/finance/forecast_rules.h"
#include "theme/theme.h"
#include "widgets/base/flow_layout.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceColorPicker::FinanceColorPicker(const QString &name, const QString &currentColor, QWidget *parent)
    : BottomSheet(0.0, parent)
{
    setObjectName(u"FinanceColorPicker"_s);
    auto *title = new QLabel(u"שינוי צבע: "_s + name, panel());
    title->setObjectName(u"FinanceColorPickerTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: 700;"_s);
    content()->addWidget(title);
    auto *grid = new QWidget(panel());
    auto *flow = new FlowLayout(grid, AppTheme::Space::m);
    const QPointer<FinanceColorPicker> self(this);
    for (const QString &color : finance::categoryPalette()) {
        auto *swatch = new QToolButton(grid);
        swatch->setObjectName(u"FinanceColorSwatch"_s);
        swatch->setProperty("colorText", color);
        swatch->setToolTip(color);
        swatch->setAccessibleName(color);
        swatch->setFixedSize(44, 44);
        swatch->setCursor(Qt::PointingHandCursor);
        // The match is left to isCurrentColor instead of a plain comparison of texts; its answer
        // goes into both the property and the border.
        const bool current = finance::isCurrentColor(color, currentColor);
        swatch->setProperty("current", current);
        // For a current "#388E3C" this gives that background with a border of 3px solid black; the
        // other swatches get the thin grey one.
        AppTheme::setStyle(swatch,
                           u"QToolButton { background: %1; border: %2; border-radius: 8px; }"_s.arg(
                               color, current ? u"3px solid black"_s : u"1px solid #E0E0E0"_s));
        connect(swatch, &QToolButton::clicked, this, [self, color] {
            if (self)
                self->finish(color);
        });
        flow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    content()->addWidget(grid);
}

} // namespace nuvela

#include "moc_finance_color_picker.cpp"

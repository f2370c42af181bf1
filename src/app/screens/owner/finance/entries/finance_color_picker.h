#pragma once

// "שינוי צבע: {name}": the palette of category colours as square swatches;
// the category's current one has a thick black border. A tap closes the
// sheet with that swatch's colour text ("#388E3C").

#include "widgets/frame/bottom_sheet.h"

#include <QList>

class QToolButton;

namespace nuvela {

class FinanceColorPicker : public BottomSheet {
    Q_OBJECT
public:
    FinanceColorPicker(const QString &name, const QString &currentColor, QWidget *parent = nullptr);

    // In palette order; each keeps its colour text in its "colorText" property.
    const QList<QToolButton *> &swatches() const { return m_swatches; }

private:
    QList<QToolButton *> m_swatches;
};

} // namespace nuvela

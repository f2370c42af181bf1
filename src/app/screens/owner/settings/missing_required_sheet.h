#pragma once

// The sheet the settings screen's meter opens: the required sections still
// missing (of the daycare's details, opening hours and location), one row
// each, or a thank-you line when none is. A tap on a row closes the sheet
// with that section's id.

#include "services/settings/owner_settings_completion.h"
#include "widgets/frame/bottom_sheet.h"

#include <QList>

class QLabel;

namespace nuvela {

class SheetListRow;

class MissingRequiredSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit MissingRequiredSheet(const QList<MissingRequiredRow> &rows, QWidget *parent = nullptr);

    QLabel *hintLabel() const { return m_hint; }
    const QList<SheetListRow *> &rows() const { return m_rows; }

private:
    QLabel *m_hint = nullptr;
    QList<SheetListRow *> m_rows;
};

} // namespace nuvela

/*
 * Builds the whole sheet in its constructor: title, hint, then one tappable entry for each row in
 * the order received. A tap calls finish() with that row's id, which becomes the answer for the
 * code that opened the sheet.
 */
#include "screens/owner/settings/missing_required_sheet.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

MissingRequiredSheet::MissingRequiredSheet(const QList<MissingRequiredRow> &rows, QWidget *parent)
    : BottomSheet(0.0, parent)
{
    setObjectName(u"MissingRequiredSheet"_s);
    setDirection(this, Direction::rightToLeft);
    auto *title = new QLabel(u"שדות חובה שעדיין חסרים"_s, panel());
    title->setObjectName(u"MissingRequiredTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    content()->addWidget(title);
    // With an empty list the loop below adds nothing, so this hint is then all that stands under
    // the title.
    m_hint = new QLabel(OwnerSettingsCompletion::missingRequiredHint(rows), panel());
    m_hint->setObjectName(u"MissingRequiredHint"_s);
    m_hint->setWordWrap(true);
    AppTheme::setStyle(m_hint, u"color: @secondaryText; font-size: @fs(13);"_s);
    content()->addWidget(m_hint);
    for (const MissingRequiredRow &row : rows) {
        SheetListRow::Options options;
        options.icon = appIcon(u"error"_s, QColor::fromRgb(AppTheme::kErrorStrong));
        options.title = row.label;
        options.boldTitle = true;
        options.trailing = u"‹"_s;
        options.trailingColor = QColor::fromRgb(AppTheme::kMuted);
        auto *entry = new SheetListRow(options, panel());
        entry->setObjectName(u"MissingRequiredRow"_s);
        entry->setProperty("sectionId", row.id);
        // The id is copied because rows belongs to the caller, and a tap comes after the
        // constructor has returned and the list may be gone.
        const QString id = row.id;
        connect(entry, &QPushButton::clicked, this, [this, id] { finish(id); });
        content()->addWidget(entry);
        m_rows.append(entry);
    }
}

} // namespace nuvela

#include "moc_missing_required_sheet.cpp"

/*
 * Shows a settings section's status as a small coloured label. setStatus() takes the colours from
 * lookOf() and the words from textOf(), so a new status needs a case in both.
 */
#include "widgets/settings/setting_section_status_badge.h"

#include "theme/theme.h"

#include <QColor>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

struct BadgeLook {
    QRgb text;
    QRgb background;
};

BadgeLook lookOf(SectionStatus status)
{
    switch (status) {
    case SectionStatus::filled:
        return {0xFF2E7D32, 0xFFE8F5E9};
    case SectionStatus::required:
        return {0xFFC62828, 0xFFFFEBEE};
    case SectionStatus::optional:
        return {0xFFE65100, 0xFFFFF3E0};
    case SectionStatus::readonly:
        // The read-only status shares the grey look below with any value outside the enum. Without
        // a default case, a compiler can warn when a new status is not handled.
        break;
    }
    return {0xFF616161, 0xFFEEEEEE};
}

} // namespace

SettingSectionStatusBadge::SettingSectionStatusBadge(SectionStatus status, QWidget *parent)
    : QLabel(parent),
      m_status(status)
{
    setObjectName(u"SettingSectionStatusBadge"_s);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(status);
}

void SettingSectionStatusBadge::setStatus(SectionStatus status)
{
    // The constructor has already stored the status, so the empty text is what lets its first call
    // through; later calls with the same status stop here.
    if (m_status == status && !text().isEmpty())
        return;
    m_status = status;
    const BadgeLook look = lookOf(status);
    setText(textOf(status));
    setAccessibleName(textOf(status));
    // name() writes the colour without its alpha, so 0xFF2E7D32 becomes #2e7d32; these colours are
    // all opaque, so nothing is lost.
    AppTheme::setStyle(this,
                       u"QLabel#SettingSectionStatusBadge { color: %1; background: %2; border-radius: 10px;"
                       u" padding: 2px 8px; font-size: @fs(11); font-weight: 600; }"_s.arg(
                           QColor::fromRgba(look.text).name(), QColor::fromRgba(look.background).name()));
}

QString SettingSectionStatusBadge::textOf(SectionStatus status)
{
    switch (status) {
    case SectionStatus::filled:
        return u"✓ ממולא"_s;
    case SectionStatus::required:
        return u"חובה"_s;
    case SectionStatus::optional:
        return u"אופציונלי"_s;
    case SectionStatus::readonly:
        break;
    }
    return u"מידע"_s;
}

} // namespace nuvela

#include "moc_setting_section_status_badge.cpp"

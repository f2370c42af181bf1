#pragma once

// Small pieces the staff member form's files share: a tap on a read-only
// field or a tile (the record forms' own), a separator line and a grey
// caption.

#include "screens/owner/parts/owner_form_parts.h"
#include "theme/theme.h"

#include <QFrame>
#include <QLabel>

namespace nuvela::employee_form_ui {

using owner_form::TapFilter;

inline QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, QStringLiteral("color: @divider;"));
    return line;
}

inline QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setStyle(label, QStringLiteral("color: #718096; font-size: @fs(12);"));
    return label;
}

} // namespace nuvela::employee_form_ui

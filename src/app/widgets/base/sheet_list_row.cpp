/*
 * Builds a choice row by laying labels out inside a flat push button whose own text stays empty.
 * The constructor copies the options into the labels, hides the subtitle or trailing label when
 * its text is empty, then sizes the row from the result. The getters read back from those labels,
 * so no second copy of the options has to be kept in step.
 */
#include "widgets/base/sheet_list_row.h"

#include "theme/theme.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

SheetListRow::SheetListRow(Options options, QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The button has no text of its own to read out, so title and subtitle are joined here; the
    // trailing text is not part of the name.
    setAccessibleName(options.subtitle.isEmpty() ? options.title : options.title + u", "_s + options.subtitle);
    setFlat(true);
    AppTheme::setStyle(
        this,
        u"QPushButton { background: transparent; border: none; border-radius: 10px; text-align: @leading; }"
        " QPushButton:hover { background: @divider; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(this);
    icon->setPixmap(options.icon.pixmap(24, 24));
    icon->setFixedSize(28, 28);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    m_title = new WrappedLabel(options.title, this);
    m_title->setObjectName(u"SheetRowTitle"_s);
    const QString color = options.titleColor.isValid() ? options.titleColor.name() : u"@text"_s;
    AppTheme::setStyle(m_title,
                       u"color: "_s + color + u"; font-size: @fs(15); font-weight: "_s
                           + (options.boldTitle ? u"bold"_s : u"500"_s) + u";"_s);
    texts->addWidget(m_title);
    m_subtitle = new WrappedLabel(options.subtitle, this);
    m_subtitle->setObjectName(u"SheetRowSubtitle"_s);
    AppTheme::setStyle(m_subtitle, u"color: @secondaryText; font-size: @fs(12);"_s);
    m_subtitle->setVisible(!options.subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_trailing = new QLabel(options.trailing, this);
    m_trailing->setObjectName(u"SheetRowTrailing"_s);
    const QString trailingColor = options.trailingColor.isValid() ? options.trailingColor.name() : u"@main"_s;
    AppTheme::setStyle(m_trailing, u"color: "_s + trailingColor + u"; font-size: @fs(13); font-weight: bold;"_s);
    m_trailing->setVisible(!options.trailing.isEmpty());
    row->addWidget(m_trailing);
    // Mouse events pass through the labels to the button, so the whole row is one press target.
    for (QLabel *label : {icon, m_title, m_subtitle, m_trailing})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the layout's height is set as the minimum: 40 pixels become 52, 70 stay 70. Labels are
    // hidden before this because hidden ones take no room.
    setMinimumHeight(std::max(52, row->sizeHint().height()));
}

QString SheetListRow::title() const
{
    return m_title->text();
}

QString SheetListRow::subtitle() const
{
    return m_subtitle->text();
}

QString SheetListRow::trailing() const
{
    return m_trailing->text();
}

bool SheetListRow::hasSubtitle() const
{
    // Unlike isVisible, isHidden also answers correctly before the row itself is shown.
    return !m_subtitle->isHidden();
}

} // namespace nuvela

#include "moc_sheet_list_row.cpp"

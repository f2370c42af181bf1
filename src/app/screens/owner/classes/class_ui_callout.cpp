/*
 * A framed text box whose colours follow its variant. The constructor styles the frame, puts one
 * word-wrapped label in it and hands the same text to the accessibility helper. The label holds
 * escaped rich text, so the original string is kept beside it as a property and text() returns
 * that.
 */
#include "screens/owner/classes/class_ui_callout.h"

#include "theme/theme.h"
#include "widgets/base/screen_a11y.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ClassUiCallout::Colors ClassUiCallout::colorsOf(CalloutVariant variant)
{
    // Every variant other than formBlue gets the teal set, so a new enum value would be teal until
    // it has a branch here.
    if (variant == CalloutVariant::formBlue)
        return {AppTheme::kOfflineTint, AppTheme::kOfflineBox, AppTheme::kCalloutInk};
    return {AppTheme::kOnTheWaySurface, AppTheme::kCalloutTealBorder, AppTheme::kCalloutTealInk};
}

ClassUiCallout::ClassUiCallout(const QString &text, CalloutVariant variant, QWidget *parent)
    : QFrame(parent),
      m_variant(variant)
{
    setObjectName(u"ClassUiCallout"_s);
    const Colors colors = colorsOf(variant);
    // The selector uses the object name set above, which keeps the fill and border on the frame
    // and off the label inside it.
    AppTheme::setStyle(this,
                       u"#ClassUiCallout { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           QColor(colors.fill).name(), QColor(colors.border).name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    m_label = new QLabel(this);
    m_label->setObjectName(u"ClassUiCalloutText"_s);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Rich text for the line height; the text itself is shown as written.
    m_label->setText(u"<div style=\"line-height: 135%;\">%1</div>"_s.arg(text.toHtmlEscaped()));
    // label()->text() would return the div with its escapes, such as "&lt;" for "<"; this property
    // keeps the string as passed in.
    m_label->setProperty("plainText", text);
    AppTheme::setStyle(m_label,
                       u"QLabel { color: %1; font-size: @fs(12); background: transparent; border: none; }"_s.arg(
                           QColor(colors.text).name()));
    column->addWidget(m_label);
    ScreenA11y::body(this, text);
}

QString ClassUiCallout::text() const
{
    return m_label->property("plainText").toString();
}

} // namespace nuvela

#include "moc_class_ui_callout.cpp"

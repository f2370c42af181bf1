/*
 * Builds a captioned form field by stacking a small label over a given widget inside a new
 * container.
 */
#include "widgets/base/labelled_field.h"

#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    auto *caption = new QLabel(label, box);
    caption->setObjectName(u"FieldLabel"_s);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
    // As a buddy, the field takes the focus on the caption's mnemonic, and an ampersand in the
    // label marks that key.
    caption->setBuddy(field);
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

} // namespace nuvela

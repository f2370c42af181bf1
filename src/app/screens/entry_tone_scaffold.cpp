/*
 * Builds a white page with a logo and spinner centred as one group between two stretches; the
 * public constructor delegates to the protected one, whose callers can append to the group through
 * column().
 */
#include "screens/entry_tone_scaffold.h"

#include "theme/theme.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

EntryToneScaffold::EntryToneScaffold(QWidget *parent) : EntryToneScaffold(u"Nuvela, טוען"_s, parent)
{
    // Set here and not in the shared constructor, so a derived page does not carry this name.
    setObjectName(u"EntryToneScaffold"_s);
}

EntryToneScaffold::EntryToneScaffold(const QString &pageLabel, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    // A plain QWidget paints its palette's window colour only with this on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    ScreenA11y::body(this, pageLabel);
    ensureBundledAssets();

    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    m_column = new QVBoxLayout;
    // No automatic spacing, so the gap under the logo is exactly the 24 added below.
    m_column->setSpacing(0);
    auto *logo = new QLabel(this);
    logo->setObjectName(u"EntryLogo"_s);
    logo->setPixmap(nuvelaLogo(120));
    logo->setFixedSize(120, 120);
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(u"לוגו Nuvela"_s);
    m_column->addWidget(logo, 0, Qt::AlignCenter);
    m_column->addSpacing(24);
    m_column->addWidget(ScreenA11y::loading(new ProgressRing(28, 2, this)), 0, Qt::AlignCenter);
    outer->addLayout(m_column);
    outer->addStretch();
}

} // namespace nuvela

#include "moc_entry_tone_scaffold.cpp"

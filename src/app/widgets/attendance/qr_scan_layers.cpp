/*
 * Builds the two layers that cover the camera while a scan is handled and after it fails. The veil
 * is a plain widget made by a function, with its text fixed at creation; the banner is a class
 * because its text changes. Showing and hiding the veil is left to the caller, while the banner's
 * visibility follows its text.
 */
#include "widgets/attendance/qr_scan_layers.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *createQrProcessingLayer(const QString &text, QWidget *parent)
{
    auto *layer = new QWidget(parent);
    layer->setObjectName(u"QrProcessingLayer"_s);
    layer->setAttribute(Qt::WA_StyledBackground);
    // The alpha runs to 255: 70 % of it is 178.5, rounded to 179.
    AppTheme::setStyle(layer, u"QWidget#QrProcessingLayer { background: rgba(0, 0, 0, 179); }"_s);
    auto *column = new QVBoxLayout(layer);
    column->addStretch();
    auto *ring = new ProgressRing(40, 3, layer);
    ring->setColor(QColor(AppTheme::kSurface));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(AppTheme::Space::l);
    auto *label = new QLabel(text, layer);
    label->setObjectName(u"QrProcessingText"_s);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @surface; font-size: @fs(16);"_s);
    column->addWidget(label);
    column->addStretch();
    return layer;
}

QrScanErrorBanner::QrScanErrorBanner(bool withIcon, int bottomGap, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"QrScanErrorBanner"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, bottomGap);
    // The stretch takes the spare height, so the box sits at the bottom and grows upwards when its
    // text wraps.
    outer->addStretch();
    auto *box = new QFrame(this);
    box->setObjectName(u"QrScanErrorBox"_s);
    AppTheme::setStyle(box, u"QFrame#QrScanErrorBox { background: @errorStrong; border-radius: 8px; }"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::s);
    if (withIcon) {
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"error"_s, QColor(AppTheme::kSurface)).pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    m_text = new QLabel(box);
    m_text->setObjectName(u"QrScanErrorText"_s);
    m_text->setWordWrap(true);
    m_text->setAlignment(withIcon ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignCenter);
    AppTheme::setStyle(m_text, u"color: @surface; font-size: @fs(14);"_s);
    row->addWidget(m_text, 1);
    outer->addWidget(box);
    // The banner's widget can cover far more than its red box, so mouse events must fall through
    // to what lies below. It starts hidden because it has no text yet.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void QrScanErrorBanner::setText(const QString &text)
{
    m_text->setText(text);
    setVisible(!text.isEmpty());
}

} // namespace nuvela

#include "moc_qr_scan_layers.cpp"

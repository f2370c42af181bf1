/*
 * A push button of fixed height that can swap its label for a progress ring. Each setter stores
 * one value and calls refresh(), which derives the enabled state, text, ring and style sheet from
 * all of them together, so the setters can be called in any order.
 */
#include "widgets/custom_button.h"

#include "theme/theme.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

CustomButton::CustomButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent), m_text(text), m_color(QColor(AppTheme::kMain))
{
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_ring = new ProgressRing(24, 2, this);
    m_ring->hide();
    box->addWidget(m_ring, 0, Qt::AlignCenter);
    // Needs m_ring, so it comes after the ring is made.
    refresh();
}

void CustomButton::setLabel(const QString &text)
{
    m_text = text;
    refresh();
}

void CustomButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void CustomButton::setOutlined(bool outlined)
{
    m_outlined = outlined;
    refresh();
}

void CustomButton::setColor(const QColor &color)
{
    m_color = color;
    refresh();
}

void CustomButton::setDisabledFlag(bool disabled)
{
    m_disabled = disabled;
    refresh();
}

void CustomButton::refresh()
{
    // Loading and the disabled flag are kept apart: when loading ends, a button flagged as
    // disabled stays disabled.
    setEnabled(!m_loading && !m_disabled);
    // The label lives on in m_text while the button's own text is blank, and returns from there.
    setText(m_loading ? QString() : m_text);
    m_ring->setVisible(m_loading);
    const QString name = m_color.name();
    if (m_outlined) {
        m_ring->setColor(m_color);
        setStyleSheet(u"QPushButton { text-align: center; background: transparent; color: %1; border: 1px solid %1;"
                      u" border-radius: 12px; font-weight: 500; }"_s.arg(name));
    } else {
        QColor faded = m_color;
        // An alpha of 0.6 gives the byte 0x99, so the disabled background is written as #99
        // followed by the colour's six digits.
        faded.setAlphaF(0.6f);
        m_ring->setColor(Qt::white);
        setStyleSheet(u"QPushButton { text-align: center; background: %1; color: white; border: none; border-radius: 12px; }"
                      u" QPushButton:disabled { background: %2; color: white; }"_s.arg(
                          name, faded.name(QColor::HexArgb)));
    }
}

} // namespace nuvela

#include "moc_custom_button.cpp"

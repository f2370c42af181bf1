/*
 * Each setter stores one piece of state and calls refresh(), which derives the enabled state,
 * text, spinner and style sheet from all of them together. The colour getters compute from the
 * same fields, so they hold no state that could go stale.
 */
#include "widgets/base/custom_button.h"

#include "theme/theme.h"
#include "widgets/base/progress_ring.h"

#include <QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QColor faded(QColor color, float opacity)
{
    // Scales the alpha the colour already has: 0.5 on a half-opaque colour gives 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

CustomButton::CustomButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent),
      m_text(text),
      m_color(QColor(AppTheme::kMain))
{
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_ring = new ProgressRing(24, 2, this);
    m_ring->hide();
    box->addWidget(m_ring, 0, Qt::AlignCenter);
    // Needs m_ring, which refresh() uses without a null check.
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

QColor CustomButton::borderColor() const
{
    if (!m_outlined)
        return Qt::transparent;
    return m_disabled ? faded(m_color, 0.5f) : m_color;
}

QColor CustomButton::fillColor() const
{
    if (m_outlined)
        return Qt::transparent;
    return m_loading || m_disabled ? faded(m_color, 0.6f) : m_color;
}

QColor CustomButton::captionColor() const
{
    if (!m_outlined)
        return Qt::white;
    return m_disabled ? faded(m_color, 0.5f) : m_color;
}

QColor CustomButton::spinnerColor() const
{
    // An outlined button's spinner keeps the main colour whatever its own.
    return m_outlined ? QColor(AppTheme::kMain) : QColor(Qt::white);
}

void CustomButton::refresh()
{
    // Loading and the caller's flag are kept apart, so the end of loading does not enable a button
    // the caller has disabled.
    setEnabled(!m_loading && !m_disabled);
    // The button's own text is empty while loading; m_text keeps the label to put back.
    setText(m_loading ? QString() : m_text);
    m_ring->setVisible(m_loading);
    m_ring->setColor(spinnerColor());
    // The filled sheet carries both backgrounds, so loading or disabling switches between them
    // without a new sheet. The outlined one has its colours written in, already dimmed when
    // m_disabled is set, so that flag changes the sheet while loading does not.
    const QString sheet = m_outlined
        ? u"QPushButton { text-align: center; background: transparent; color: %1; border: 1px solid %2;"
          u" border-radius: 12px; font-weight: 500; }"
          u" QPushButton:disabled { color: %1; border: 1px solid %2; }"_s.arg(captionColor().name(QColor::HexArgb),
                                                                              borderColor().name(QColor::HexArgb))
        : u"QPushButton { text-align: center; background: %1; color: white; border: none; border-radius: 12px; }"
          u" QPushButton:disabled { background: %2; color: white; }"_s.arg(m_color.name(),
                                                                           faded(m_color, 0.6f).name(QColor::HexArgb));
    // A new sheet restyles the button: only a change of look sets one.
    if (sheet != m_sheet) {
        m_sheet = sheet;
        AppTheme::setStyle(this, sheet);
    }
}

} // namespace nuvela

#include "moc_custom_button.cpp"

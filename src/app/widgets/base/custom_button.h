#pragma once

// The shared 56-pixel button: filled (white text on its colour) or
// outlined; while loading it shows a spinner in place of its text and, like
// when disabled, cannot be pressed. A disabled outlined button dims its
// border and caption to half; an inactive filled one only its background.

#include <QColor>
#include <QPushButton>

namespace nuvela {

class ProgressRing;

class CustomButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit CustomButton(const QString &text, QWidget *parent = nullptr);

    // The text shown while not loading.
    void setLabel(const QString &text);
    QString label() const { return m_text; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setOutlined(bool outlined);
    bool isOutlined() const { return m_outlined; }
    void setColor(const QColor &color);
    // Disabled by the caller (apart from loading).
    void setDisabledFlag(bool disabled);
    bool isDisabledFlag() const { return m_disabled; }

    // What the button paints now: the outline (transparent when filled), the
    // background (transparent when outlined), the caption and the spinner.
    QColor borderColor() const;
    QColor fillColor() const;
    QColor captionColor() const;
    QColor spinnerColor() const;

private:
    void refresh();

    ProgressRing *m_ring = nullptr;
    QString m_text;
    QColor m_color;
    // The style sheet template last set.
    QString m_sheet;
    bool m_loading = false;
    bool m_outlined = false;
    bool m_disabled = false;
};

} // namespace nuvela

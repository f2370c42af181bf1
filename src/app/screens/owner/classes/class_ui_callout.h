#pragma once

// The read-only explanatory box of the classes screens: teal at the head
// of a list or summary, blue in a form. The whole box reads its text to
// screen readers.

#include <QFrame>

class QLabel;

namespace nuvela {

enum class CalloutVariant { listTeal, formBlue };

class ClassUiCallout : public QFrame {
    Q_OBJECT
public:
    ClassUiCallout(const QString &text, CalloutVariant variant, QWidget *parent = nullptr);

    QString text() const;
    CalloutVariant variant() const { return m_variant; }
    QLabel *label() const { return m_label; }

    // Fill, border and text colours of a variant.
    struct Colors {
        QRgb fill;
        QRgb border;
        QRgb text;
    };
    static Colors colorsOf(CalloutVariant variant);

private:
    QLabel *m_label = nullptr;
    CalloutVariant m_variant;
};

} // namespace nuvela

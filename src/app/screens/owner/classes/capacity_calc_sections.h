#pragma once

// The fixed and self-contained parts of the capacity calculator's page: the
// header, the two legal sections, the single-room calculator and the
// protected-room calculator, with the small building blocks the page's own
// cards share.

#include "widgets/base/card_frame.h"

#include <QFrame>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ExpandableSection;

namespace capacity_ui {

// A white rounded card with a column inside.
QFrame *card(QWidget *parent, QVBoxLayout **column);
// A caption above `field`, in a column of its own.
QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent);
// A compact field: centred text for numbers.
QLineEdit *smallField(QWidget *parent, const QString &name, bool centred);
// Grey explanatory text.
QLabel *greyText(const QString &text, QWidget *parent, const QString &textStyle = QStringLiteral("bodySmall"));

// "מחשבון תקינה מלא למעונות יום" on a light blue gradient.
QWidget *header(QWidget *parent);
// "בסיס חוקי — יחסי תקינה": the table of ratios, maxima and areas.
ExpandableSection *legalReference(QWidget *parent);
// "בסיס חוקי — חוק הפיקוח על מעונות יום, התשפ"א-2021": the law's main rules.
ExpandableSection *legalBasis(QWidget *parent);

} // namespace capacity_ui

// How many children fit one room of an age group, under the page's current
// regulation type; recomputed as the owner types.
class SingleClassCalculator : public CardFrame {
    Q_OBJECT
public:
    explicit SingleClassCalculator(std::function<QString()> regType, QWidget *parent = nullptr);

    QComboBox *ageGroupBox() const { return m_ageGroup; }
    QLineEdit *areaField() const { return m_area; }
    const std::optional<qint64> &result() const { return m_result; }
    QLabel *resultLabel() const { return m_resultLabel; }
    QLabel *explanationLabel() const { return m_explanation; }
    // Draws the result lines again (the explanation follows the regulation
    // type; the result itself waits for the next edit).
    void redraw();

private:
    void calculate();

    std::function<QString()> m_regType;
    QString m_ageGroupKey;
    std::optional<qint64> m_result;
    QComboBox *m_ageGroup = nullptr;
    QLineEdit *m_area = nullptr;
    QWidget *m_resultBox = nullptr;
    QLabel *m_resultLabel = nullptr;
    QLabel *m_explanation = nullptr;
};

// How many children and adults fit the protected room for a short or long
// stay.
class ShelterCalculator : public QFrame {
    Q_OBJECT
public:
    explicit ShelterCalculator(QWidget *parent = nullptr);

    QPushButton *shortButton() const { return m_short; }
    QPushButton *longButton() const { return m_long; }
    QLineEdit *areaField() const { return m_area; }
    QString mode() const { return m_mode; }
    QLabel *modeDescription() const { return m_description; }
    // Null while no results are shown.
    QWidget *resultsBox() const;
    QLabel *childrenOnlyLabel() const { return m_childrenOnly; }
    QLabel *adultsOnlyLabel() const { return m_adultsOnly; }
    QLabel *mixLabel() const { return m_mix; }
    QLabel *resultsTitle() const { return m_resultsTitle; }

private:
    void redraw();

    QString m_mode = QStringLiteral("short");
    double m_sqm = 0;
    QPushButton *m_short = nullptr;
    QPushButton *m_long = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLabel *m_description = nullptr;
    QLineEdit *m_area = nullptr;
    QFrame *m_results = nullptr;
    QLabel *m_resultsTitle = nullptr;
    QLabel *m_childrenOnly = nullptr;
    QLabel *m_adultsOnly = nullptr;
    QLabel *m_mix = nullptr;
};

} // namespace nuvela

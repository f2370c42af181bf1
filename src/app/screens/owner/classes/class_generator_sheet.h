#pragma once

// The class generator, as a bottom sheet: the owner chooses the kind of
// daycare, whether mixed-age classes are allowed, the room's area and how
// area is counted; the server proposes classes for the children without
// one, and the ticked proposals are created as they came. The opener gives
// the link to the web dashboard and hears of a creation; failures are
// shown here.

#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ClassUiCallout;
class CustomButton;
class OwnerProvider;

namespace class_generator {

// The room's area as typed: a number around blanks, else 45.
double roomArea(const QString &text);
QString recommendationTitle(const QJsonObject &recommendation);
QString recommendationSubtitle(const QJsonObject &recommendation);
// The line over the results.
QString summaryLine(const QJsonObject &analysis);

} // namespace class_generator

class ClassGeneratorSheet : public BottomSheet {
    Q_OBJECT
public:
    ClassGeneratorSheet(OwnerProvider *owner, std::function<void()> onOpenWeb, std::function<void()> onSaved,
                        QWidget *parent = nullptr);
    ~ClassGeneratorSheet() override;

    QComboBox *daycareTypeBox() const { return m_type; }
    QCheckBox *mixedSwitch() const { return m_mixed; }
    QLineEdit *areaField() const { return m_area; }
    QPushButton *weightedSegment() const { return m_weighted; }
    QPushButton *averageSegment() const { return m_average; }
    CustomButton *analyzeButton() const { return m_analyze; }
    CustomButton *generateButton() const { return m_generate; }
    QPushButton *openWebButton() const { return m_openWeb; }
    ClassUiCallout *summary() const { return m_summary; }
    QLabel *noResultsLine() const { return m_noResults; }
    // The tick box of the recommendation at `position` (null when none).
    QCheckBox *recommendationBox(int position) const;

    QString daycareType() const { return m_daycareType; }
    QString calcMethod() const { return m_method; }
    bool isAnalysing() const { return m_analysing; }
    bool isGenerating() const { return m_generating; }
    const std::optional<QJsonObject> &analysis() const { return m_analysis; }
    const QList<QJsonObject> &recommendations() const { return m_recommendations; }
    const QList<int> &selection() const { return m_selection; }

    void setTicked(int position, bool ticked);
    QCoro::Task<> runAnalyze();
    QCoro::Task<> runGenerate();

Q_SIGNALS:
    void analyzeEnded();
    void generateEnded();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildResults();
    void refreshButtons();
    bool isOpen() const { return !m_closed; }

    QPointer<OwnerProvider> m_owner;
    std::function<void()> m_onOpenWeb;
    std::function<void()> m_onSaved;

    QString m_daycareType = QStringLiteral("standard");
    QString m_method = QStringLiteral("weighted");
    bool m_analysing = false;
    bool m_generating = false;
    bool m_closed = false;
    std::optional<QJsonObject> m_analysis;
    QList<QJsonObject> m_recommendations;
    QList<int> m_selection;

    QComboBox *m_type = nullptr;
    QCheckBox *m_mixed = nullptr;
    QLineEdit *m_area = nullptr;
    QPushButton *m_weighted = nullptr;
    QPushButton *m_average = nullptr;
    QButtonGroup *m_methods = nullptr;
    CustomButton *m_analyze = nullptr;
    QPushButton *m_openWeb = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
    ClassUiCallout *m_summary = nullptr;
    QLabel *m_noResults = nullptr;
    CustomButton *m_generate = nullptr;
};

} // namespace nuvela

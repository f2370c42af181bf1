#pragma once

// The last first-run step: four pages that introduce the program, paged
// through or skipped. Finishing or skipping stores "onboarding_complete".

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace nuvela {

class CustomButton;

struct OnboardingPage {
    QString title;
    QString text; // paragraphs separated by a blank line
    QString icon;
    QColor from;
    QColor to;
};

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    static const QList<OnboardingPage> &pages();
    // The page's screen-reader label: title, ". ", the text on one line.
    static QString pageLabel(const OnboardingPage &page);

    OnboardingScreen(std::function<void()> onComplete, std::function<void()> onBack, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    // Shows page `index` (a swipe or a key moves here too).
    void goToPage(int index);
    void nextPage();
    void skipOnboarding();
    CustomButton *actionButton() const { return m_action; }
    QList<QWidget *> indicators() const { return m_indicators; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void completeOnboarding();
    void refresh();

    std::function<void()> m_onComplete;
    std::function<void()> m_onBack;
    int m_currentPage = 0;
    QStackedWidget *m_pager = nullptr;
    QList<QWidget *> m_indicators;
    CustomButton *m_action = nullptr;
};

} // namespace nuvela

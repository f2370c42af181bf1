#pragma once

// How complete the daycare's settings are, as one card: the title with the
// required part's percentage, its bar, how many required sections are
// filled with a chip for the missing ones, and (when asked for) a box with
// the recommended extras. The card's colours follow the percentage; the
// whole card is one tap target.

#include "services/settings/owner_settings_completion.h"

#include <QFrame>

#include <functional>

class QLabel;
class QProgressBar;

namespace nuvela {

class OwnerSettingsProgressMeter : public QFrame {
    Q_OBJECT
public:
    OwnerSettingsProgressMeter(const OwnerSettingsCompletionResult &result, std::function<void()> onTap,
                               bool showOptional, QWidget *parent = nullptr);

    static OwnerSettingsProgressMeter *fromCompletion(const OwnerSettingsCompletionResult &result,
                                                      std::function<void()> onTap, bool showOptional,
                                                      QWidget *parent = nullptr);

    const OwnerSettingsCompletionResult &result() const { return m_result; }
    // Shows other counts in place.
    void setResult(const OwnerSettingsCompletionResult &result);

    QLabel *percentLabel() const { return m_percent; }
    QLabel *filledLabel() const { return m_filled; }
    // Hidden while nothing required is missing.
    QLabel *missingChip() const { return m_chip; }
    // Null without the optional box.
    QWidget *optionalBox() const { return m_optionalBox; }
    QLabel *optionalLabel() const { return m_optionalText; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    OwnerSettingsCompletionResult m_result;
    std::function<void()> m_onTap;
    bool m_showOptional;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_filled = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_optionalBox = nullptr;
    QLabel *m_optionalIcon = nullptr;
    QLabel *m_optionalTitle = nullptr;
    QLabel *m_optionalText = nullptr;
    QProgressBar *m_optionalBar = nullptr;
};

} // namespace nuvela

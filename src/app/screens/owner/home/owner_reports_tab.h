#pragma once

// The owner home's two fixed lists of shortcuts: the reports tab (seven
// report cards) and the dashboard's block "דוחות ומעקב" (six link tiles).
// Neither loads anything; each entry opens its screen from the home.

#include <QFrame>
#include <QString>

#include <functional>

namespace nuvela {

class OwnerHomeScreen;

// One shortcut: an icon on a lightly tinted rounded square, a title over a
// grey subtitle and an arrow in the reading direction; the whole card is
// the button. `raised` gives the white, lightly shadowed link tile.
class ReportLinkCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        QString iconKey;
        QString accentToken; // a colour token of the theme
        bool raised = false;
    };
    ReportLinkCard(const Options &options, std::function<void()> onTap, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_title;
    std::function<void()> m_onTap;
};

namespace owner_reports {

// The body of the "reports" tab.
QWidget *buildReportsTab(OwnerHomeScreen *home);
// The dashboard's block of report and follow-up links.
QWidget *buildDashboardInsightLinks(OwnerHomeScreen *home, QWidget *parent);

void showAttendanceReportScreen(OwnerHomeScreen *home);
void showEmployeesReportScreen(OwnerHomeScreen *home);
void showChildrenReportScreen(OwnerHomeScreen *home);
void showFinancialReportScreen(OwnerHomeScreen *home);

} // namespace owner_reports

} // namespace nuvela

#pragma once

// The home card "החוסרים שלי": the open missing-item reports the staff sent
// to the parent (what a child needs brought), "הבאתי" to mark one as
// brought at once, a report's details in a sheet, and the link to the full
// list screen.

#include "models/missing_item.h"
#include "screens/parent/home/parent_home_card.h"

#include <QList>

namespace nuvela {

class ParentMissingItemsWidget : public ParentHomeCard {
    Q_OBJECT
public:
    explicit ParentMissingItemsWidget(AuthProvider *auth, QWidget *parent = nullptr);

    const QList<MissingItemReport> &reports() const { return m_reports; }
    bool hasError() const { return m_error; }
    // The ids of the rows shown, in order.
    QList<qint64> shownIds() const;
    // The "הבאתי" button of a report's row, or null.
    QPushButton *broughtButton(qint64 reportId) const;
    // The link under the rows, or null.
    QPushButton *seeAllButton() const;

    QCoro::Task<> acknowledge(qint64 reportId);
    QCoro::Task<> openDetails(qint64 reportId);
    void openFullList();

Q_SIGNALS:
    void acknowledgeEnded();

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    QWidget *buildRow(const MissingItemReport &report, QWidget *parent);

    bool m_error = false;
    QList<MissingItemReport> m_reports;
    // Counts the loads that ended, so a failed acknowledge knows whether
    // the list was replaced meanwhile.
    quint64 m_loadGeneration = 0;
};

} // namespace nuvela

#pragma once

// The owner dashboard's key figures: the title "מדדי ביצוע", the period
// chip and five cards in a grid of three columns, each tinted with its
// status colour and carrying a trend arrow. Empty while it has no figures.

#include "services/owner/owner_dashboard_rules.h"

#include <QFrame>
#include <QJsonObject>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace nuvela {

class KpiCard : public QFrame {
    Q_OBJECT
public:
    KpiCard(const owner_dashboard::KpiCardView &view, QWidget *parent = nullptr);
    const owner_dashboard::KpiCardView &view() const { return m_view; }
    // The status colour's token name.
    static QString colorToken(owner_dashboard::KpiColor color);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    owner_dashboard::KpiCardView m_view;
};

class KpiCardsRow : public QWidget {
    Q_OBJECT
public:
    using TargetTap = std::function<void(owner_dashboard::Target)>;
    KpiCardsRow(std::optional<QJsonObject> kpis, const QString &period, std::function<void()> onPeriodTap,
                TargetTap onCardTap, QWidget *parent = nullptr);

    QList<KpiCard *> cards() const;
    QPushButton *periodChip() const { return m_chip; }

private:
    QPushButton *m_chip = nullptr;
};

} // namespace nuvela

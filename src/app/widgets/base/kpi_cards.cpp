/*
 * Builds a row of tappable figure cards under a header with a period button. KpiCardsRow turns the
 * optional JSON into card views through owner_dashboard::kpiCards, makes one KpiCard for each view
 * and places them in a grid. A left-button release inside a card emits tapped, and the row's
 * lambda hands that card's target to the callback given at construction. Both classes build their
 * contents in their constructors and offer no way to change the figures afterwards, so new figures
 * need a new row.
 */
#include "widgets/base/kpi_cards.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using owner_dashboard::KpiColor;
using owner_dashboard::Trend;

// The switch has no default, so a compiler with switch warnings on can point out an enumerator
// added later; the return after it catches values outside the enum.
QString KpiCard::colorToken(KpiColor color)
{
    switch (color) {
    case KpiColor::green:
        return u"dashGreen"_s;
    case KpiColor::orange:
        return u"dashOrange"_s;
    case KpiColor::red:
        return u"dashRed"_s;
    case KpiColor::blue:
        return u"dashBlue"_s;
    case KpiColor::amber:
        return u"dashAmber"_s;
    }
    return u"dashGreen"_s;
}

KpiCard::KpiCard(const owner_dashboard::KpiCardView &view, QWidget *parent) : QFrame(parent), m_view(view)
{
    setObjectName(u"KpiCard"_s);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(view.label + u' ' + view.value);
    const QString token = colorToken(view.color);
    // The looked-up colour is dereferenced at once, so the theme has to know each token that
    // colorToken can return.
    const QColor color = QColor::fromRgba(*AppTheme::color(token));
    QColor tint = color;
    // Alpha runs to 255: 22 leaves a background of about 9% strength, and 90 an edge of about 35%.
    tint.setAlpha(22);
    QColor edge = color;
    edge.setAlpha(90);
    // HexArgb writes the alpha into the colour string; the default format would drop it and paint
    // both solid. The #KpiCard selector keeps the background and border off the labels inside,
    // which are frames too.
    AppTheme::setStyle(this,
                       u"#KpiCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    setMinimumHeight(AppTheme::scaledPx(104));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xxs);

    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(view.iconKey, color).pixmap(22, 22));
    top->addWidget(icon);
    top->addStretch();
    auto *trend = new QLabel(this);
    trend->setObjectName(u"KpiTrend"_s);
    // Arrow and colour are chosen together so they cannot drift apart. Neutral leaves the switch
    // for the last return, which also serves a value outside the enum.
    const auto [arrow, arrowToken] = [&]() -> std::pair<QString, QString> {
        switch (view.trend) {
        case Trend::up:
            return {u"▲"_s, u"dashGreen"_s};
        case Trend::down:
            return {u"▼"_s, u"dashRed"_s};
        case Trend::neutral:
            break;
        }
        return {u"▬"_s, u"muted"_s};
    }();
    trend->setText(arrow);
    // Kept as a plain int, so the trend can be read through property() without the enum type.
    trend->setProperty("trend", int(view.trend));
    AppTheme::setStyle(trend, u"color: @%1; font-size: @fs(11);"_s.arg(arrowToken));
    top->addWidget(trend);
    column->addLayout(top);

    auto *value = new QLabel(view.value, this);
    value->setObjectName(u"KpiValue"_s);
    value->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(value, u"color: @%1; font-size: @fs(22); font-weight: 900;"_s.arg(token));
    column->addWidget(value);

    auto *label = new WrappedLabel(view.label, this);
    label->setObjectName(u"KpiLabel"_s);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(label);

    // Without a subtitle no label is made, so the column holds no blank line for it. The stretch
    // below takes the spare height and keeps the contents at the top when a neighbour in the grid
    // is taller.
    if (view.subtitle) {
        auto *subtitle = new QLabel(*view.subtitle, this);
        subtitle->setObjectName(u"KpiSubtitle"_s);
        subtitle->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(subtitle, u"color: @muted; font-size: @fs(11);"_s);
        column->addWidget(subtitle);
    }
    column->addStretch();
}

// Qt sends the release to the widget that took the press, even when the pointer has left it, so
// the rect test lets a user cancel by dragging away. The signal comes last: nothing here uses the
// card after the slots have run.
void KpiCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

KpiCardsRow::KpiCardsRow(std::optional<QJsonObject> kpis, const QString &period, std::function<void()> onPeriodTap,
                         TargetTap onCardTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"KpiCardsRow"_s);
    // With no figures the row gets zero height and neither layout nor children, so cards() is
    // empty and periodChip() stays null; callers must allow for that.
    if (!kpis) {
        setFixedHeight(0);
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"מדדי ביצוע"_s, this);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    header->addWidget(title);
    header->addStretch();
    m_chip = new QPushButton(owner_dashboard::kpiPeriodLabel(period), this);
    m_chip->setObjectName(u"KpiPeriodChip"_s);
    m_chip->setIcon(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)));
    m_chip->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_chip,
                       u"QPushButton { color: @main; background: @surface; border: 1px solid @chipSelected;"
                       " border-radius: 14px; padding: 4px 12px; font-size: @fs(13); }"_s);
    // The callback is copied into the lambda, since the parameter ends with the constructor.
    // Calling an empty std::function would throw, hence the test.
    connect(m_chip, &QPushButton::clicked, this, [onPeriodTap] {
        if (onPeriodTap)
            onPeriodTap();
    });
    header->addWidget(m_chip);
    column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setSpacing(AppTheme::Space::s);
    const QList<owner_dashboard::KpiCardView> views = owner_dashboard::kpiCards(*kpis);
    for (int i = 0; i < views.size(); ++i) {
        auto *card = new KpiCard(views.at(i), this);
        // Copied by value, because the list of views is gone by the time a card is tapped.
        const owner_dashboard::Target target = views.at(i).target;
        connect(card, &KpiCard::tapped, this, [onCardTap, target] {
            if (onCardTap)
                onCardTap(target);
        });
        // Fills row by row: the fifth card, i = 4, lands in row 1, column 1.
        grid->addWidget(card, i / 3, i % 3);
    }
    // Equal stretch makes the columns share the width evenly rather than by what their cards
    // contain.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
}

// Looks the cards up among the row's children, so no second list has to be kept in step with them.
QList<KpiCard *> KpiCardsRow::cards() const
{
    return findChildren<KpiCard *>();
}

} // namespace nuvela

#pragma once

// The small stateless tiles of the staff home and its sheets: choice chips,
// toggles, attendance buttons, quick-action chips, link tiles, activity
// lines and the leave-balance card. Each is given everything it shows and
// the action to run on a tap, and draws one fixed look per state; none
// keeps state or loads anything. They share one painter, StaffTile, and
// differ only in the look each constructor chooses.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <functional>

namespace nuvela {

class StaffTile : public QAbstractButton {
    Q_OBJECT
public:
    using TapAction = std::function<void()>;

    struct Look {
        QColor fill;
        QColor border; // invalid: no border
        QColor content; // icon and texts
        bool stacked = false; // icon above the label, else side by side
        bool pill = false; // fully rounded ends
        bool boldLabel = false;
        bool centred = true;
        bool chevron = false; // a trailing chevron (link tiles)
        int iconSize = 20;
        int minHeight = 36;
    };

    // Without an action the tile takes no taps and is announced as disabled.
    StaffTile(const QString &label, const QIcon &icon, const Look &look, TapAction onTap, QWidget *parent = nullptr);

    QString label() const { return text(); }
    const Look &look() const { return m_look; }
    bool hasTapAction() const { return bool(m_onTap); }
    QSize sizeHint() const override;

protected:
    void setSubtitle(const QString &subtitle) { m_subtitle = subtitle; }
    void setTrailingText(const QString &text) { m_trailing = text; }
    void setIconTint(const QColor &tint) { m_iconTint = tint; }
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    TapAction m_onTap;
    QIcon m_icon;
    QString m_subtitle;
    QString m_trailing;
    QColor m_iconTint; // a tinted circle behind the icon, when valid
};

// The colour at `alpha` (0…1) for tints of a tile's colour.
QColor tileTint(const QColor &color, qreal alpha);

// An incident type of the incident sheet: filled with its colour when
// selected, a light tint of it otherwise.
class IncidentTypeChip final : public StaffTile {
    Q_OBJECT
public:
    IncidentTypeChip(const QString &label, const QIcon &icon, const QColor &color, bool selected, TapAction onTap,
                     QWidget *parent = nullptr);
};

// A pill with a label: the accent colour with white text when selected,
// white with a light border otherwise (class filters, leave categories).
class FilterChip final : public StaffTile {
    Q_OBJECT
public:
    FilterChip(const QString &label, bool selected, TapAction onTap, QWidget *parent = nullptr);
    // With an icon before the label (the incident's alert channels).
    FilterChip(const QString &label, const QIcon &icon, bool selected, TapAction onTap, QWidget *parent = nullptr);
};
using LeaveTypeChip = FilterChip;

// A full-width choice of the mark-attendance sheet ("כניסה" / "יציאה").
class ActionToggle final : public StaffTile {
    Q_OBJECT
public:
    ActionToggle(const QString &label, const QIcon &icon, bool selected, TapAction onTap, QWidget *parent = nullptr);
};

// An attendance choice of a child's card: the large form ("הגיע", "יצא")
// and the smaller one ("מאחר", "חופשה", …).
class AttendanceChoiceTile final : public StaffTile {
    Q_OBJECT
public:
    enum class Size { large, small };
    AttendanceChoiceTile(Size size, const QIcon &icon, const QString &label, const QColor &color,
                         const QColor &foreground, bool selected, TapAction onTap, QWidget *parent = nullptr);
};

// A quick action: a white card with the icon in the accent colour.
class ActionChip final : public StaffTile {
    Q_OBJECT
public:
    ActionChip(const QIcon &icon, const QString &label, TapAction onTap, QWidget *parent = nullptr);
};

// A white row: the icon in a tinted circle, the title above the subtitle
// and a chevron at the end.
class LateralLinkTile final : public StaffTile {
    Q_OBJECT
public:
    LateralLinkTile(const QIcon &icon, const QString &title, const QString &subtitle, TapAction onTap,
                    QWidget *parent = nullptr);
};

// One line of recent activity; takes no taps.
class ActivityItem final : public StaffTile {
    Q_OBJECT
public:
    ActivityItem(const QIcon &icon, const QColor &color, const QString &title, const QString &time,
                 QWidget *parent = nullptr);
};

// One leave kind of the dashboard's balance: the label, "used / total" and
// a bar filled to used ÷ total (held between 0 and 1; empty for a total
// below 1). Takes no taps.
class LeaveTypeMiniCard final : public QWidget {
    Q_OBJECT
public:
    LeaveTypeMiniCard(const QString &label, int used, int total, const QColor &color, QWidget *parent = nullptr);

    static qreal fillFraction(int used, int total);
    static QString countsText(int used, int total);
    qreal fraction() const { return fillFraction(m_used, m_total); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_used;
    int m_total;
    QColor m_color;
};

} // namespace nuvela

#pragma once

// The warning over a screen that works on one day when the daycare's
// vacation calendar marks that day: red "המעון סגור ביום זה" when one of
// the day's items closes the daycare, else violet "יום מסומן בלוח חופשות
// המעון", with the first item's title, kind and note and an optional hint.
// It takes no room while loading and on an ordinary day. Every banner reads
// the shared VacationCalendarCache, so the banners on screen share one load.

#include "models/calendar_event.h"
#include "utils/calendar_types.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;

namespace nuvela {

class AuthProvider;

class VacationDayBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr quint32 kClosedColor = 0xFFE53935;
    static constexpr quint32 kMarkedColor = 0xFF7C4DFF;

    VacationDayBanner(AuthProvider *auth, CalendarRole role, QDate date, std::optional<QString> hint = std::nullopt,
                      QMargins margin = {}, QWidget *parent = nullptr);

    CalendarRole role() const { return m_role; }
    QDate date() const { return m_date; }
    // Another day: loaded again when its month or year differs, else only redrawn.
    void setDate(const QDate &date);
    void setRole(CalendarRole role);
    void setHint(std::optional<QString> hint);

    bool isLoading() const { return m_loading; }
    // What it shows now: nothing (hidden) or the box with these texts.
    bool isShowing() const { return !isHidden(); }
    bool showsClosure() const { return m_closed; }
    QLabel *headline() const { return m_headline; }
    QLabel *titleLine() const { return m_title; }
    QLabel *kindLine() const { return m_kind; }
    QLabel *noteLine() const { return m_note; }
    QLabel *hintLine() const { return m_hint; }

    QCoro::Task<> ensureLoaded();

Q_SIGNALS:
    // A load the banner waited for has ended.
    void loadEnded();

private:
    void redraw();

    QPointer<AuthProvider> m_auth;
    CalendarRole m_role;
    QDate m_date;
    std::optional<QString> m_hintText;
    bool m_loading = true;
    bool m_closed = false;
    QFrame *m_box = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_trailing = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_kind = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace nuvela

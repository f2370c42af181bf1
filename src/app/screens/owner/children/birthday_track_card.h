#pragma once

// One settings card of the birthday reminders screen: a birthday message
// track that the backend sends on its own (the greeting on the day, the
// reminder before the celebration, the staff greeting). The switch, the
// send time (and the days before, for the celebration), the shortcode
// chips, the template, push (always on) and e-mail, and the preview.

#include "services/children/birthday_reminders_rules.h"
#include "widgets/base/card_frame.h"

#include <QCoro/QCoroTask>
#include <QList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace nuvela {

class BirthdayTrackCard : public CardFrame {
    Q_OBJECT
public:
    enum class Kind { greeting, celebration, staff };

    explicit BirthdayTrackCard(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Shows the track as stored (the template replaces the editor's text).
    void setTrack(const birthday_reminders::Track &track, int daysBefore = 3);
    // The track as the controls hold it now.
    birthday_reminders::Track track() const;
    int daysBefore() const { return m_days; }
    // While a save runs the controls are off; the template stays editable.
    void setSaving(bool saving);
    void setPreview(const QString &text);

    // Puts `code` in place of the template's selection (at the caret when
    // nothing is selected) and leaves the caret after it.
    void insertShortcode(const QString &code);
    QCoro::Task<> pickSendTime();

    QCheckBox *enabledSwitch() const { return m_enabled; }
    QCheckBox *emailBox() const { return m_email; }
    QPushButton *sendTimeRow() const { return m_timeRow; }
    QLabel *sendTimeLabel() const { return m_timeLabel; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *preview() const { return m_preview; }
    QPlainTextEdit *editor() const { return m_editor; }
    const QList<QPushButton *> &chips() const { return m_chips; }
    QToolButton *decreaseDays() const { return m_decrease; }
    QToolButton *increaseDays() const { return m_increase; }
    QLabel *daysLabel() const { return m_daysLabel; }

Q_SIGNALS:
    // A control or the template changed: the screen refreshes the previews.
    void edited();

private:
    void refreshTexts();
    void stepDays(int by);

    Kind m_kind;
    QTime m_time;
    int m_days = 3;
    bool m_saving = false;
    QCheckBox *m_enabled = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_timeRow = nullptr;
    QLabel *m_timeLabel = nullptr;
    QToolButton *m_decrease = nullptr;
    QToolButton *m_increase = nullptr;
    QLabel *m_daysLabel = nullptr;
    QList<QPushButton *> m_chips;
    QPlainTextEdit *m_editor = nullptr;
    QCheckBox *m_email = nullptr;
    QLabel *m_preview = nullptr;
};

} // namespace nuvela

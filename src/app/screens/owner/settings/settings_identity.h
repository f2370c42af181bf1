#pragma once

// The daycare's identifying details on the settings screen (the card
// "פרטי מעון"): the edit mode that guards them, the change requests that
// carry a new name, address, telephone or mail to the support
// administrator, the PayCall real number's change by one-time code, and the
// set of details whose request still waits for approval.
//
// The screen owns one for its whole life. It works on the screen's values
// (the five texts and the PayCall copies) and tells the card and the
// screen's notice to draw themselves again through changed().

#include "models/daycare_settings.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace nuvela {

class OwnerSettingsScreen;
class SettingsControls;
struct SettingsValues;

class SettingsIdentity : public QObject {
    Q_OBJECT
public:
    // One identity detail that differs from the stored document.
    struct Change {
        QString field; // the document key
        QString label; // as a change request names it
        QString old; // the stored value, trimmed
        QString now; // the field's text, trimmed
    };

    SettingsIdentity(OwnerSettingsScreen *screen, SettingsValues &values, SettingsControls &controls);

    // ---- The edit mode ----
    bool isEditing() const { return m_editing; }
    // The five texts as edit mode found them, by `name`, `address`,
    // `phone`, `email` and `manager`.
    const QHash<QString, QString> &snapshot() const { return m_snapshot; }
    void enterEditMode();
    // Puts the five texts back as edit mode found them; nothing is saved.
    void cancelEdit();
    // Leaves edit mode: at once when nothing changed; otherwise after the
    // owner's yes to the list of what the changes touch, with the automatic
    // save restarted. A failed check shows its message and stays.
    QCoro::Task<> commitEdit();
    // The message of the first rule the five texts break, none when they
    // pass; the telephone rules only while PayCall is off.
    static std::optional<QString> validate(const SettingsValues &values);
    // The consequence lines of the details that differ from the snapshot
    // (compared as typed).
    QStringList editConsequences() const;

    // The values a quiet save sends: while edit mode is on, the five texts
    // as it found them (an edit leaves only by "כן, שמור" or "שמירה").
    SettingsValues forQuietSave(const SettingsValues &values) const;

    // ---- The manual save ----
    // The four identity details whose trimmed text differs from the
    // trimmed stored value, in the order name, address, telephone, mail.
    static QList<Change> detectIdentityChanges(const std::optional<DaycareSettings> &stored,
                                               const SettingsValues &values);
    // Runs before the manual save builds its document: the differences go,
    // after the owner's yes, to the administrator as a change request, and
    // the fields show the stored values again either way. Ends edit mode.
    QCoro::Task<> runManualSaveStep();
    QCoro::Task<std::optional<bool>> showIdentityApprovalDialog(QList<Change> changes);
    QCoro::Task<bool> submitIdentityChangeRequest(QList<Change> changes);
    void revertIdentityControllers();

    // ---- Pending requests ----
    const QSet<QString> &pending() const { return m_pending; }
    QCoro::Task<> loadPendingChangeRequests();
    // The orange notice above the sections, shown while a request waits.
    QWidget *pendingNotice(QWidget *parent);

    // ---- PayCall ----
    QCoro::Task<> showPaycallInfo();
    QCoro::Task<> changeRealPhoneFlow();

    static bool isAccepted(const QJsonObject &reply);

Q_SIGNALS:
    // The edit flag, the pending set or the shown texts changed.
    void changed();

private:
    std::optional<QString> token() const;
    void afterSave(bool silent, bool ok);

    QPointer<OwnerSettingsScreen> m_screen;
    SettingsValues &m_values;
    SettingsControls &m_controls;
    bool m_editing = false;
    QHash<QString, QString> m_snapshot;
    QSet<QString> m_pending;
    // A committed edit is on its way in the next quiet save.
    bool m_committedEditWaiting = false;
};

} // namespace nuvela

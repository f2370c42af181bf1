#pragma once

// "דיווח אירוע חריג": the staff member reports an unusual event to all the
// daycare's managers, with its type, optionally the child concerned, a
// description and the channels the managers are alerted through. The
// sheet closes once the backend accepted the report.

#include "models/child.h"
#include "services/staff/staff_self_service_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QComboBox;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace nuvela {

class AuthProvider;
class CustomButton;
class FlowLayout;

class IncidentReportSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit IncidentReportSheet(AuthProvider *auth, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    QString incidentType() const { return m_type; }
    void setIncidentType(const QString &type);
    const staff_self_service::ChannelSet &channels() const { return m_channels; }
    void toggleChannel(const QString &key);
    bool isLoadingChildren() const { return m_loadingChildren; }
    bool isSubmitting() const { return m_submitting; }
    QComboBox *childPicker() const { return m_childPicker; }
    QPlainTextEdit *description() const { return m_description; }
    CustomButton *sendButton() const { return m_send; }

    QCoro::Task<> loadChildren();
    QCoro::Task<> submitReport();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    QString m_type = QStringLiteral("medical");
    staff_self_service::ChannelSet m_channels;
    QList<Child> m_children;
    bool m_loadingChildren = true;
    bool m_submitting = false;
    FlowLayout *m_typeChips = nullptr;
    FlowLayout *m_channelChips = nullptr;
    QStackedWidget *m_childStack = nullptr;
    QComboBox *m_childPicker = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QToolButton *m_close = nullptr;
    CustomButton *m_send = nullptr;
};

} // namespace nuvela

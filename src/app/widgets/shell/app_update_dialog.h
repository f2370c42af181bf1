#pragma once

// The update prompt: "עדכון זמין", the paragraph with the new version, a
// link button to the update page when there is a web address to open, and
// "אחר כך", which sets the announced build aside. A tap outside closes it
// and sets nothing aside.

#include "services/shell/app_update_service.h"

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

namespace nuvela {

class AppUpdateDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    explicit AppUpdateDialog(AppUpdateService::Offer offer, QWidget *parent = nullptr);

    // Opens the dialog over `context`'s navigator; completes when it closes.
    static QCoro::Task<> show(QWidget *context, AppUpdateService::Offer offer);
    // Makes AppUpdateService show this dialog (once per process is enough).
    static void install();

    QLabel *textLabel() const { return m_text; }
    // Null when the offer has no web address.
    QPushButton *linkButton() const { return m_link; }
    QPushButton *laterButton() const { return m_later; }

private:
    void openLink();

    AppUpdateService::Offer m_offer;
    QLabel *m_text = nullptr;
    QPushButton *m_link = nullptr;
    QPushButton *m_later = nullptr;
};

} // namespace nuvela

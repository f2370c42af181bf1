#pragma once

// The banner at the top of the owner's home that recommends installing the
// emergency medical service's video-call app. Either answer ("הורדה",
// which opens the app's page first, or "אחר כך") silences it for the rest
// of the calendar month; a banner left unanswered shows again at the next
// start of the home.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

class QBoxLayout;
class QPushButton;

namespace nuvela {

class MdaInstallBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr char kMonthKey[] = "nuvela_mda_install_banner_month";

    // `month` ("yyyy-MM") is what an answer stores.
    MdaInstallBanner(QString month, QWidget *parent = nullptr);

    QPushButton *downloadButton() const { return m_download; }
    QPushButton *laterButton() const { return m_later; }

    // Shows the banner in `slot` of the owner's home `context` unless it was
    // answered this month (by the local clock) or the home has no window to
    // speak through. Failures leave it unshown.
    static QCoro::Task<> maybeShowOnOwnerHome(QWidget *context, QBoxLayout *slot);
    // Hides the banner and stores its month.
    void dismissForMonth();

private:
    QCoro::Task<> downloadThenDismiss();

    QString m_month;
    QPushButton *m_download = nullptr;
    QPushButton *m_later = nullptr;
};

} // namespace nuvela

#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace nuvela {

// The strip at the top of the owner home that says a newer build was
// announced. It asks the version endpoint once when it is first shown and
// keeps a set-aside build of its own ("nuvela_dismissed_update_banner_build"),
// apart from the dialog's, so closing one leaves the other alone.
class AppUpdateBanner : public QFrame {
    Q_OBJECT
public:
    static inline const QString kDismissedKey = QStringLiteral("nuvela_dismissed_update_banner_build");

    explicit AppUpdateBanner(QWidget *parent = nullptr);

    // The strip's line for a version name (may be empty) and the two builds.
    static QString textFor(const QString &latestVersion, qint64 installedBuild, qint64 latestBuild);

    bool isChecking() const { return m_checking; }
    bool isOffered() const { return m_visible; }
    QString text() const;

Q_SIGNALS:
    // The check ended (offered or not).
    void checked();

private:
    QCoro::Task<> check();
    void dismiss();
    void openUpdate();

    bool m_checking = true;
    bool m_visible = false;
    qint64 m_installedBuild = 0;
    qint64 m_latestBuild = 0;
    QString m_latestVersion;
    QString m_iosStoreUrl;
    QString m_websiteInfoUrl;
    QLabel *m_text = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_update = nullptr;
};

} // namespace nuvela

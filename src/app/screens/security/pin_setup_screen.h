#pragma once

// Takes a new app PIN twice (4 or 6 digits) and stores it; closes with true
// once it is stored. The back arrow closes it without a result.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvela {

class AppLockProvider;
class PinBoxes;
class ProgressRing;

class PinSetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinSetupScreen(AppLockProvider *lock = nullptr, QWidget *parent = nullptr);

    int pinLength() const { return m_length; }
    bool confirming() const { return m_confirming; }
    QString errorText() const;
    PinBoxes *pinBoxes() const { return m_boxes; }
    QPushButton *chip4() const { return m_chip4; }
    QPushButton *chip6() const { return m_chip6; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> readStoredLength();
    QCoro::Task<> onFull(QString pin);
    void setLength(int length);
    void refreshTexts();

    QPointer<AppLockProvider> m_lock;
    int m_length = 6;
    QString m_first;
    bool m_confirming = false;
    bool m_saving = false;
    bool m_lengthRead = false;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_chips = nullptr;
    QPushButton *m_chip4 = nullptr;
    QPushButton *m_chip6 = nullptr;
    PinBoxes *m_boxes = nullptr;
    QLabel *m_error = nullptr;
    ProgressRing *m_progress = nullptr;
};

} // namespace nuvela

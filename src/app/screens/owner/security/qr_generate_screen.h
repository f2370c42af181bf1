#pragma once

// "יצירת QR לילד": the owner picks a child, the backend gives that child's
// attendance code, and the screen shows it as a QR symbol to print for the
// child's file or share with the parent. A reply that comes for a child no
// longer chosen is dropped.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class AuthProvider;
class OwnerProvider;
class QrCodeView;

class QrGenerateScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrGenerateScreen(AuthProvider *auth = nullptr, OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    QrCodeView *code() const { return m_code; }
    QPushButton *shareButton() const { return m_share; }
    std::optional<qint64> selectedChildId() const { return m_selected; }
    const std::optional<QString> &qrText() const { return m_qrText; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isLoading() const { return m_loading; }
    // The text shown now in place of the code: the placeholder or the error.
    QString messageText() const;

    void selectChild(qint64 childId);
    QCoro::Task<> generateQr();
    QCoro::Task<> share();

Q_SIGNALS:
    void requestEnded();

private:
    void fillPicker();
    void render();

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::optional<qint64> m_selected;
    std::optional<QString> m_qrText;
    std::optional<QString> m_childName;
    std::optional<QString> m_error;
    bool m_loading = false;
    quint64 m_request = 0;

    QComboBox *m_picker = nullptr;
    QStackedWidget *m_views = nullptr; // loading, message, code
    QLabel *m_messageIcon = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_name = nullptr;
    QrCodeView *m_code = nullptr;
    QPushButton *m_share = nullptr;
};

} // namespace nuvela

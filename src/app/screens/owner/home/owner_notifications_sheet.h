#pragma once

// The history of the notifications the daycare sent, as a sheet over the
// owner's home: it opens at 70 % of the height and can be dragged between
// 50 % and 95 %; a tap above it closes it. Each opening loads again.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

class OwnerNotificationsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialHeight = 0.70;
    static constexpr double kMinHeight = 0.50;
    static constexpr double kMaxHeight = 0.95;

    explicit OwnerNotificationsSheet(OwnerProvider *owner, QWidget *parent = nullptr);

    // Loads the history again (also the "רענון" button).
    QCoro::Task<> load();

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<QJsonObject> &items() const { return m_items; }
    // The row cards shown now.
    QList<QWidget *> rows() const;
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QLabel *emptyLabel() const { return m_empty; }
    double heightFraction() const { return m_fraction; }
    void setHeightFraction(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Escape closes the sheet, as a tap outside it does.
    void keyPressEvent(QKeyEvent *event) override;
    // Dragging the handle resizes the sheet.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void placePanel();
    QWidget *buildRow(const QJsonObject &entry);
    void close();

    QPointer<OwnerProvider> m_owner;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QList<QJsonObject> m_items;
    double m_fraction = kInitialHeight;
    std::optional<int> m_dragFrom;

    QWidget *m_panel = nullptr;
    QWidget *m_handle = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_errorLabel = nullptr;
    QStackedWidget *m_area = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace nuvela

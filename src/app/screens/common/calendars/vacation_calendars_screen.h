#pragma once

// "לוח חופשות": the daycare's vacation calendars. The recommended calendar
// for the daycare is offered as a card at the top; the owner makes an empty
// draft, or imports a printed calendar from a picture or a PDF into a
// calendar chosen (or made) for it. A calendar opens in its detail screen;
// the list is read again whenever that screen closes.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;

class VacationCalendarsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VacationCalendarsScreen(OwnerProvider *owner, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *importAction() const { return m_importAction; }
    QToolButton *refreshAction() const { return m_refresh; }
    QPushButton *smartImportButton() const { return m_smartImport; }
    QPushButton *newDraftButton() const { return m_newDraft; }
    // The recommended card's button, while the card is shown.
    QPushButton *applyButton() const { return m_apply; }

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<QJsonObject> &calendars() const { return m_calendars; }
    const std::optional<QJsonObject> &recommended() const { return m_template; }
    bool isApplying() const { return m_applying; }

    QCoro::Task<> load();
    QCoro::Task<> applyRecommended();
    QCoro::Task<> newDraft();
    QCoro::Task<> openImportFromList();
    // Opens one calendar and reads the list again once it closes.
    QCoro::Task<> openCalendar(qint64 id, bool openImport);

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString token() const;
    void render();
    void refreshActions();
    void placeButtons();
    QWidget *recommendedCard(QWidget *parent);
    QWidget *calendarCard(const QJsonObject &calendar, QWidget *parent);
    QCoro::Task<qint64> createImportTarget();
    // A write behind a button, `busy` keeping it off (vacation_ui::runWrite).
    QCoro::Task<> runWrite(bool &busy, std::function<QCoro::Task<bool>()> write);

    QPointer<OwnerProvider> m_owner;
    QList<QJsonObject> m_calendars;
    std::optional<QJsonObject> m_template;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_applying = false;
    bool m_creating = false; // a new draft is being made
    bool m_importing = false; // the import's target is being chosen or made
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_importAction = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_states = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_smartImport = nullptr;
    QPushButton *m_newDraft = nullptr;
};

} // namespace nuvela

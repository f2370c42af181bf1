#pragma once

// "חוזים": the daycare's parent agreements by status, the ready-made
// templates a draft is made from, the sheet that adds an agreement (typed
// or imported from a file) and sending a draft for signature to one child.
// An agreement opens in the agreement editor.

#include "models/staff_office.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class NuvelaAppBar;
class OwnerProvider;

namespace contracts_ui {

// The list's status labels ("נחתם" for signed) and badge colours.
QString statusLabel(const std::optional<QString> &status);
QRgb statusColor(const std::optional<QString> &status);
QString typeLabel(const std::optional<QString> &type);
// The title trimmed, else the type's wire value, the number, "חוזה".
QString title(const Contract &contract);
// The filter chips in order: value (empty for all) and label.
const QList<QPair<QString, QString>> &filterChips();

} // namespace contracts_ui

// "חוזה חדש": a title, the HTML text (typed, or imported from a file) and
// the parent's name. `onAdded` runs after a save the backend accepted,
// `onError` with a text to show.
class AddContractSheet : public BottomSheet {
    Q_OBJECT
public:
    AddContractSheet(OwnerProvider *owner, std::function<void()> onAdded, std::function<void(QString)> onError,
                     QWidget *parent = nullptr);

    QLineEdit *titleInput() const { return m_title; }
    QPlainTextEdit *templateInput() const { return m_template; }
    QLineEdit *parentInput() const { return m_parent; }
    QCheckBox *smartSwitch() const { return m_smart; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *saveButton() const { return m_save; }
    bool isImporting() const { return m_importing; }

    QCoro::Task<> submit();
    QCoro::Task<> pickAndImport();

Q_SIGNALS:
    void submitEnded();
    void importEnded();

private:
    void refreshEnabled();

    QPointer<OwnerProvider> m_owner;
    std::function<void()> m_onAdded;
    std::function<void(QString)> m_onError;
    bool m_importing = false;
    QLineEdit *m_title = nullptr;
    QCheckBox *m_smart = nullptr;
    QPushButton *m_import = nullptr;
    QPlainTextEdit *m_template = nullptr;
    QLineEdit *m_parent = nullptr;
    QPushButton *m_save = nullptr;
};

class ContractsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContractsScreen(OwnerProvider *owner, QWidget *parent = nullptr);
    ~ContractsScreen() override;

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *addAction() const { return m_addAction; }
    QToolButton *addButton() const { return m_fab; }
    const std::optional<QString> &filter() const { return m_filter; }
    // "loading" or "list".
    QString state() const;
    QWidget *listPage() const { return m_listPage; }

    QCoro::Task<> load();
    void setFilter(std::optional<QString> status);
    QCoro::Task<> openContract(qint64 id);
    QCoro::Task<> openLibraryTemplate(qint64 templateId);
    QCoro::Task<> sendForSignature(qint64 contractId);
    QCoro::Task<> showAddSheet();

Q_SIGNALS:
    void loadEnded();
    void sendEnded();
    void addSheetOpened(AddContractSheet *sheet);
    void childDialogOpened(QWidget *dialog);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void placeFab();
    QWidget *contractCard(const Contract &contract, QWidget *parent);
    QWidget *templateTile(const Contract &libraryTemplate, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    std::optional<QString> m_filter;
    bool m_started = false;
    bool m_rebuildQueued = false;
    std::optional<QByteArray> m_drawn;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_addAction = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
    QToolButton *m_fab = nullptr;
};

} // namespace nuvela

#pragma once

// One parent agreement: a draft is edited (its title, and its HTML in the
// rich editor, with a preview beside it) and saved; an agreement in any
// other status is only shown. An agreement drafted from a template leads to
// that template's field builder.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;
class RichHtmlEditor;
class SafeHtmlView;

class ContractEditScreen : public QWidget {
    Q_OBJECT
public:
    ContractEditScreen(qint64 contractId, OwnerProvider *owner, QWidget *parent = nullptr);
    ~ContractEditScreen() override;

    // The labels of this screen ("חתום" for signed; others as the list's).
    static QString statusLabel(const QString &status);

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *builderButton() const { return m_builder; }
    QLineEdit *titleInput() const { return m_title; }
    QLabel *statusLine() const { return m_statusLine; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *tabControl() const { return m_tabs; }
    RichHtmlEditor *editor() const { return m_editor; }
    SafeHtmlView *preview() const { return m_preview; }
    // 0 editor, 1 preview.
    int selectedTab() const { return m_tab; }
    const QString &content() const { return m_content; }
    bool isDraft() const { return m_status == std::optional<QString>(QStringLiteral("draft")); }
    const std::optional<qint64> &templateId() const { return m_templateId; }

    QCoro::Task<> load();
    QCoro::Task<> save();
    void selectTab(int tab);
    void openBuilder();

Q_SIGNALS:
    void loadEnded();
    void saveEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState();
    void syncFromEditor();
    void fitEditor();

    qint64 m_id;
    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_errorText;
    std::optional<QString> m_status;
    std::optional<qint64> m_templateId;
    int m_tab = 0;
    int m_generation = 0;
    QString m_content;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_save = nullptr;
    ProgressRing *m_saveRing = nullptr;
    QToolButton *m_builder = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_statusLine = nullptr;
    QWidget *m_tabs = nullptr;
    QAbstractButton *m_editorTab = nullptr;
    QAbstractButton *m_previewTab = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_editBody = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_contentHeading = nullptr;
    QWidget *m_editorFrame = nullptr;
    QVBoxLayout *m_editorBox = nullptr;
    RichHtmlEditor *m_editor = nullptr;
    SafeHtmlView *m_preview = nullptr;
};

} // namespace nuvela

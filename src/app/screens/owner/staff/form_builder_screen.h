/*
 * Declares the sheet that edits one field's JSON and the screen that keeps the list of such
 * fields. The sheet takes its field by value and hands results back through callbacks, so it needs
 * no typed link to the screen. The screen's slow operations are QCoro tasks; signals mark the end
 * of loading, saving, previewing and suggesting. In both classes a field stays a plain
 * QJsonObject, and the screen addresses it by its position in the list.
 */
#pragma once

// The field builder of one agreement template: its own logo, the ordered
// field list with a palette of field types from the backend's catalogue, a
// properties sheet per field, a preview with the values the backend puts in
// automatic placeholders, fields suggested from the template's old HTML,
// and saving. Nothing is saved until "שמור"; after a failed schema load
// nothing can be saved or added, so the stored schema is never replaced
// by an empty list.

#include "utils/contract_form_schema.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// This header holds only pointers to these classes, so forward declarations are enough. A source
// file that calls into the widgets returned by the getters below has to include their headers
// itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

// The properties of one field, on a working copy: "שמור" hands the edited
// copy to `onSave` (unless its id is refused), "מחק שדה" calls `onDelete`.
class FieldPropertiesSheet : public BottomSheet {
    Q_OBJECT
public:
    using IdCheck = std::function<std::optional<QString>(const QString &cleanId)>;
    // The field is a copy, so the caller's object does not change while the user types. The
    // callbacks are kept as members, so whatever they capture has to live at least as long as the
    // sheet can still call them.
    FieldPropertiesSheet(QJsonObject field, QList<contract_schema::AutoPlaceholder> autoPlaceholders, IdCheck idCheck,
                         std::function<void(QJsonObject)> onSave, std::function<void()> onDelete,
                         QWidget *parent = nullptr);

    // A reference into the sheet, which ends with it; copy the object to keep it longer. The
    // widget getters below give null for a widget that was not created, since their members start
    // as nullptr.
    const QJsonObject &workingCopy() const { return m_f; }
    QLineEdit *labelInput() const { return m_label; }
    QLineEdit *idInput() const { return m_id; }
    QLabel *idError() const { return m_idError; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *addOptionButton() const { return m_addOption; }
    QComboBox *autoChoice() const { return m_auto; }
    QComboBox *widthChoice() const { return m_width; }
    QCheckBox *requiredSwitch() const { return m_required; }

    void addOption();
    void removeOption(int index);
    void submit();

private:
    void rebuildOptions();
    void setOptions(const QJsonArray &options);

    QJsonObject m_f;
    QList<contract_schema::AutoPlaceholder> m_autos;
    IdCheck m_idCheck;
    std::function<void(QJsonObject)> m_onSave;
    std::function<void()> m_onDelete;
    QLineEdit *m_label = nullptr;
    QLineEdit *m_id = nullptr;
    QLabel *m_idError = nullptr;
    QLineEdit *m_placeholder = nullptr;
    QLineEdit *m_help = nullptr;
    QPlainTextEdit *m_html = nullptr;
    QComboBox *m_auto = nullptr;
    QComboBox *m_width = nullptr;
    QCheckBox *m_required = nullptr;
    QVBoxLayout *m_optionRows = nullptr;
    QPushButton *m_addOption = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};

class FormBuilderScreen : public QWidget {
    Q_OBJECT
public:
    FormBuilderScreen(qint64 templateId, OwnerProvider *owner, QWidget *parent = nullptr);
    ~FormBuilderScreen() override;

    // These getters return references to live members: later changes show through them, and they
    // must not outlive the screen.
    const QList<QJsonObject> &fields() const { return m_fields; }
    const contract_schema::Catalog &catalog() const { return m_catalog; }
    const QString &editorMode() const { return m_editorMode; }
    const QJsonObject &placeholderValues() const { return m_values; }
    const std::optional<QString> &logoUrl() const { return m_logoUrl; }
    int selectedTab() const { return m_tab; }
    bool isSchemaLoaded() const { return m_schemaLoaded; }

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *saveAction() const { return m_save; }
    QToolButton *addFieldButton() const { return m_fab; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *legacyBanner() const { return m_banner; }
    QWidget *builderList() const { return m_listPage; }
    QWidget *previewPage() const { return m_previewPage; }

    // A QCoro task starts running when it is called and carries on if the caller drops the
    // returned object. A plain call is therefore enough, and co_await is for callers that must act
    // after the end.
    QCoro::Task<> loadAll();
    QCoro::Task<> save();
    QCoro::Task<> suggestFromLegacy();
    QCoro::Task<> uploadLogo();
    QCoro::Task<> deleteLogo();
    QCoro::Task<> loadPreview();
    void selectTab(int tab);
    void addField(const QString &type, const QString &paletteLabel);
    // Both arguments are positions in the list, not field ids. A position kept from before a move,
    // an insertion or a deletion may point at another field afterwards.
    void moveField(qsizetype from, qsizetype to);
    QCoro::Task<> editField(qsizetype index);
    QCoro::Task<> openPalette();

Q_SIGNALS:
    void loadEnded();
    void saveEnded();
    void previewEnded();
    void suggestEnded();
    void sheetOpened(QWidget *sheet);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildList();
    void rebuildPreview();
    void rebuildLogo();
    void placeFab();
    QWidget *fieldCard(qsizetype index);
    QWidget *fieldPreview(const QJsonObject &field, QWidget *parent);

    qint64 m_templateId;
    // Turns null by itself when the provider is destroyed, so a coroutine that resumes later can
    // test it before use.
    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_loading = true;
    bool m_busy = false;
    // Kept apart from m_loading, because a load can be over without having brought a usable
    // schema.
    bool m_schemaLoaded = false;
    std::optional<QString> m_errorText;
    QList<QJsonObject> m_fields;
    contract_schema::Catalog m_catalog;
    QString m_name;
    QString m_editorMode = QStringLiteral("html_legacy");
    std::optional<QString> m_logoUrl;
    bool m_hasLegacyHtml = false;
    int m_tab = 0;
    QJsonObject m_values;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_save = nullptr;
    ProgressRing *m_saveRing = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_logoCard = nullptr;
    QPushButton *m_builderTab = nullptr;
    QPushButton *m_previewTab = nullptr;
    QWidget *m_banner = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_previewPage = nullptr;
    QVBoxLayout *m_previewColumn = nullptr;
    QToolButton *m_fab = nullptr;
};

} // namespace nuvela

#pragma once

// The frame the class's assignment sheets share: a loading ring while the
// lists load, then a title, a scrolling list of rows and a save button. A
// sheet builds its rows, loads what it needs and saves; the opener hears
// of the outcome through its two callbacks.

#include "models/daycare_class.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class OwnerProvider;

class ClassAssignSheet : public BottomSheet {
    Q_OBJECT
public:
    using SavedCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString &)>;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    CustomButton *saveButton() const { return m_save; }

Q_SIGNALS:
    // The lists have been loaded and the class's own rows chosen.
    void opened();
    // A save has ended, sent or not.
    void saveEnded();

protected:
    // `name` prefixes the object names ("<name>Sheet", "<name>Title",
    // "<name>List", "<name>Save"). The sheet starts loading once the
    // event loop runs, so the subclass is whole by then.
    ClassAssignSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved, ErrorCallback onError,
                     double heightFraction, const QString &name, const QString &title, const QString &saveText,
                     QWidget *parent);
    ~ClassAssignSheet() override;

    // Loads what the rows need; false when the sheet closed meanwhile.
    virtual QCoro::Task<bool> load() = 0;
    virtual void rebuildRows() = 0;
    virtual void refreshSaveButton();

    // A save: `beginSave` before the request; `endSave` with its reply
    // (the sheet still open) reloads the classes (and the staff, whose
    // totals change, when `reloadStaff`) and tells the opener. No reply
    // is a failure, with the holder's text or "שגיאה בשמירה".
    void beginSave();
    QCoro::Task<> endSave(std::optional<QJsonObject> reply, bool reloadStaff);

    void hideEvent(QHideEvent *event) override;
    bool isOpen() const { return !m_closed; }
    // The body's column: title, then the list, then the save button.
    QVBoxLayout *column() const { return m_column; }

    QPointer<OwnerProvider> m_owner;
    DaycareClass m_class;
    SavedCallback m_onSaved;
    ErrorCallback m_onError;
    bool m_loading = true;
    bool m_saving = false;
    QByteArray m_drawn;

    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    CustomButton *m_save = nullptr;

private:
    QCoro::Task<> start();

    bool m_closed = false;
    QWidget *m_loadingView = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela

#pragma once

// The children of one class, as a bottom sheet: every child of the daycare
// with a tick box, the class's current children ticked at first; saving
// sends the ticked children, in the order they were ticked. The opener
// hears of the outcome through its two callbacks.

#include "models/daycare_class.h"
#include "widgets/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class QCheckBox;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class OwnerProvider;

class AssignChildrenSheet : public BottomSheet {
    Q_OBJECT
public:
    using SavedCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString &)>;

    AssignChildrenSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved, ErrorCallback onError,
                        QWidget *parent = nullptr);
    ~AssignChildrenSheet() override;

    bool isLoading() const { return m_loading; }
    const QList<qint64> &selection() const { return m_selection; }
    CustomButton *saveButton() const { return m_save; }
    // The tick box of a child (null when the list has none).
    QCheckBox *childBox(qint64 childId) const;

    void setTicked(qint64 childId, bool ticked);
    QCoro::Task<> save();

Q_SIGNALS:
    // The children have been loaded and the class's own ticked.
    void opened();
    // A save has ended, sent or not.
    void saveEnded();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> bootstrap();
    void rebuildRows();
    void refreshSaveButton();
    bool isOpen() const { return !m_closed; }

    QPointer<OwnerProvider> m_owner;
    DaycareClass m_class;
    SavedCallback m_onSaved;
    ErrorCallback m_onError;
    QList<qint64> m_selection;
    bool m_loading = true;
    bool m_saving = false;
    bool m_closed = false;
    QByteArray m_drawn;

    QWidget *m_loadingView = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    CustomButton *m_save = nullptr;
};

} // namespace nuvela

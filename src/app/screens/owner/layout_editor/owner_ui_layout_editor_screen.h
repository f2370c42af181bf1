#pragma once

// "סידור מגירה": the owner arranges the home as the backend serves it — the
// order of the drawer's entries, which of them stay hidden on a shelf, the
// order of the bottom tab strip and of the dashboard tiles — and saves or
// resets the layout. Editing starts with a long press when the layout asks
// for one. The page closes itself after a successful save or reset.

#include "services/owner/layout_editor_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace nuvela {

class ClockTimer;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

class OwnerUiLayoutEditorScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlashMs = 450;
    static constexpr int kPulseMs = 500;
    static constexpr int kFrameMs = 220;
    static constexpr int kLongPressMs = 500;
    static constexpr int kShelfHeight = 168;

    // Without a holder the window's is used.
    explicit OwnerUiLayoutEditorScreen(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);
    ~OwnerUiLayoutEditorScreen() override;

    const layout_editor::Lists &lists() const { return m_lists; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUnlocked() const { return m_unlocked; }
    bool isEditable() const;
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QString> &flashKey() const { return m_flashKey; }
    bool isPulsing() const { return m_pulse; }

    // The list operations, as the cards' buttons and drags run them.
    void moveUp(int index);
    void moveDown(int index);
    void dragDrawer(int from, int to);
    void toShelf(int index);
    void restoreFromShelf(int index);
    void drawerToDashGrid(int index);
    void dashGridToDrawer(int index);
    void bottomNavToDrawer(int index);
    void dragStrip(int from, int to);
    void dragTiles(int from, int to);
    void unlockLayoutEdit();

    QCoro::Task<> bootstrap();
    QCoro::Task<> save();
    QCoro::Task<> reset();

Q_SIGNALS:
    void ready();
    void saveEnded();
    void resetEnded();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OwnerProvider *owner() const;
    void hydrate();
    void rebuild();
    void rebuildSoon();
    void updateBar();
    void refreshHighlights();
    void flash(const QString &key);
    void runEntrancePulse();
    void refuse(const std::optional<QString> &message);
    void close();
    QWidget *nodeCard(const QJsonObject &node, int index, bool shelf, QWidget *parent);
    QWidget *moduleRow(const QString &moduleId, bool strip, int index, QWidget *parent);
    QListWidget *moduleList(const QStringList &ids, bool strip, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    layout_editor::Lists m_lists;
    bool m_loading = true;
    bool m_saving = false;
    bool m_pulse = false;
    bool m_unlocked = false;
    bool m_started = false;
    bool m_rebuildQueued = false;
    bool m_stripOpen = false;
    bool m_tilesOpen = false;
    std::optional<QString> m_error;
    std::optional<QString> m_flashKey;

    NuvelaAppBar *m_bar = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    ProgressRing *m_savingRing = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    ClockTimer *m_flashTimer = nullptr;
    ClockTimer *m_pulseTimer = nullptr;
    QTimer *m_pressTimer = nullptr;
    QPoint m_pressAt;
    // The cards shown now by their highlight key.
    QHash<QString, QWidget *> m_cards;
};

} // namespace nuvela

#pragma once

// "כיתות": the owner's classes, one card each with its age group,
// regulation, capacity and counts; from here she adds, edits and deletes
// classes. A second tab holds the registered children by class. Everything
// shown is read from the owner data holder on each redraw.

#include "models/daycare_class.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ClassFormSheet;
class NuvelaAppBar;
class OwnerProvider;
class RegisteredChildrenTab;

namespace classes_ui {

// One row of a card's figures: a labelled row (grey label, semibold value)
// or, with an empty label, a small grey line.
struct StatRow {
    QString label;
    QString value;
    QRgb color = 0;

    bool operator==(const StatRow &) const = default;
};

QRgb accentColor(const DaycareClass &daycareClass);
// More children than a capacity of one or more.
bool isOverCapacity(const DaycareClass &daycareClass);
// "סוג כיתה: …", or empty when the class names no age group.
QString ageGroupLine(const DaycareClass &daycareClass);
QString regulationLine(const DaycareClass &daycareClass);
QList<StatRow> statRows(const DaycareClass &daycareClass);

} // namespace classes_ui

class ClassesScreen : public QWidget {
    Q_OBJECT
public:
    ClassesScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent = nullptr);
    ~ClassesScreen() override;

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabBar() const { return m_tabs; }
    QToolButton *addAction() const { return m_addAction; }
    QToolButton *generatorAction() const { return m_generatorAction; }
    QToolButton *addButton() const { return m_fab; }
    // "list", "loading" or "empty": what the classes tab shows now.
    QString classesTabState() const;
    QScrollArea *classesList() const { return m_listScroll; }
    // The card of a class by its id, or null.
    QWidget *classCard(qint64 id) const;
    RegisteredChildrenTab *registeredTab() const { return m_registered; }

    // The screen's actions, as its controls run them.
    QCoro::Task<> load();
    QCoro::Task<> showClassSheet(std::optional<DaycareClass> existing = std::nullopt);
    QCoro::Task<> deleteClass(DaycareClass daycareClass);
    QCoro::Task<> showAssignStaffSheet(DaycareClass daycareClass);
    QCoro::Task<> showAssignChildrenSheet(DaycareClass daycareClass);
    QCoro::Task<> openClassGeneratorSheet();

Q_SIGNALS:
    // After each load, and after a deletion has been answered.
    void loadEnded();
    void deleteEnded();
    // The class sheet now open (null once it is closed).
    void classSheetOpened(ClassFormSheet *sheet);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCard(const DaycareClass &daycareClass, QWidget *parent);
    void scheduleRebuild();
    void rebuild();
    void placeFab();
    void showSnack(const QString &message, bool error = false);
    // Opens an assignment sheet of a class: on saved closes it, loads again
    // and confirms with `savedText`; on error shows the text over it.
    template <typename Sheet>
    QCoro::Task<> showAssignmentSheet(DaycareClass daycareClass, QString routeName, QString savedText);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_rebuildQueued = false;
    std::optional<QByteArray> m_drawn; // what the classes tab was last built from

    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QToolButton *m_addAction = nullptr;
    QToolButton *m_generatorAction = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_classesStates = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QScrollArea *m_listScroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QToolButton *m_fab = nullptr;
    RegisteredChildrenTab *m_registered = nullptr;
};

} // namespace nuvela

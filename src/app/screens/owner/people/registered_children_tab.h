#pragma once

// "רשומים": the children registered for a later entry, grouped by the class
// they are meant for, each with its entry and registration dates, its age
// now and at entry against the class's age range, its medical documents
// and a line of its registration questionnaire. Read only; drawn from the
// owner data holder on each change.

#include "models/daycare_class.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

namespace registered_ui {

// "11 חודשים", "2 שנים", "2 שנים ו-6 חודשים"; "—" for none.
QString formatAgeMonths(std::optional<qint64> months);
// "key: כן · key: לא · key: value", null answers left out; "אין נתוני
// שאלון" when nothing is left.
QString checklistSummary(const QJsonObject &checklist);

struct Section {
    QString title;
    QList<RegisteredPipelineChild> children;
};
// The classes of the list that have registered children, in list order;
// then the classes the list lacks, in order of first appearance; then the
// children without a class.
QList<Section> sections(const QList<DaycareClass> &classes, const QList<RegisteredPipelineChild> &pipeline);

} // namespace registered_ui

class RegisteredChildrenTab : public QWidget {
    Q_OBJECT
public:
    explicit RegisteredChildrenTab(OwnerProvider *owner, QWidget *parent = nullptr);

    // "list", "loading" or "empty".
    QString state() const;
    QScrollArea *list() const { return m_scroll; }
    // The card of a registered child by its id, or null.
    QWidget *childCard(qint64 id) const;
    // The texts of the list in order: the count line, headers and card lines.
    QStringList shownTexts() const;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildCard(const RegisteredPipelineChild &child, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    bool m_rebuildQueued = false;
    std::optional<QByteArray> m_drawn;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela

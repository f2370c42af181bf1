#pragma once

// Two small tabs of the communication centre: "דברים/חוסרים", a scratch
// list of what a child is missing that lives only while the centre is open
// (it is neither sent nor stored), and "הרשאות", a fixed overview of the
// message channels with the way to the daycare's settings.

#include "services/messaging/inbox_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ModalCard;

class MissingThingsTab : public QWidget {
    Q_OBJECT
public:
    explicit MissingThingsTab(QWidget *parent = nullptr);

    const QList<inbox::MissingThing> &entries() const { return m_entries; }
    void removeEntry(int index);
    QPushButton *addButton() const { return m_add; }

    // "הוסף פריט חסר"; resolves when the dialog closes.
    QCoro::Task<> showAddDialog();

Q_SIGNALS:
    void dialogOpened(ModalCard *dialog);

private:
    void render();

    QList<inbox::MissingThing> m_entries;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_list = nullptr;
};

class PermissionsTab : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsTab(QWidget *parent = nullptr);
    QPushButton *settingsButton() const { return m_settings; }

private:
    QPushButton *m_settings = nullptr;
};

} // namespace nuvela

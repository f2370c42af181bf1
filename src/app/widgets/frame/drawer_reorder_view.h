#pragma once

// What a role home's drawer shows while its edit mode is on: a header bar
// ("סידור תפריט", "שמור", "ביטול"), the hint "גרירה לשינוי סדר הפריטים",
// and the drawer's entries as cards that can be dragged into a new order.
// Every move is reported at once; the home decides what "שמור" stores.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>

class QListWidget;

namespace nuvela {

class DrawerReorderView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QString label;
        QIcon icon;
        bool warning = false; // the sign-out row: label in the warning colour
    };

    // Each row's key is `keyPrefix` followed by its id.
    DrawerReorderView(const QList<Row> &rows, const QString &keyPrefix, QColor warningColor, QWidget *parent = nullptr);

    // The rows' ids in view order.
    QStringList rowIds() const;
    // The key of the row at `index`.
    QString rowKey(int index) const;
    // One drag as the list reports it (a later target counts before the removal).
    void moveRow(int oldIndex, int newIndex);
    void save();
    void cancel();

Q_SIGNALS:
    void orderChanged(const QStringList &ids);
    void saveRequested(const QStringList &ids);
    void cancelRequested();

private:
    void reportOrder();

    QListWidget *m_list = nullptr;
};

} // namespace nuvela

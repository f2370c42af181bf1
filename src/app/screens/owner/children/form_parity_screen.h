#pragma once

// The support administrator's reference of the staff form's and the child
// form's fields: for each, the key its update request carries, a Hebrew
// description and the screen that edits it. Fixed data: it reads and sends
// nothing.

#include <QList>
#include <QString>
#include <QWidget>

namespace nuvela {

class FormParityScreen : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString restKey;
        QString description;
        QString screen;
    };
    static const QList<Row> &staffFormRows();
    static const QList<Row> &childFormRows();

    explicit FormParityScreen(QWidget *parent = nullptr);
};

} // namespace nuvela

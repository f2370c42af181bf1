#pragma once

// The parts of the child form that carry their own state: the round
// profile photo at the top, one card of an additional contact, and the
// small builders of its labelled fields.

#include "services/children/child_form_rules.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <QPointer>

#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QToolButton;

namespace nuvela {

namespace child_form_ui {

// A one-line outlined field named `name`, labelled `label` for readers.
QLineEdit *lineField(const QString &name, const QString &label, QWidget *parent = nullptr);
// A field of digits and codes (phones, identity numbers): left to right.
QLineEdit *digitsField(const QString &name, const QString &label, Qt::InputMethodHints hints,
                       QWidget *parent = nullptr);
// A drop-down over (value, label) rows; shows nothing for a value it lacks.
QComboBox *dropDown(const QString &name, const QString &label, std::span<const LabelRow> rows,
                    QWidget *parent = nullptr);
// Shows `value`, or nothing when no row holds it.
void showValue(QComboBox *box, const QString &value);
// The field under its label, with the line of its validation text below
// (hidden until it has one); `error` receives that line.
QWidget *fieldBox(const QString &label, QWidget *field, QLabel **error = nullptr, QWidget *parent = nullptr);
// A grey explanatory note.
QLabel *note(const QString &text, QWidget *parent = nullptr);
// Two widgets side by side, sharing the width.
QWidget *pair(QWidget *first, QWidget *second, QWidget *parent = nullptr);

} // namespace child_form_ui

// The round profile picture: the chosen local file, else the picture at
// the record's address, else a grey person; a camera badge at its lower
// end corner.
class ChildPhotoButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 48;
    static constexpr int kRing = 52;

    explicit ChildPhotoButton(QWidget *parent = nullptr);

    void setLocalFile(const QString &path);
    void setAddress(const QString &url);
    // What it shows now: "local", "network" or "placeholder".
    QString source() const;

    QSize sizeHint() const override { return {2 * kRing, 2 * kRing}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_local;
    QPixmap m_network;
    QString m_address;
    QPointer<QNetworkReply> m_fetch;
};

// One additional contact: its fields, the relationship and the six rights.
// The card keeps its own entry, so removing another card moves nothing here.
class ChildContactCard : public QFrame {
    Q_OBJECT
public:
    explicit ChildContactCard(const child_form::Contact &contact, QWidget *parent = nullptr);

    child_form::Contact contact() const;
    // "איש קשר N", counted from 1.
    void setPosition(int position);

    QLabel *header() const { return m_header; }
    QToolButton *deleteButton() const { return m_delete; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QComboBox *relationshipBox() const { return m_relationship; }
    QLineEdit *otherField() const { return m_other; }
    // The box of one flag by its key ("can_pickup", "app_access", …).
    QCheckBox *flagBox(const QString &key) const;
    // Shows under the phone why it cannot be read; true when it can (or is empty).
    bool checkFields();

Q_SIGNALS:
    void removeRequested();

private:
    void render();

    child_form::Contact m_contact;
    QLabel *m_header = nullptr;
    QToolButton *m_delete = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_phoneError = nullptr;
    QComboBox *m_relationship = nullptr;
    QWidget *m_otherBox = nullptr;
    QLineEdit *m_other = nullptr;
    QList<QCheckBox *> m_flags;
};

} // namespace nuvela

#pragma once

// The dialog that edits one notification template's wording: the title
// and the body it offers, the variables to put in them at the caret, and
// the default wording to start again from. Closes with the trimmed title
// and body ("שמור"), or without a value ("ביטול", the close button); a tap
// outside does not close it.

#include "models/notification_template.h"
#include "widgets/frame/modal_card.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace nuvela {

class EditTemplateDialog : public ModalCard {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr int kMaxHeight = 720;

    explicit EditTemplateDialog(const NotificationTemplate &tmpl, QWidget *parent = nullptr);

    // The title and the body a result carries.
    static QStringList result(const QString &title, const QString &body) { return {title, body}; }

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *bodyField() const { return m_body; }
    // "title", "body" or empty.
    const QString &insertionTarget() const { return m_target; }
    QList<QPushButton *> placeholderChips() const { return m_chips; }
    QPushButton *copyDefaultsButton() const { return m_copyDefaults; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    void setInsertionTarget(const QString &target);
    // Writes "{name}" into the target field at the caret (at the end when the
    // field has no caret yet), before a selected range, and puts the caret
    // after it.
    void insertPlaceholder(const QString &name);
    // Both fields take the default texts; the clipboard is left alone.
    void copyDefaults();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finish(const QVariant &value);
    void updateTargetLine();

    NotificationTemplate m_template;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QLabel *m_targetLine = nullptr;
    QList<QPushButton *> m_chips;
    QPushButton *m_copyDefaults = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
    QString m_target;
    // Whether the field's caret was put somewhere by the user (or by an
    // insertion); text set by the dialog leaves it without one.
    bool m_titleCaret = false;
    bool m_bodyCaret = false;
};

} // namespace nuvela

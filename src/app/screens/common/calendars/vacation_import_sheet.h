#pragma once

// The two sheets of a vacation-calendar import: where the file comes from
// (a picture from the gallery, or a file: PDF or picture), and the preview
// of the events the analysis suggested, where the owner corrects each row,
// marks the rows to keep and adds them to the calendar or replaces every
// event of the calendar with them. Below them, the parts the vacation
// screens and these sheets share (vacation_ui).

#include "services/calendars/vacation_calendar_document.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class ExpansionCard;
class NuvelaAppBar;

// Closes with "gallery" or "file".
class VacationImportSourceSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit VacationImportSourceSheet(QWidget *parent = nullptr);
};

class VacationImportPreviewSheet : public BottomSheet {
    Q_OBJECT
public:
    // One editable row: five fields and three switches.
    struct Row {
        ExpansionCard *card = nullptr;
        QCheckBox *selected = nullptr;
        QLineEdit *title = nullptr;
        QLineEdit *start = nullptr;
        QLineEdit *end = nullptr;
        QLineEdit *note = nullptr;
        QLineEdit *minutes = nullptr;
        QCheckBox *skipSchedule = nullptr;
        QCheckBox *affectsOpening = nullptr;
        QCheckBox *affectsClosing = nullptr;

        vacation_calendar::EventFields fields() const;
    };

    VacationImportPreviewSheet(QString token, qint64 calendarId, const QList<QJsonObject> &suggestions,
                               std::shared_ptr<ApiService> api, std::function<void()> onApplied,
                               QWidget *parent = nullptr);

    const QList<Row> &rows() const { return m_rows; }
    QList<bool> selection() const;
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *replaceButton() const { return m_replace; }
    bool isApplying() const { return m_applying; }

    QList<OrderedJson> payloadsForSelected() const;
    QCoro::Task<> apply(bool replaceAll);
    QCoro::Task<> confirmReplaceAll();

Q_SIGNALS:
    void applyEnded();

private:
    void setAllSelected(bool selected);
    void refreshHeadings();
    void refreshButtons();

    QString m_token;
    qint64 m_calendarId;
    std::shared_ptr<ApiService> m_api;
    std::function<void()> m_onApplied;
    QList<Row> m_rows;
    bool m_applying = false;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_replace = nullptr;
};

// What the vacation screens and sheets build alike.
namespace vacation_ui {

// A switch row: the label at the start, the switch at the end.
QCheckBox *switchRow(const QString &label, const QString &objectName, QWidget *parent, QWidget **row);
// A card line that reads right to left even when it starts with a Latin
// word or a date ("draft · …", "2026-12-27 — …"): such a text gets an
// invisible right-to-left mark in front, so that it lines up on the right
// like the Hebrew lines around it.
QString rightToLeftLine(const QString &text);
// An icon button named `objectName` among the actions of `bar`: `icon` in
// the text colour, `label` as its tooltip and screen-reader name.
QToolButton *barAction(NuvelaAppBar *bar, const QString &objectName, const QString &icon, const QString &label);
// A card named `objectName` that keeps `id` in its `idProperty`, read as
// `spoken`, on the surface with a thin border and corners of `radius`
// pixels; a tap runs `onTap` while the id is readable (1 or more), and a
// card without one takes no tap.
QFrame *idCard(QWidget *parent, const QString &objectName, const char *idProperty, qint64 id, const QString &spoken,
               int radius, std::function<void()> onTap);
// The card's two lines, each reading right to left: `title` in bold of
// `titleSize` over `subtitle` in the secondary colour.
QVBoxLayout *cardLines(QWidget *card, const QString &title, const QString &titleName, int titleSize,
                       const QString &subtitle, const QString &subtitleName);
// A page of `states` with one centred line (an error), named `objectName`.
QLabel *textPage(QStackedWidget *states, const QString &objectName);
// Takes the rows out of `rows` at once; each is deleted once what it
// started has returned.
void clearRows(QVBoxLayout *rows);
// Asks `text` under `title` ("ביטול" or `confirmLabel`) in a dialog named
// `objectName`; true only for the confirm button.
QCoro::Task<bool> confirm(QWidget *context, QString title, QString text, QString confirmLabel, bool danger,
                          QString objectName, QString routeName);
// One write behind a button: `busy` is set and `refresh` run (the button
// goes off) while `write` runs, and a failure is told in a snack. Once it
// has ended, unless `context` has gone or `write` gave false (it has ended
// the work itself), `busy` is cleared, `refresh` run and `ended` called.
QCoro::Task<> runWrite(QObject *context, bool &busy, std::function<void()> refresh,
                       std::function<QCoro::Task<bool>()> write, std::function<void()> ended);

} // namespace vacation_ui

} // namespace nuvela

#pragma once

// The base of a finance screen's tab that follows the screen: it is built
// with the screen and rebuilt from the screen's month (FinanceScreen::month())
// whenever that or the owner's holder changes. Besides it, the pieces the
// tabs draw alike: headings, cards, the money line, the spinner and the
// scrolling column with room for the add button at its end.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QJsonObject;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class FinanceScreen;
struct FinanceMonth;

class FinanceTab : public QWidget {
    Q_OBJECT
public:
    FinanceTab(FinanceScreen *screen, const QString &objectName);

    // Rebuilds the tab from the screen's month.
    virtual void refresh() = 0;

protected:
    FinanceScreen *screen() const;

private:
    QPointer<FinanceScreen> m_screen;
};

// A tab that lists the month in a scrolling column: the spinner while the
// month loads, else the column rebuilt by fill() where it was scrolled to.
class FinanceListTab : public FinanceTab {
    Q_OBJECT
public:
    FinanceListTab(FinanceScreen *screen, const QString &objectName, const QString &listName);

    void refresh() final;

protected:
    // Adds the month's rows to the emptied column (`body` is its widget).
    // False when the tab shows a page of its own instead of the list.
    virtual bool fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body) = 0;

    bool isLoading() const;
    // The shown widgets of the list named `name`.
    QList<QWidget *> shownInList(const QString &name) const;

    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

namespace finance_parts {

// The scrolling column of a tab, its last row clear of the add button;
// `rows` receives the column.
QScrollArea *scrollingColumn(QWidget *tab, const QString &objectName, QVBoxLayout **rows);
// The centred spinner of a tab that waits for the month.
QWidget *spinner(QWidget *parent);
// A white card with a thin border named `objectName`; `column` receives its column.
QFrame *card(const QString &objectName, QWidget *parent, QVBoxLayout **column = nullptr);
QLabel *heading(const QString &text, QWidget *parent, int size = 16);
// A small grey line.
QLabel *note(const QString &text, QWidget *parent, const QString &objectName = {});
// A label in `color` (an @token or a #colour), bold when asked.
QLabel *coloured(const QString &text, const QString &color, bool bold, QWidget *parent, int size = 14);
// A card's flat icon button named `objectName`: `icon` in `color` (an ARGB
// value), `label` as its tooltip and for screen readers.
QToolButton *cardAction(const QString &objectName, const QString &label, const QString &icon, unsigned color,
                        QWidget *parent);
// Removes every row of `layout` (their widgets go later).
void clear(QVBoxLayout *layout);
// Scrolls `scroll` back to `value` once its rebuilt column is laid out.
void restoreScrollSoon(QObject *context, QScrollArea *scroll, int value);
// An entry card's bold title: its description, or "(ללא תיאור)".
QLabel *entryTitleLabel(const QJsonObject &entry, QWidget *parent);
// Which side of the books an entry card stands on.
enum class EntrySide { income, expense };
// An entry card's amount with its side's sign ("+" income, "-" expense), in `color`.
QLabel *entryAmountLabel(const QJsonObject &entry, EntrySide side, const QString &color, QWidget *parent);

} // namespace finance_parts

} // namespace nuvela

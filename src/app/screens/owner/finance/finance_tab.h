#pragma once

// The base of a finance screen's tab that follows the screen: it is built
// with the screen and rebuilt from the screen's month (FinanceScreen::month())
// whenever that or the owner's holder changes. Besides it, the pieces the
// tabs draw alike: headings, cards, the money line, the spinner and the
// scrolling column with room for the add button at its end.

#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class FinanceScreen;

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
// Removes every row of `layout` (their widgets go later).
void clear(QVBoxLayout *layout);

} // namespace finance_parts

} // namespace nuvela

#pragma once

// "יומן שגיאות (מכשיר זה)": the errors this device kept across runs, newest
// first, each copied alone or all together, and cleared after a question.
// Nothing here reaches the backend.

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;

namespace local_error_log_ui {

// `t` as "dd/MM/yy HH:mm:ss" in local time; "—" when absent or empty, the
// text unchanged when it does not read as a date-time.
QString formatTime(const QVariant &t);
// The time line, the context (and " · " code) line when either is there,
// then the message; trimmed.
QString entryToText(const QVariantMap &entry);
// Every entry's text, neighbours separated by "\n\n---\n\n".
QString allEntriesText(const QList<QVariantMap> &entries);

} // namespace local_error_log_ui

class LocalErrorLogScreen : public QWidget {
    Q_OBJECT
public:
    explicit LocalErrorLogScreen(QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    bool isLoading() const { return m_loading; }
    const QList<QVariantMap> &entries() const { return m_entries; }

    QCoro::Task<> reload();
    void copyAll();
    // Asks first; only "מחק" clears.
    QCoro::Task<> confirmClear();

Q_SIGNALS:
    void reloadEnded();
    void clearEnded();

private:
    void rebuild();
    QWidget *tile(const QVariantMap &entry, QWidget *parent);

    QList<QVariantMap> m_entries;
    bool m_loading = true;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_listView = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela

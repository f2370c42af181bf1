#pragma once

// "🏷️ תגיות": the owner's own labels for financial documents, each with a
// name, an optional description and a colour, and how often the backend
// saw it used; she adds, edits and deletes them. After a change the tab
// runs its callback (the finance screen's full reload) once.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class DismissibleModalCard;

class FinanceDocumentTagsTab : public QWidget {
    Q_OBJECT
public:
    // Without a holder given, the window's is used.
    explicit FinanceDocumentTagsTab(std::function<void()> onChanged, AuthProvider *auth = nullptr,
                                    QWidget *parent = nullptr);

    QCoro::Task<> load();
    // A new tag without `existing`.
    QCoro::Task<> openEditor(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<> deleteTag(QJsonObject tag);

    const QList<QJsonObject> &tags() const { return m_tags; }
    // "loading", "error", "empty" or "list".
    QString state() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QToolButton *addButton() const { return m_add; }

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QString> token() const;
    void render();
    QWidget *tagCard(const QJsonObject &tag, QWidget *parent);

    std::function<void()> m_onChanged;
    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_tags;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_started = false;
    bool m_deleting = false;

    QStackedWidget *m_views = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QToolButton *m_add = nullptr;
};

// The tag editor: name, description and a palette of ten colours. Its save
// button runs the request through `save` and closes on success; the
// buttons are disabled while the request runs.
class FinanceTagEditor : public QWidget {
    Q_OBJECT
public:
    FinanceTagEditor(const std::optional<QJsonObject> &existing, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString chosenColor() const { return m_color; }
    void chooseColor(const QString &color);
    // The swatch drawn as chosen, or empty.
    QString markedSwatch() const;
    void setBusy(bool busy);

Q_SIGNALS:
    void saveRequested();
    void cancelRequested();

private:
    void markSwatches();

    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QToolButton *> m_swatches;
    QString m_color;
};

} // namespace nuvela

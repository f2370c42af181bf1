#pragma once

// The frame the cards of the parent's home tab share: a white rounded card
// with a header row (icon, title, a small spinner while loading) above the
// card's body, a silent reload
// each time the program returns to the foreground, and the one open action
// the home tab hands it, run by a tap on the card.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QSpacerItem;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class ChildrenProvider;

class ParentHomeCard : public QFrame {
    Q_OBJECT
public:
    using OpenAction = std::function<void()>;

    bool isLoading() const { return m_loading; }
    // Whether the card shows itself (false while it takes no space).
    bool isCardShown() const { return m_shown; }
    // The texts of the body's labels and buttons, top to bottom (tests).
    QStringList bodyTexts() const;
    // The widgets the body holds now, in order (not those on their way out).
    QList<QWidget *> bodyWidgets() const;
    QString titleText() const;
    // A load found no children yet and the card loads again once they come.
    bool waitsForChildren() const { return m_waitingForChildren; }

    // The card's load: silent keeps what it shows and shows no spinner.
    QCoro::Task<> load(bool silent = false);

Q_SIGNALS:
    // After every load, whatever its outcome.
    void loadEnded();

protected:
    ParentHomeCard(const QString &name, const QString &icon, const QString &title, AuthProvider *auth,
                   ChildrenProvider *children, OpenAction open, QWidget *parent);

    // The load of the card's own; the frame turns the spinner on and off
    // around it through setLoading. Before it first waits it renders the
    // card's first look (the loading look, or what shows without a session
    // or children), which is all a card shows when its constructor starts
    // the load.
    virtual QCoro::Task<> fetch(bool silent) = 0;
    // Builds the body again from the card's state.
    virtual void render() = 0;

    void setLoading(bool loading);
    // A load found no children yet: the card loads again once the first
    // children arrive, instead of staying empty until the next return to
    // the foreground.
    void waitForChildren() { m_waitingForChildren = true; }
    // Shows or hides the whole card (a hidden card takes no space).
    void setCardShown(bool shown);
    // The session token when there is one and it is not empty.
    std::optional<QString> token() const;
    QVBoxLayout *body() const { return m_body; }
    void clearBody();
    // Grey placeholder bars while the first load runs.
    void addPlaceholderBars(int count = 3);
    // A warning icon, the text and "נסה שוב" (a load that is not silent).
    void addErrorRow(const QString &text);
    // A small text button at the end of the card.
    QPushButton *addEndButton(const QString &text, const QString &icon, std::function<void()> onClick);
    QLabel *addText(const QString &text, const QString &style);
    void runOpenAction();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;

private:
    OpenAction m_open;
    bool m_loading = true;
    bool m_shown = true;
    bool m_waitingForChildren = false;
    QLabel *m_title = nullptr;
    // The header's icon, drawn by the card in the room its header keeps
    // for it: a label of its own would be styled and laid out per card.
    QPixmap m_icon;
    QSpacerItem *m_iconRoom = nullptr;
    QProgressBar *m_spinner = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace nuvela

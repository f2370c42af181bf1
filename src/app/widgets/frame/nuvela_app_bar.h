#pragma once

// The app bar of nearly every screen: an optional leading component (by
// default a back arrow while the navigator has a page below this one), the
// centred title, actions at the end and an optional component underneath
// (for example tabs).

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace nuvela {

class NuvelaAppBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 56;

    explicit NuvelaAppBar(const QString &title, QWidget *parent = nullptr);
    NuvelaAppBar(QWidget *titleWidget, QWidget *parent);

    // A component of the screen's own at the start; replaces the back arrow.
    void setLeading(QWidget *leading);
    void addAction(QWidget *action);
    // A refresh button among the actions: the bundled glyph, `label` as its
    // tooltip and screen-reader name; `onTap` runs on a tap.
    QToolButton *addRefreshAction(const QString &objectName, const QString &label, std::function<void()> onTap);
    void setBottom(QWidget *bottom);
    // Whether the automatic back arrow may be shown (on by default).
    void setAutomaticallyImplyLeading(bool on);
    // Colours of the bar's own: the background, and the title and back arrow.
    void setColors(const QColor &background, const QColor &foreground);

    QLabel *titleLabel() const { return m_titleLabel; }
    // Shown now: the back arrow, when there is one.
    QToolButton *backButton() const { return m_back; }

    // 56 (more for a title of several lines) plus the bottom component's
    // preferred height.
    int preferredHeight() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build(QWidget *titleWidget);
    void updateLeading();

    QWidget *m_barRow = nullptr;
    QHBoxLayout *m_row = nullptr;
    QHBoxLayout *m_leadingBox = nullptr;
    QHBoxLayout *m_actionsBox = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_bottom;
    QToolButton *m_back = nullptr;
    bool m_implyLeading = true;
};

} // namespace nuvela

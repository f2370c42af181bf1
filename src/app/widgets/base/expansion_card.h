#pragma once

// A card with a header that opens and closes its body: the title, an
// optional subtitle under it and a chevron at the end. Collapsed at first.
//
//   auto *card = new ExpansionCard(u"לוח חודש"_s);
//   card->setSubtitle(u"…"_s);
//   card->body()->addWidget(content);

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace nuvela {

class ExpansionCard : public QFrame {
    Q_OBJECT
public:
    explicit ExpansionCard(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // An empty subtitle hides its line.
    void setSubtitle(const QString &subtitle);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The header, the part a tap opens and closes.
    QWidget *header() const { return m_header; }
    QVBoxLayout *body() const { return m_body; }
    QWidget *bodyWidget() const { return m_bodyWidget; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateChevron();

    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_bodyWidget = nullptr;
    QVBoxLayout *m_body = nullptr;
    bool m_expanded = false;
};

} // namespace nuvela

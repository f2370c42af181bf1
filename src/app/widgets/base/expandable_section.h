#pragma once

// A section that opens and closes under its header: an optional icon, the
// title and a chevron that turns while it is open. The body is built by the
// owner into `body()`; it starts closed unless told otherwise.

#include "widgets/base/card_frame.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ExpandableSection : public CardFrame {
    Q_OBJECT
public:
    ExpandableSection(const QString &title, const QString &iconName, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QVBoxLayout *body() const { return m_bodyLayout; }
    QToolButton *header() const { return m_header; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    QToolButton *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    bool m_expanded = false;
};

} // namespace nuvela

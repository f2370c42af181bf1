#pragma once

// A card: a frame drawn on the page's background as a white panel with
// rounded corners. The application sheet draws it by this class's name, so
// other frames and labels are not checked for a card mark while styled.

#include <QFrame>

namespace nuvela {

class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);
};

} // namespace nuvela

#pragma once

// The top and bottom of the role homes' side drawers: the daycare's logo
// over a dark band with the user's photo, title and subtitle; and the
// application's version line.

#include <QString>
#include <QWidget>

#include <functional>

namespace nuvela {

class DrawerBrandedHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString logoUrl;
        QString photoUrl;
        QString title;
        QString subtitle;
        // When given, the photo gets an edit button that calls it.
        std::function<void()> onChangePhoto;
        // When given, the header gets a change-logo button that calls it.
        std::function<void()> onChangeLogo;
    };

    explicit DrawerBrandedHeader(Options options, QWidget *parent = nullptr);

private:
    Options m_options;
};

// "Nuvela v1.0.1+6", centred; a long press opens the diagnostic screen.
class DrawerAppVersionLine : public QWidget {
    Q_OBJECT
public:
    explicit DrawerAppVersionLine(QWidget *parent = nullptr);
};

} // namespace nuvela

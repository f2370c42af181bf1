#pragma once

// The top and bottom of the role homes' side drawers: the daycare's logo
// over a dark band with the user's photo, title and subtitle; and the
// application's version line.

#include "theme/theme.h"
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QNetworkReply;

namespace nuvela {

class ClockTimer;
class DrawerUserAvatar;
class ShadowedText;

class DrawerBrandedHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 196;
    static constexpr int kLogoBandHeight = 124;
    static constexpr QRgb kDarkBand = AppTheme::kDrawerDarkBand;
    static constexpr QRgb kAccent = AppTheme::kMain;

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
    ~DrawerBrandedHeader() override;

    // Only an address that begins with "http" is loaded as the logo.
    static bool isLoadableLogo(const QString &logoUrl);

    // What the header shows (also for tests).
    bool showsLogoPlaceholder() const { return !m_logoLoadable; }
    bool hasLogo() const { return !m_logo.isNull(); }
    QAbstractButton *changeLogoButton() const { return m_changeLogo; }
    DrawerUserAvatar *avatar() const { return m_avatar; }
    ShadowedText *titleText() const { return m_title; }
    ShadowedText *subtitleText() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeChildren();

    Options m_options;
    bool m_logoLoadable = false;
    QPixmap m_logo;
    QPointer<QNetworkReply> m_logoReply;
    QAbstractButton *m_changeLogo = nullptr;
    QWidget *m_row = nullptr;
    DrawerUserAvatar *m_avatar = nullptr;
    ShadowedText *m_title = nullptr;
    ShadowedText *m_subtitle = nullptr;
};

// The user's photo in the drawer header: 52 by 52, round; a person icon
// while there is no photo or it cannot be loaded; an edit button when a
// callback is given.
class DrawerUserAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 52;

    DrawerUserAvatar(const QString &photoUrl, std::function<void()> onChangePhoto, QWidget *parent = nullptr);
    ~DrawerUserAvatar() override;

    // The address to load (trimmed and completed), empty for none.
    QString resolvedUrl() const { return m_url; }
    bool isLoading() const { return m_loading; }
    bool hasPhoto() const { return !m_photo.isNull(); }
    // The person icon is drawn (no address, or the photo failed).
    bool showsPersonIcon() const { return !m_loading && m_photo.isNull(); }
    QAbstractButton *editButton() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_url;
    QPixmap m_photo;
    bool m_loading = false;
    QPointer<QNetworkReply> m_reply;
    QAbstractButton *m_edit = nullptr;
};

// Text with a soft dark shadow (by default), cut with an ellipsis after
// `maxLines` lines.
class ShadowedText : public QWidget {
    Q_OBJECT
public:
    ShadowedText(const QString &text, int maxLines, bool bold, QColor color, int pixelSize, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Transparent: no shadow.
    void setShadowColor(QColor color)
    {
        m_shadow = std::move(color);
        update();
    }
    // The lines drawn at `width` (the last one cut with an ellipsis).
    QStringList linesFor(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_maxLines;
    QColor m_color;
    QColor m_shadow{0, 0, 0, 110};
};

// "Nuvela v1.0.1+6", centred; a long press opens the diagnostic screen.
// Takes no space when the program carries no version.
class DrawerAppVersionLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPixelSize = 11;

    explicit DrawerAppVersionLine(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // How long the press must last: the platform's press-and-hold time.
    static int longPressMs();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openDiagnostics();

    QString m_text;
    ClockTimer *m_pressTimer = nullptr;
};

} // namespace nuvela

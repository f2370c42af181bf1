/*
 * Builds the small widgets of the app-lock screens and finds their lock provider. Label text
 * passes through directed() once, at creation; text set later, as setError does, goes in
 * unchanged. The factories hand their widgets to the given parent, which then owns them.
 */
#include "screens/security/security_ui.h"

#include "providers/app_scope.h"
#include "theme/theme.h"
#include "widgets/base/card_frame.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTransform>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::security_ui {

AppLockProvider *lockOr(AppLockProvider *given)
{
    if (given)
        return given;
    AppScope *scope = AppScope::current();
    return scope ? scope->appLock() : nullptr;
}

QString directed(const QString &text)
{
    // isRightToLeft follows the first strong character: "PIN" followed by Hebrew starts with a
    // Latin letter and gets U+200F in front, while a text starting in Hebrew stays as it is.
    // Digits alone have no strong character and get the mark too.
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft || text.isEmpty() || text.isRightToLeft())
        return text;
    return QChar(0x200F) + text;
}

QLabel *label(const QString &text, const char *style, QWidget *parent, bool centred)
{
    auto *l = new QLabel(directed(text), parent);
    l->setProperty("textStyle", QLatin1String(style));
    l->setWordWrap(true);
    // AlignLeading follows the label's layout direction, so the text starts at the right in a
    // right-to-left window.
    l->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeading | Qt::AlignVCenter));
    return l;
}

QLabel *errorLabel(QWidget *parent)
{
    auto *l = label(QString(), "bodyMedium", parent, true);
    l->setObjectName(u"SecurityError"_s);
    AppTheme::setStyle(l, u"color: @errorStrong;"_s);
    l->hide();
    return l;
}

void setError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QFrame *card(QWidget *parent)
{
    auto *frame = new CardFrame(parent);
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

QPushButton *chip(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(
        button,
        u"QPushButton { background: @page; color: @text; border: 1px solid @border; border-radius: 16px;"
        u" padding: 6px 14px; }"
        u"QPushButton:checked { background: @chipSelected; border-color: @chipSelected; font-weight: 600; }"_s);
    return button;
}

QLabel *icon(const QString &name, int size, unsigned rgb, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(appIcon(name, QColor::fromRgb(rgb)).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

QLabel *chevron(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QPixmap pixmap = appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(20, 20);
    // Scaling x by -1 mirrors the glyph if either the parent or the application runs right to
    // left. The parent must not be null, and a later change of direction does not redraw the
    // pixmap.
    if (parent->layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft)
        pixmap = pixmap.transformed(QTransform().scale(-1, 1));
    l->setPixmap(pixmap);
    l->setFixedSize(20, 20);
    return l;
}

} // namespace nuvela::security_ui

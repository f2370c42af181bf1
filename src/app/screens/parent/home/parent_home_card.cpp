/*
 * Lays out the frame of a home card, a header above a body column, and runs the loads that fill
 * it. load() awaits the subclass's fetch() and then emits loadEnded; besides the subclass, the
 * return to the foreground, the retry button and the first children after a load that found none
 * start it. A subclass fills the body through clearBody() and the add helpers, which give their
 * widgets the body's host as parent. The open action runs when the card itself gets the release of
 * a left click.
 */
#include "screens/parent/home/parent_home_card.h"

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "services/shell/app_lifecycle.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// No load starts here: fetch() is pure virtual at this level and the subclass is not constructed
// yet, so a first load can only be started from the subclass.
ParentHomeCard::ParentHomeCard(const QString &name, const QString &icon, const QString &title, AuthProvider *auth,
                               ChildrenProvider *children, OpenAction open, QWidget *parent)
    : QFrame(parent),
      m_auth(auth),
      m_children(children),
      m_open(std::move(open))
{
    // The name is both the object name and the selector of the style below. The selector keeps the
    // background and border on this frame; without it they would spread to the labels, which are
    // QFrames too.
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        this, u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 16px; }"_s.arg(name));
    if (m_open)
        setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *header = new QHBoxLayout;
    header->setSpacing(AppTheme::Space::s);
    // The icon's room, as a label of the picture would take it: the
    // picture's size, growing with the row but never below it. A room is
    // no widget, so the layout puts no spacing after it: it is given here.
    m_icon = appIcon(icon, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20);
    const QSize iconSize = m_icon.deviceIndependentSize().toSize();
    m_iconRoom = new QSpacerItem(iconSize.width(), iconSize.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    header->addItem(m_iconRoom);
    header->addSpacing(header->spacing());
    m_title = new LineLabel(title, this);
    m_title->setObjectName(u"ParentHomeCardTitle"_s);
    AppTheme::setStyle(m_title, u"color: @text; font-size: @fs(15); font-weight: bold; border: none;"_s);
    header->addWidget(m_title, 1);
    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(u"ParentHomeCardSpinner"_s);
    // A range from 0 to 0 makes the bar a busy indicator, as the length of a fetch is not known.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 4);
    header->addWidget(m_spinner);
    column->addLayout(header);
    // The body has a host widget of its own, so that m_body->parentWidget() gives the add helpers
    // the parent for what they make.
    auto *bodyHost = new QWidget(this);
    bodyHost->setObjectName(u"ParentHomeCardBody"_s);
    m_body = new QVBoxLayout(bodyHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(AppTheme::Space::s);
    column->addWidget(bodyHost);
    // Silent, so that a filled card keeps its content while the new data is on its way.
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, [this] { load(true); });
    if (m_children) {
        // The provider reports many changes, but they reload the card only while
        // m_waitingForChildren is set and the list has something in it.
        connect(m_children, &ChildrenProvider::changed, this, [this] {
            if (!m_waitingForChildren || !m_children || m_children->children().isEmpty())
                return;
            // Taken down before the load, because fetch() may call waitForChildren() again while
            // it runs; clearing it afterwards would lose that request.
            m_waitingForChildren = false;
            load(false);
        });
    }
}

QString ParentHomeCard::titleText() const
{
    return m_title->text();
}

// Looks one level into nested layouts: a widget of a row layout placed straight in the body is
// found, one in a layout inside that row is not. Spacers are passed over.
QList<QWidget *> ParentHomeCard::bodyWidgets() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_body->count(); ++i) {
        QLayoutItem *item = m_body->itemAt(i);
        if (QWidget *w = item->widget()) {
            widgets.append(w);
        } else if (QLayout *inner = item->layout()) {
            for (int j = 0; j < inner->count(); ++j) {
                if (QWidget *w = inner->itemAt(j)->widget())
                    widgets.append(w);
            }
        }
    }
    return widgets;
}

QStringList ParentHomeCard::bodyTexts() const
{
    // A widget that has not been on screen yet also carries the hidden state. Both attributes are
    // asked, so that only an explicit hide leaves a text out and a card can be read before it is
    // shown.
    const auto explicitlyHidden = [](const QWidget *w) {
        return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
    };
    QStringList texts;
    // A widget that paints its text itself can offer it in the property cardText. The property is
    // also asked of a label or button whose own text is empty.
    const auto add = [&texts](const QWidget *w) {
        if (auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty())
            texts.append(label->text());
        else if (auto *button = qobject_cast<const QPushButton *>(w); button && !button->text().isEmpty())
            texts.append(button->text());
        else if (w->property("cardText").isValid())
            texts.append(w->property("cardText").toString());
    };
    for (QWidget *top : bodyWidgets()) {
        if (explicitlyHidden(top))
            continue;
        add(top);
        for (QWidget *w : top->findChildren<QWidget *>()) {
            bool hidden = false;
            // Hiding a widget does not mark its children as hidden, so the parents are walked up
            // to the top widget, which was checked above.
            for (const QWidget *up = w; up && up != top; up = up->parentWidget())
                hidden = hidden || explicitlyHidden(up);
            if (!hidden)
                add(w);
        }
    }
    return texts;
}

QCoro::Task<> ParentHomeCard::load(bool silent)
{
    // The card can be deleted while the fetch waits, so the signal goes out only if the guard
    // still holds. An exception that leaves fetch() would skip the signal, so a fetch handles its
    // own failures.
    QPointer<ParentHomeCard> self(this);
    co_await fetch(silent);
    if (self)
        Q_EMIT loadEnded();
}

void ParentHomeCard::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
}

void ParentHomeCard::setCardShown(bool shown)
{
    // Kept apart from the widget's own visibility, which is also false while the whole tab is out
    // of sight.
    m_shown = shown;
    // A card without a parent yet is shown when the tab places it.
    if (!shown)
        hide();
    else if (parentWidget())
        show();
}

std::optional<QString> ParentHomeCard::token() const
{
    // A provider that is gone, a missing token and an empty one are the same to the caller: no
    // session.
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

void ParentHomeCard::clearBody()
{
    // takeAt() hands over the item, which is then deleted here. The widgets are hidden at once but
    // deleted later, since the click that leads to the rebuild can come from one of them, such as
    // the retry button.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Emptied first: deleting a layout deletes its items, but not the widgets they hold.
            while (QLayoutItem *innerItem = inner->takeAt(0)) {
                if (QWidget *w = innerItem->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete innerItem;
            }
        }
        // For a nested layout the item is the layout itself, so this deletes the row as well.
        delete item;
    }
}

void ParentHomeCard::addPlaceholderBars(int count)
{
    for (int i = 0; i < count; ++i) {
        auto *bar = new QFrame(m_body->parentWidget());
        bar->setObjectName(u"ParentHomeCardPlaceholder"_s);
        bar->setFixedHeight(14);
        AppTheme::setStyle(bar, u"QFrame#ParentHomeCardPlaceholder { background: @divider; border-radius: 4px; }"_s);
        m_body->addWidget(bar);
    }
}

void ParentHomeCard::addErrorRow(const QString &text)
{
    auto *row = new QWidget(m_body->parentWidget());
    row->setObjectName(u"ParentHomeCardError"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(row);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kChannelEmail)).pixmap(18, 18));
    layout->addWidget(icon);
    auto *label = new WrappedLabel(text, row);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(13); border: none;"_s);
    layout->addWidget(label, 1);
    auto *retry = new QPushButton(u"נסה שוב"_s, row);
    retry->setObjectName(u"ParentHomeCardRetry"_s);
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFlat(true);
    AppTheme::setStyle(
        retry,
        u"QPushButton { background: transparent; color: @main; font-weight: bold; border: none; padding: 4px 8px; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(false); });
    layout->addWidget(retry);
    m_body->addWidget(row);
}

QPushButton *ParentHomeCard::addEndButton(const QString &text, const QString &icon, std::function<void()> onClick)
{
    auto *button = new QPushButton(text, m_body->parentWidget());
    button->setObjectName(u"ParentHomeCardEndButton"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    setDirection(button, Direction::rightToLeft);
    if (!icon.isEmpty())
        button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
    AppTheme::setStyle(
        button,
        u"QPushButton { background: transparent; color: @main; font-weight: bold; border: none; padding: 4px 8px; "
        u"font-size: @fs(13); }"_s);
    connect(button, &QPushButton::clicked, this, std::move(onClick));
    // With an alignment the button keeps its own width instead of filling the column. Trailing is
    // mirrored for a right-to-left widget, which puts the button at the left edge.
    m_body->addWidget(button, 0, Qt::AlignTrailing);
    return button;
}

QLabel *ParentHomeCard::addText(const QString &text, const QString &style)
{
    auto *label = new WrappedLabel(text, m_body->parentWidget());
    AppTheme::setStyle(label, style);
    m_body->addWidget(label);
    return label;
}

void ParentHomeCard::runOpenAction()
{
    if (m_open)
        m_open();
}

void ParentHomeCard::paintEvent(QPaintEvent *event)
{
    // The frame paints first, as its background would otherwise cover the icon. The geometry of
    // the room is in the card's coordinates, so the icon follows each new layout by itself.
    QFrame::paintEvent(event);
    if (!m_iconRoom || m_icon.isNull())
        return;
    // Over the card's frame, its disabled look mixed from the title's palette.
    QPainter painter(this);
    drawPictureAsLabel(painter, *this, m_iconRoom->geometry(), m_icon, *m_title);
}

void ParentHomeCard::mousePressEvent(QMouseEvent *event)
{
    if (m_open && event->button() == Qt::LeftButton) {
        // An accepted press makes the card the receiver of the release. Left to the base class,
        // the press would be ignored and go on to the parent, and the release with it.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ParentHomeCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card and let go outside runs nothing. The action comes last,
    // so nothing here touches the card after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        runOpenAction();
}

} // namespace nuvela

#include "moc_parent_home_card.cpp"

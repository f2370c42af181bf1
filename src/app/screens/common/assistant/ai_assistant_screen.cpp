/*
 * Builds the assistant's start page: an introduction, a safety notice, the quota line, a grid of
 * tool cards and a strip of recent drafts. The constructor creates the fixed widgets and queues
 * bootstrap, which loads tools, quota and drafts together through loadAiHome and stores them in
 * m_tools, m_quota and m_sessions. setPhase then picks the page of the stack to show and, for
 * content, has rebuildContent make new cards and a new strip from those members. A click on a card
 * goes to openTool, which pushes the tool's own screen. Loading is asynchronous, so code after an
 * await has to check that the screen still exists before touching a member.
 */
#include "screens/common/assistant/ai_assistant_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/assistant/ai_tool_screen.h"
#include "services/api_service.h"
#include "services/assistant/ai_assistant_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/time_limit.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr QRgb kAiCream = 0xFFFFF8F0;
constexpr QRgb kAiMint = 0xFFD7F2E6;
constexpr QRgb kAiLavender = 0xFFE4DCF5;
constexpr QRgb kAiBrown = 0xFF4E342E;
constexpr QRgb kAiNewBadge = 0xFF7E57C2;
// These three shape the grid in AiToolGrid::measure. The width and the gap together set the number
// of columns, and the ratio turns a cell's width into its height, so 210 wide gives 150 high.
constexpr int kAiCellMaxWidth = 220;
constexpr int kAiCellGap = 12;
constexpr double kAiCellRatio = 1.4;

// The parsed replies travel as one value, so the screen replaces all three parts together or none
// of them.
struct AiHomeReplies {
    QList<AiTool> tools;
    std::optional<AiQuota> quota;
    QList<AiSession> sessions;
};

// The three requests at once; each is awaited, so none is left running
// without its client, and the first failure is thrown once all have ended.
QCoro::Task<AiHomeReplies> loadAiHome(std::shared_ptr<ApiService> api, QString token)
{
    // A QCoro task starts running as soon as it is called, so all three requests are under way
    // before the first co_await below. Awaiting each call directly would run them one after
    // another. The api pointer and the token are taken by value, so the coroutine frame keeps them
    // alive even if the screen goes away.
    QCoro::Task<QJsonObject> toolsCall = api->aiTools(token);
    QCoro::Task<QJsonObject> quotaCall = api->aiQuota(token);
    QCoro::Task<QJsonObject> historyCall = api->aiHistory(token);
    // Null means that nothing has failed yet. A failure is stored here instead of being thrown at
    // once, so the remaining awaits still take place.
    std::exception_ptr failure;
    QJsonObject tools;
    QJsonObject quota;
    QJsonObject history;
    try {
        tools = co_await std::move(toolsCall);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        quota = co_await std::move(quotaCall);
    } catch (...) {
        // "First" means first in the order of awaiting, not in time: if the history request fails
        // early and the tools request fails later, the tools failure is the one kept.
        if (!failure)
            failure = std::current_exception();
    }
    try {
        history = co_await std::move(historyCall);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // This comes before any parsing, so a partial result is never returned: one failed request
    // fails the whole load.
    if (failure)
        std::rethrow_exception(failure);
    AiHomeReplies replies;
    replies.tools = ai_assistant::toolsOf(tools);
    replies.quota = ai_assistant::quotaOf(quota);
    replies.sessions = ai_assistant::sessionsOf(history);
    co_return replies;
}

QColor toolFill(const AiTool &tool)
{
    // fromRgba keeps the alpha byte of the colour, which the QColor(QRgb) constructor would
    // ignore.
    return QColor::fromRgba(tool.color());
}

// One tool: its colour, label and emoji, up to four lines of description
// and the "חדש" badge of a new tool. One button for assistive technology.
class AiToolCard final : public QAbstractButton {
public:
    // The tool is copied into the card, so the card does not depend on the screen's list, which is
    // replaced on every successful load.
    AiToolCard(const AiTool &tool, QWidget *parent) : QAbstractButton(parent), m_tool(tool)
    {
        setObjectName(u"AiToolCard_"_s + tool.slug);
        setCursor(Qt::PointingHandCursor);
        // All text is painted by hand and no child label exists, so assistive technology learns
        // the content only from this name. It carries the full description even where the painted
        // one is cut short.
        setAccessibleName(tool.label + u". "_s + tool.description);
        setToolTip(tool.label);
    }
    const AiTool &tool() const { return m_tool; }

protected:
    // Paints from back to front: fill, hover or press tint, emoji and label, description, and last
    // the badge, so that it lies on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 16, 16);
        painter.fillPath(shape, toolFill(m_tool));
        // A translucent black layer darkens whatever colour the tool has: alpha 12 of 255 (about
        // 5%) under the pointer, 28 (about 11%) while pressed.
        if (isDown() || underMouse())
            painter.fillPath(shape, QColor(0, 0, 0, isDown() ? 28 : 12));

        // Rectangles given to a painter are not mirrored for right-to-left layouts, so each
        // position below is chosen by hand. AlignAbsolute keeps Qt from flipping the chosen left
        // or right alignment a second time.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 12;
        const QFont emojiFont = AppTheme::font(26, QFont::Normal);
        const QFontMetrics emojiMetrics(emojiFont);
        const int emojiWidth = emojiMetrics.horizontalAdvance(m_tool.emoji) + 4;
        const int rowHeight = std::max(emojiMetrics.height(), 24);
        // A new tool's content starts below the badge in the top-left corner.
        const QRect row(pad, pad + (m_tool.isNew ? 14 : 0), width() - 2 * pad, rowHeight);
        // The emoji at the row's far end, the label at its start.
        const QRect emojiBox = rtl ? QRect(row.left(), row.top(), emojiWidth, row.height())
                                   : QRect(row.right() - emojiWidth, row.top(), emojiWidth, row.height());
        painter.setFont(emojiFont);
        painter.setPen(QColor::fromRgba(kAiBrown));
        painter.drawText(emojiBox, Qt::AlignCenter, m_tool.emoji);
        const QFont labelFont = AppTheme::font(15, QFont::Bold);
        painter.setFont(labelFont);
        // The label gives up the emoji's width and a gap of 6. In a card 200 wide the row is 176,
        // so an emoji box of 34 leaves 136 for the label, and longer text is elided.
        const QRect labelBox = rtl ? row.adjusted(emojiWidth + 6, 0, 0, 0) : row.adjusted(0, 0, -emojiWidth - 6, 0);
        const QString label = QFontMetrics(labelFont).elidedText(m_tool.label, Qt::ElideRight, labelBox.width());
        painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         label);

        const QFont small = AppTheme::font(12, QFont::Normal);
        painter.setFont(small);
        QColor descriptionColour = QColor::fromRgba(kAiBrown);
        descriptionColour.setAlphaF(0.8f);
        painter.setPen(descriptionColour);
        const int lineHeight = QFontMetrics(small).lineSpacing();
        int y = row.bottom() + 8;
        for (const QString &line : elidedLines(m_tool.description, small, row.width(), 4)) {
            // Stops before a line that would come closer than 4 pixels to the bottom edge. In a
            // card 100 high with lines of 16, a line starting at 80 ends at 96 and is drawn, while
            // one starting at 81 is not.
            if (y + lineHeight > height() - 4)
                break;
            painter.drawText(QRect(row.left(), y, row.width(), lineHeight),
                             Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), line);
            y += lineHeight;
        }

        if (m_tool.isNew) {
            const QFont badgeFont = AppTheme::font(11, QFont::Bold);
            const QString text = u"חדש"_s;
            const int w = QFontMetrics(badgeFont).horizontalAdvance(text) + 14;
            // The pill spans 6 to 26 vertically, and a new tool's first row starts at 12 + 14 =
            // 26, so these numbers must change together. Its radius of 10 is half the height,
            // which gives round ends. It sits at the left in both layout directions.
            const QRectF badge(6, 6, w, 20);
            QPainterPath pill;
            pill.addRoundedRect(badge, 10, 10);
            painter.fillPath(pill, QColor::fromRgba(kAiNewBadge));
            painter.setFont(badgeFont);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, text);
        }
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The tint in paintEvent depends on underMouse(), so a repaint is requested whenever the
        // pointer enters or leaves.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    AiTool m_tool;
};

// The cards in as many columns as fit cells at most 220 pixels wide, 12
// apart both ways, each 1.4 times as wide as it is high.
class AiToolGrid final : public QWidget {
public:
    using QWidget::QWidget;

    // Replaces the list but deletes nothing; rebuildContent disposes of the earlier cards. place()
    // is called directly because a grid whose size stays the same gets no resize event, and the
    // new cards would be left without a position.
    void setCards(const QList<AiToolCard *> &cards)
    {
        m_cards = cards;
        updateGeometry();
        place();
    }
    // The height depends on the width through the number of columns, so the layout has to ask for
    // it by width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return measure(width).height; }
    QSize sizeHint() const override { return {kAiCellMaxWidth * 2, heightForWidth(kAiCellMaxWidth * 2)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 1))}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    struct Measure {
        int columns = 1;
        double cellWidth = 0;
        double cellHeight = 0;
        int height = 0;
    };
    // Works out the whole geometry for a width without moving anything, so the size hints and
    // place() agree on the same numbers.
    Measure measure(int width) const
    {
        Measure m;
        // Rounding up adds a column as soon as the width passes a multiple of 232 (220 + 12). At
        // 440 the quotient is about 1.9, giving 2 columns of (440 - 12) / 2 = 214; at 465 it is
        // just over 2, giving 3 columns of 147. At least one column is kept, so the divisions
        // below never divide by zero.
        m.columns = std::max(1, int(std::ceil(double(width) / double(kAiCellMaxWidth + kAiCellGap))));
        m.cellWidth = (width - kAiCellGap * (m.columns - 1)) / double(m.columns);
        m.cellHeight = m.cellWidth / kAiCellRatio;
        // Integer division rounded up, so a partly filled last row counts: 5 cards in 2 columns
        // give (5 + 1) / 2 = 3 rows.
        const int rows = int((m_cards.size() + m.columns - 1) / m.columns);
        // Without cards the height is 0; the formula would otherwise count a gap of -12. Three
        // rows in a grid 440 wide take 3 × 152.86 + 2 × 12, rounded up to 483.
        m.height = rows == 0 ? 0 : int(std::ceil(rows * m.cellHeight + (rows - 1) * kAiCellGap));
        return m;
    }
    // Fills the rows in list order. Right-to-left mirrors the x position: at 440 wide with cells
    // of 214, the first card lands at left 226 and the second at 0.
    void place()
    {
        const Measure m = measure(width());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_cards.size(); ++i) {
            const int column = i % m.columns;
            const int row = i / m.columns;
            const double x = column * (m.cellWidth + kAiCellGap);
            const int left = int(std::round(rtl ? width() - x - m.cellWidth : x));
            const int top = int(std::round(row * (m.cellHeight + kAiCellGap)));
            m_cards.at(i)->setGeometry(left, top, int(std::round(m.cellWidth)), int(std::round(m.cellHeight)));
        }
        // Fixes the measured height as the minimum, so the surrounding layout cannot squeeze the
        // rows. This runs on every resize, and the comparison skips the call when the height has
        // not changed.
        if (minimumHeight() != m.height)
            setMinimumHeight(m.height);
    }

    // Plain pointers in display order; the cards are children of the grid and are owned by it as
    // such.
    QList<AiToolCard *> m_cards;
};

// A frame with a flat fill and rounded corners, for the notes of the list.
QFrame *aiBox(const QString &name, const QString &style, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The id selector limits the rule to the box itself, so child labels do not inherit its border
    // or fill. The style text must end with a semicolon, because border-radius follows it
    // directly.
    AppTheme::setStyle(box, u"#%1 { %2 border-radius: 14px; }"_s.arg(name, style));
    return box;
}

// The gradient of the introduction card, mint to lavender.
class AiHeroCard final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The end points are in widget coordinates, so the gradient is made anew on each paint to
        // span the current size.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(kAiMint));
        gradient.setColorAt(1, QColor::fromRgba(kAiLavender));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 20, 20);
        painter.fillPath(shape, gradient);
    }
};

} // namespace

AiAssistantScreen::AiAssistantScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"AiAssistantScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#AiAssistantScreen { background: %1; }"_s.arg(QColor::fromRgba(kAiCream).name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(QString(), this);
    m_bar->setColors(QColor::fromRgba(kAiCream), QColor::fromRgba(kAiBrown));
    auto *close = new QToolButton(m_bar);
    close->setObjectName(u"AiAssistantClose"_s);
    close->setIcon(appIcon(u"close"_s, QColor::fromRgba(kAiBrown)));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(u"סגירה"_s);
    close->setAccessibleName(u"סגירה"_s);
    // The navigator is looked up at the moment of the click; if the screen is not inside one, the
    // button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    m_bar->setLeading(close);
    // The desktop's stand-in for pulling the list down: it reloads in place.
    m_refresh = m_bar->addRefreshAction(u"AiAssistantRefresh"_s, u"רענון"_s, [this] { bootstrap(); });
    column->addWidget(m_bar);

    // The order of adding matters: loading is page 0, the error page 1 and the list page 2, and
    // setPhase selects the list by that index.
    m_views = new QStackedWidget(this);
    m_loadingView = new QWidget(m_views);
    auto *loadingBox = new QVBoxLayout(m_loadingView);
    auto *ring = new ProgressRing(36, 3, m_loadingView);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    loadingBox->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    m_views->addWidget(m_loadingView);

    auto *errorView = new QWidget(m_views);
    auto *errorBox = new QVBoxLayout(errorView);
    errorBox->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::xl, AppTheme::Space::xl, AppTheme::Space::xl);
    m_errorLabel = layouts::wrappedLabel(
        QString(), u"color: %1; font-size: @fs(15);"_s.arg(QColor::fromRgba(AppTheme::kError).name()), errorView);
    m_errorLabel->setObjectName(u"AiAssistantError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorBox->addWidget(m_errorLabel, 0, Qt::AlignCenter);
    m_views->addWidget(errorView);

    auto *scroll = new QScrollArea(m_views);
    scroll->setObjectName(u"AiAssistantList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below hands it to the scroll area. It must exist before
    // buildHero and buildSafetyNotice, which use it as their parent.
    m_contentView = new QWidget;
    m_contentView->setObjectName(u"AiAssistantContent"_s);
    AppTheme::setStyle(m_contentView, u"#AiAssistantContent { background: transparent; }"_s);
    m_list = new QVBoxLayout(m_contentView);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::xxl);
    m_list->setSpacing(AppTheme::Space::m);
    m_list->addWidget(buildHero());
    m_list->addWidget(buildSafetyNotice());
    QFrame *quotaBox = aiBox(u"AiAssistantQuotaBox"_s, u"background: white;"_s, m_contentView);
    auto *quotaRow = new QHBoxLayout(quotaBox);
    quotaRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    quotaRow->addWidget(layouts::wrappedLabel(u"📊"_s, u"font-size: @fs(18); background: transparent;"_s, quotaBox));
    // Shows a dash until the first successful load, when rebuildContent puts in the real text.
    m_quotaLine =
        layouts::wrappedLabel(u"—"_s, u"color: @text; font-size: @fs(14); background: transparent;"_s, quotaBox);
    m_quotaLine->setObjectName(u"AiAssistantQuota"_s);
    quotaRow->addWidget(m_quotaLine, 1);
    m_list->addWidget(quotaBox);
    // The grid itself lives as long as the page; a reload replaces only its cards.
    m_grid = new AiToolGrid(m_contentView);
    m_grid->setObjectName(u"AiAssistantTools"_s);
    m_list->addWidget(m_grid);
    m_list->addStretch(1);
    scroll->setWidget(m_contentView);
    m_views->addWidget(scroll);
    column->addWidget(ScreenA11y::body(m_views, u"תמריל — העוזרת החכמה שלך"_s), 1);

    // Must come after the stack and the refresh button are built, because setPhase uses both.
    setPhase(Phase::loading);
    const QPointer<AiAssistantScreen> self(this);
    // Starts loading on the next turn of the event loop. Without a token bootstrap emits loadEnded
    // before it returns, so a direct call here would signal before the creator of the screen could
    // connect.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->bootstrap();
    });
}

AiAssistantScreen::~AiAssistantScreen() = default;

// Prefers the provider given to the constructor, then the scope found from this widget, then the
// current scope. The result may be null, which bootstrap treats like a missing login.
AuthProvider *AiAssistantScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

QWidget *AiAssistantScreen::buildHero()
{
    auto *hero = new AiHeroCard(m_contentView);
    hero->setObjectName(u"AiAssistantHero"_s);
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::xl, AppTheme::Space::xl, AppTheme::Space::xl);
    column->setSpacing(AppTheme::Space::s);
    auto *pill = new QLabel(u"✨ העוזרת החכמה שלך"_s, hero);
    AppTheme::setStyle(
        pill,
        u"QLabel { background: rgba(255,255,255,0.7); color: %1; border-radius: 11px;"
        u" padding: 3px 12px; font-size: @fs(12); font-weight: bold; }"_s.arg(QColor::fromRgba(kAiBrown).name()));
    column->addWidget(pill, 0, Qt::AlignHCenter);
    auto *brand = new QLabel(u"תמריל"_s, hero);
    brand->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(brand,
                       u"QLabel { color: %1; font-size: @fs(34); font-weight: 900; background: transparent; }"_s.arg(
                           QColor::fromRgba(kAiBrown).name()));
    column->addWidget(brand);
    QLabel *intro = layouts::wrappedLabel(u"בחרי כלי, ספרי לי במשפט מה לבנות, ואני אחזיר לך\n"
                                          u"טקסט מוכן לפעולה — מותאם לכיתה ולגיל הילדים שלך."_s,
                                          u"color: @text; font-size: @fs(14); background: transparent;"_s, hero);
    intro->setObjectName(u"AiAssistantIntro"_s);
    intro->setAlignment(Qt::AlignCenter);
    column->addWidget(intro);
    return hero;
}

// Built once by the constructor and left alone by rebuildContent, so the notice stays above the
// tools across reloads.
QWidget *AiAssistantScreen::buildSafetyNotice()
{
    QFrame *box = aiBox(u"AiAssistantSafety"_s, u"background: #FFF4D6; border: 1px solid #F3D58A;"_s, m_contentView);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::s);
    row->addWidget(
        layouts::wrappedLabel(u"🛡"_s, u"font-size: @fs(18); background: transparent; border: none;"_s, box), 0,
        Qt::AlignTop);
    QLabel *text = layouts::wrappedLabel(
        u"התשובה החכמה נועדה לעזור בניסוח, רעיונות ותכנון. יש לבדוק את התוכן לפני שימוש, לא להזין פרטים אישיים "
        u"רגישים של ילדים או הורים, ולא להסתמך על התוכן כייעוץ רפואי, משפטי או אבחנתי."_s,
        u"color: #6D4C00; font-size: @fs(13); background: transparent; border: none;"_s, box);
    text->setObjectName(u"AiAssistantSafetyText"_s);
    row->addWidget(text, 1);
    return box;
}

// Makes a new strip from m_sessions and leaves it to the caller to place it in the list;
// rebuildContent calls it only when there is at least one draft.
QWidget *AiAssistantScreen::buildHistoryStrip()
{
    auto *strip = new QWidget(m_contentView);
    strip->setObjectName(u"AiAssistantHistory"_s);
    auto *column = new QVBoxLayout(strip);
    column->setContentsMargins(0, AppTheme::Space::s, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(layouts::wrappedLabel(u"🗂 הטיוטות האחרונות שלי"_s,
                                            u"color: @heading; font-size: @fs(16); font-weight: bold;"_s, strip));
    auto *scroll = new QScrollArea(strip);
    // Cards are fixed at 76 high, which leaves 8 pixels spare. Their fixed width makes the row
    // overflow sideways instead of shrinking: five cards with four gaps need 5 × 200 + 4 × 8 =
    // 1032 pixels, and a narrower view scrolls.
    scroll->setFixedHeight(84);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rowHost = new QWidget;
    rowHost->setObjectName(u"AiAssistantHistoryRow"_s);
    AppTheme::setStyle(rowHost, u"#AiAssistantHistoryRow { background: transparent; }"_s);
    auto *row = new QHBoxLayout(rowHost);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const AiSession &session : std::as_const(m_sessions)) {
        QFrame *card = aiBox(u"AiDraftCard"_s, u"background: white; border: 1px solid @border;"_s, rowHost);
        card->setFixedSize(200, 76);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(10, 6, 10, 6);
        cardColumn->setSpacing(2);
        auto *title = new ElidedLabel(session.toolEmoji + u" "_s + session.toolLabel, 1, card);
        title->setObjectName(u"AiDraftTitle"_s);
        AppTheme::setStyle(title, u"color: @heading; font-size: @fs(13); font-weight: bold; border: none;"_s);
        cardColumn->addWidget(title);
        auto *excerpt = new ElidedLabel(session.responseExcerpt, 3, card);
        excerpt->setObjectName(u"AiDraftExcerpt"_s);
        AppTheme::setStyle(excerpt, u"color: @secondaryText; font-size: @fs(11); border: none;"_s);
        cardColumn->addWidget(excerpt, 1);
        row->addWidget(card);
    }
    // Takes up the spare width, so a few cards gather at the start of the row instead of spreading
    // out.
    row->addStretch(1);
    scroll->setWidget(rowHost);
    column->addWidget(scroll);
    return strip;
}

// Changes the phase, the visible page and the refresh button together, so they cannot disagree.
// Callers set the data first: m_error before the error phase, and the tools, quota and sessions
// before the content phase.
void AiAssistantScreen::setPhase(Phase phase)
{
    m_phase = phase;
    switch (phase) {
    case Phase::loading:
        m_views->setCurrentWidget(m_loadingView);
        break;
    case Phase::error:
        m_errorLabel->setText(m_error.value_or(QString()));
        // The label's parent is the error page itself, so no separate member is needed for that
        // page.
        m_views->setCurrentWidget(m_errorLabel->parentWidget());
        break;
    case Phase::content:
        // The rebuild comes before the switch, so the page appears with the new data already in
        // place.
        rebuildContent();
        m_views->setCurrentIndex(2);
        break;
    }
    // The error has no way back but closing; loading has nothing to refresh.
    m_refresh->setVisible(phase == Phase::content);
}

void AiAssistantScreen::rebuildContent()
{
    m_quotaLine->setText(ai_assistant::quotaLine(m_quota));
    auto *grid = static_cast<AiToolGrid *>(m_grid);
    for (QObject *child : grid->children())
        if (auto *card = qobject_cast<QAbstractButton *>(child))
            card->deleteLater();
    QList<AiToolCard *> cards;
    for (const AiTool &tool : std::as_const(m_tools)) {
        auto *card = new AiToolCard(tool, grid);
        // The lambda holds its own copy of the tool, so it stays valid when m_tools is replaced by
        // a later load.
        connect(card, &QAbstractButton::clicked, this, [this, tool] { openTool(tool); });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        cards.append(card);
    }
    grid->setCards(cards);
    if (m_history)
        m_history->deleteLater();
    if (!m_sessions.isEmpty()) {
        QWidget *strip = buildHistoryStrip();
        // Goes directly below the grid and above the closing stretch. An earlier strip may still
        // be in the layout until its posted deletion runs; it is pushed one place down meanwhile.
        m_list->insertWidget(m_list->indexOf(grid) + 1, strip);
        m_history = strip;
    }
}

// Loads everything and ends in the content or the error phase; it serves both the first load and
// the refresh button. The token is read anew on each call, so a refresh uses the current login.
QCoro::Task<> AiAssistantScreen::bootstrap()
{
    const QPointer<AiAssistantScreen> self(this);
    AuthProvider *provider = auth();
    const std::optional<QString> token = provider ? provider->token() : std::nullopt;
    // A missing and an empty token are treated alike: no request is sent, the error page is shown
    // and loadEnded still fires, so a listener is not left waiting.
    if (!token || token->isEmpty()) {
        m_error = u"נדרשת התחברות"_s;
        setPhase(Phase::error);
        Q_EMIT loadEnded();
        co_return;
    }
    // A second call during a load returns without emitting loadEnded; the running load emits it.
    // The flag is set before the first await, so two calls cannot both get past this check.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    m_refresh->setEnabled(false);
    try {
        // One time limit covers the three requests together, not each of them separately.
        AiHomeReplies replies =
            co_await withTimeLimit(loadAiHome(m_api, *token), kLoadLimit, u"הטעינה לא הסתיימה תוך 20 שניות"_s);
        // The screen may have been destroyed during the await, so this check must precede any use
        // of a member. The function then ends without a signal, since its sender no longer exists.
        if (!self)
            co_return;
        // Reached only when all three requests succeeded; after a failure the members keep their
        // earlier values behind the error page.
        m_tools = std::move(replies.tools);
        m_quota = std::move(replies.quota);
        m_sessions = std::move(replies.sessions);
        m_error.reset();
        setPhase(Phase::content);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // The raw text goes to the log for diagnosis, while the page shows the friendlier wording
        // made from it.
        const QString text = nuvela::errorText(failure);
        qCWarning(lcAssistant).noquote() << "[aiAssistant/bootstrap] load failed:" << text;
        m_error = u"שגיאה: "_s + friendlyErrorMessage(text);
        setPhase(Phase::error);
    }
    // Success and failure both arrive here, so the button cannot stay disabled while the screen
    // lives. The signal comes last, so a listener may call bootstrap again at once without being
    // stopped by the flag.
    m_refreshing = false;
    m_refresh->setEnabled(true);
    Q_EMIT loadEnded();
}

// Takes the tool by value because the coroutine may outlive the card whose click started it.
QCoro::Task<> AiAssistantScreen::openTool(AiTool tool)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Nothing follows this await, so no member is touched if the screen is destroyed while the
    // coroutine is suspended.
    co_await navigator->push(new AiToolScreen(tool, m_auth), RouteSettings(u"/ai/tool"_s, tool.slug));
}

} // namespace nuvela

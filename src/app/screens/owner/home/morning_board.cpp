/*
 * Draws a summary card for the day: a header, a two-column grid of figures and a class list that
 * opens on a tap. The first show event starts load(), which stores the reply and calls rebuild();
 * refresh() puts the spinner back and takes the same path. rebuild() makes a new content widget
 * from the loading flag, the error flag and the cards, and hides the whole board when there is
 * nothing to show. The figures, the class lines and the shortage test come from morning_board
 * functions, so the code here deals with layout, colours and timing.
 */
#include "screens/owner/home/morning_board.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/owner/owner_day_cards_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/tap_frame.h"
#include "widgets/page/page_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A token for which the theme has no colour falls back to the main colour.
QColor boardTokenColor(const QString &token)
{
    return QColor::fromRgba(AppTheme::color(token).value_or(AppTheme::kMain));
}

// The accent colour at a light strength, for edges and tints.
QString lightShade(const QString &token, double alpha)
{
    const QColor c = boardTokenColor(token);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Builds one tile of the grid. The token colours the icon and, faded, the border through
// boardTokenColor(), while the value label hands it to the theme by name, as @ followed by the
// token.
QWidget *miniCard(const morning_board::Figure &figure, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"MorningBoardFigure"_s);
    card->setProperty("figureLabel", figure.label);
    // Joins label, value and subtitle, so a screen reader gets the full text of the tile even
    // where the elided labels cut it short.
    card->setAccessibleName(figure.label + u' ' + figure.value + u' ' + figure.subtitle);
    AppTheme::setStyle(
        card,
        u"#MorningBoardFigure { background: @surface; border: 1px solid %1; border-radius: 10px; }"_s.arg(
            lightShade(figure.colorToken, 0.35)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xs);

    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::Space::xs);
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(figure.iconKey, boardTokenColor(figure.colorToken)).pixmap(18, 18));
    top->addWidget(icon);
    auto *label = new ElidedLabel(figure.label, 1, card);
    label->setObjectName(u"MorningBoardFigureLabel"_s);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    top->addWidget(label, 1);
    column->addLayout(top);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(AppTheme::Space::s);
    auto *value = new LineLabel(figure.value, card);
    value->setObjectName(u"MorningBoardFigureValue"_s);
    AppTheme::setStyle(value, u"color: @%1; font-size: @fs(20); font-weight: bold;"_s.arg(figure.colorToken));
    bottom->addWidget(value);
    auto *subtitle = new ElidedLabel(figure.subtitle, 1, card);
    subtitle->setObjectName(u"MorningBoardFigureSubtitle"_s);
    AppTheme::setStyle(subtitle, u"color: @muted; font-size: @fs(11);"_s);
    bottom->addWidget(subtitle, 1, Qt::AlignVCenter);
    column->addLayout(bottom);
    return card;
}

} // namespace

// ---- The class list ----

ClassRatiosList::ClassRatiosList(QJsonArray classes, QWidget *parent) : QWidget(parent), m_classes(std::move(classes))
{
    setObjectName(u"MorningBoardClassList"_s);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(AppTheme::Space::xs);
    rebuild();
}

void ClassRatiosList::toggle()
{
    m_expanded = !m_expanded;
    rebuild();
}

// Clears the layout and builds the header again, then the class rows if the list is open. The
// header is built in both states, so there is something to tap when the list is closed.
void ClassRatiosList::rebuild()
{
    page_parts::clearLayout(m_rows);
    // The tap runs toggle() from the event loop, because the rebuild clears away this very header,
    // whose tap would otherwise still be in progress.
    auto *header = new TapFrame([this] { QTimer::singleShot(0, this, &ClassRatiosList::toggle); }, this);
    header->setObjectName(u"MorningBoardClassToggle"_s);
    header->setAccessibleName(u"פירוט כיתות"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    row->setSpacing(AppTheme::Space::xs);
    QPixmap arrow = appIcon(u"expand_more"_s, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(20, 20);
    // One icon serves both states: turned by 180 degrees, it points up.
    if (m_expanded)
        arrow = arrow.transformed(QTransform().rotate(180));
    auto *arrowLabel = new QLabel(header);
    arrowLabel->setObjectName(m_expanded ? u"MorningBoardArrowUp"_s : u"MorningBoardArrowDown"_s);
    arrowLabel->setPixmap(arrow);
    row->addWidget(arrowLabel);
    auto *text = new LineLabel(u"פירוט כיתות"_s, header);
    AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(13); font-weight: 600;"_s);
    row->addWidget(text, 1);
    m_rows->addWidget(header);
    // A child created after its parent is on screen starts out hidden, so it is shown explicitly.
    header->show();
    if (!m_expanded)
        return;
    for (const QJsonValue &value : std::as_const(m_classes)) {
        // toObject() gives an empty object for an entry of another type, so such an entry still
        // gets a row.
        const QJsonObject cls = value.toObject();
        const bool shortage = morning_board::isShortage(cls);
        auto *line = new QWidget(this);
        line->setObjectName(u"MorningBoardClassRow"_s);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppTheme::Space::xs);
        auto *icon = new QLabel(line);
        icon->setObjectName(shortage ? u"MorningBoardClassShort"_s : u"MorningBoardClassOk"_s);
        icon->setPixmap(appIcon(shortage ? u"error"_s : u"tick_circle"_s,
                                QColor::fromRgba(shortage ? AppTheme::kDanger : AppTheme::kSuccessGreen))
                            .pixmap(16, 16));
        layout->addWidget(icon);
        auto *label = new WrappedLabel(morning_board::classLine(cls), line);
        label->setObjectName(u"MorningBoardClassText"_s);
        AppTheme::setStyle(label,
                           shortage ? u"color: @boardShortText; font-size: @fs(13);"_s
                                    : u"color: @boardOkText; font-size: @fs(13);"_s);
        layout->addWidget(label, 1);
        m_rows->addWidget(line);
        line->show();
    }
}

// ---- The board ----

MorningBoard::MorningBoard(AuthProvider *auth, QWidget *parent)
    : QFrame(parent),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"MorningBoard"_s);
    AppTheme::setStyle(this,
                       u"#MorningBoard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    rebuild();
}

MorningBoard::~MorningBoard() = default;

// Starts the first load when the board is first shown. Later show events do not load again because
// m_started stays set; refresh() is the way to do that.
void MorningBoard::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Once the first frame is on screen.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Fetches the cards and redraws. A failed request sets m_error and keeps the old m_cards, while a
// reply without a "cards" object is no error but empties m_cards. rebuild() hides the board in
// both cases.
QCoro::Task<> MorningBoard::load()
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    const QPointer<MorningBoard> self(this);
    std::optional<QJsonObject> cards;
    bool failed = false;
    try {
        const QJsonObject reply = co_await m_api->ownerGetMorningBoard(*token);
        if (const QJsonValue value = reply.value(u"cards"_s); value.isObject())
            cards = value.toObject();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The flags and the cards must be set before rebuild(), which reads them. loadFinished() comes
    // last, so listeners find the new view in place.
    m_loading = false;
    m_error = failed;
    if (!failed)
        m_cards = std::move(cards);
    rebuild();
    Q_EMIT loadFinished();
}

// Puts the spinner up first and then starts load() without waiting for it; the QCoro task runs on
// after its handle is dropped.
void MorningBoard::refresh()
{
    m_loading = true;
    rebuild();
    load();
}

void MorningBoard::rebuild()
{
    if (m_content) {
        // deleteLater() keeps the old content alive until the event loop runs, so hiding it stops
        // it from showing beside the new one.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // Past this test the board is loading or m_cards has a value, which is what lets the last
    // branch below dereference it.
    if (!m_loading && (m_error || !m_cards)) {
        hide();
        return;
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    if (m_loading) {
        m_content->setObjectName(u"MorningBoardLoading"_s);
        column->addWidget(new ProgressRing(28, 3, m_content), 0, Qt::AlignCenter);
    } else {
        column->addWidget(buildHeader(m_content));
        column->addWidget(buildGrid(m_content));
        const QJsonArray classes = morning_board::classesOf(*m_cards);
        // The list is created anew with the content, so its open or closed state does not survive
        // a refresh.
        if (!classes.isEmpty())
            column->addWidget(new ClassRatiosList(classes, m_content));
    }
    m_column->addWidget(m_content);
    m_content->show();
}

QWidget *MorningBoard::buildHeader(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"MorningBoardHeader"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    auto *icon = new QLabel(row);
    icon->setPixmap(appIcon(u"sun"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    layout->addWidget(icon);
    auto *title = new LineLabel(u"היום במעון"_s, row);
    title->setObjectName(u"MorningBoardTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    layout->addWidget(title, 1);
    auto *refreshButton = new QToolButton(row);
    refreshButton->setObjectName(u"MorningBoardRefresh"_s);
    refreshButton->setAutoRaise(true);
    refreshButton->setToolTip(u"רענון"_s);
    refreshButton->setAccessibleName(u"רענון"_s);
    refreshButton->setIcon(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMain)));
    // The button goes with the content it sits in.
    connect(refreshButton, &QToolButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { refresh(); }); });
    layout->addWidget(refreshButton);
    return row;
}

QWidget *MorningBoard::buildGrid(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(u"MorningBoardGrid"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    const QList<morning_board::Figure> figures = morning_board::figures(*m_cards);
    // Fills two columns row by row: the figure at index 3 goes to row 1, column 1. With five
    // figures the last one stands alone in row 2, column 0.
    for (int i = 0; i < figures.size(); ++i)
        layout->addWidget(miniCard(figures.at(i), grid), i / 2, i % 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

} // namespace nuvela

/*
 * Shows the queue of wrong-tag reports as a list of cards and sends the owner's decision on each
 * one to the backend. The screen's load() fetches the queue and rebuild() swaps the page body
 * between spinner, empty state and list. A card either dismisses its report directly or first runs
 * reassignFlow(), which fetches the children and opens ChildPickerSheet; both ways end in
 * resolve(). After a successful answer the card calls back into load(), which replaces the cards.
 * The coroutines hold a QPointer to their object and test it after waiting, because a reload or a
 * closed page can destroy it meanwhile.
 */
#include "screens/owner/gallery/gallery_corrections_screen.h"

#include "providers/auth_provider.h"
#include "screens/owner/gallery/gallery_page_parts.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Reads a field as display text whether the backend sent a string or a number: " Dana " gives
// "Dana" and 12 gives "12". A missing field, null, a boolean, an array or an object gives an empty
// string, which the line builders below take as "not given".
QString trimmedText(const QJsonObject &report, const QString &key)
{
    const QJsonValue value = report.value(key);
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return {};
}

// Unlike trimmedText, keeps a string exactly as it came and turns other scalars into text as well;
// missing and null become an empty address.
QString addressOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

// Trimming the joined name removes the stray space when one half is missing: "Dana" with no last
// name gives "Dana". With neither name the result is empty, which fill() tests for.
QString childDisplayName(const QJsonObject &child)
{
    return QString(child.value(u"first_name"_s).toString() + u' ' + child.value(u"last_name"_s).toString()).trimmed();
}

// The sheet of the daycare's children with a search; closes with the chosen child.
class ChildPickerSheet : public BottomSheet {
public:
    explicit ChildPickerSheet(QList<QJsonObject> children) : BottomSheet(0.0), m_children(std::move(children))
    {
        setObjectName(u"GalleryChildPicker"_s);
        auto *title = new QLabel(u"בחר/י את הילד הנכון"_s);
        AppTheme::setStyle(title, u"QLabel { font-weight: bold; font-size: @fs(16); }"_s);
        title->setAlignment(Qt::AlignCenter);
        content()->addWidget(title);
        auto *search = new QLineEdit;
        search->setObjectName(u"GalleryChildSearch"_s);
        search->setPlaceholderText(u"חיפוש..."_s);
        search->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kMuted)), QLineEdit::LeadingPosition);
        AppTheme::setStyle(search,
                           u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 8px;"
                           u" font-size: @fs(14); margin: 12px; }"_s);
        // The query is trimmed, so typing just spaces still lists the children unfiltered.
        connect(search, &QLineEdit::textChanged, this, [this](const QString &text) { fill(text.trimmed()); });
        content()->addWidget(search);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setMinimumHeight(320);
        auto *list = new QWidget;
        m_rows = new QVBoxLayout(list);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
        scroll->setWidget(list);
        content()->addWidget(scroll, 1);
        // Fills the list before the first keystroke; it needs m_rows, so it comes after the layout
        // is made.
        fill(QString());
    }

private:
    void fill(const QString &query)
    {
        // takeAt() hands over the layout item but not its widget, so both are released here. The
        // trailing stretch is an item without a widget, hence the test.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        for (const QJsonObject &child : std::as_const(m_children)) {
            const QString name = childDisplayName(child);
            // Matches anywhere in the full name, ignoring case, so "an" finds "Dana". The test
            // uses the real name and not the fallback label, so a child without a name is listed
            // only while the query is empty.
            if (!query.isEmpty() && !name.contains(query, Qt::CaseInsensitive))
                continue;
            auto *row = new QPushButton(appIcon(u"child"_s, QColor::fromRgba(AppTheme::kMain)),
                                        name.isEmpty() ? u"ילד/ה"_s : name);
            row->setObjectName(u"GalleryChildRow"_s);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            AppTheme::setStyle(row,
                               u"QPushButton { text-align: @leading; padding: 12px 16px; border: none;"
                               u" font-size: @fs(15); color: @text; }"_s);
            // The child is captured by value, so the row does not depend on the loop variable. The
            // whole object becomes the sheet's result, and reassignFlow() takes the id out of it.
            connect(row, &QPushButton::clicked, this, [this, child] { finish(child); });
            m_rows->addWidget(row);
        }
        m_rows->addStretch();
    }

    QList<QJsonObject> m_children;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace

// ---- one report ----

QString GalleryCorrectionCard::reporterLine(const QJsonObject &report)
{
    // A missing or blank name falls back to a general word for a parent, so the line still reads
    // as a sentence.
    const QString name = trimmedText(report, u"reporter_name"_s);
    return (name.isEmpty() ? u"הורה"_s : name) + u" דיווח/ה:"_s;
}

QString GalleryCorrectionCard::childLine(const QJsonObject &report)
{
    const QString name = trimmedText(report, u"original_child_name"_s);
    return name.isEmpty() ? u"התמונה שויכה אליו בטעות"_s : u'"' + name + u"\" לא בתמונה הזו"_s;
}

// Returns nullopt for a missing or blank reason, which lets the card leave out the label instead
// of showing an empty pair of quotes.
std::optional<QString> GalleryCorrectionCard::reasonLine(const QJsonObject &report)
{
    const QString reason = trimmedText(report, u"reason"_s);
    if (reason.isEmpty())
        return std::nullopt;
    return u'"' + reason + u'"';
}

qint64 GalleryCorrectionCard::childIdOf(const QJsonValue &value)
{
    // Accepts a number only if it is whole: 7.0 gives 7, while 7.5 fails the comparison, goes on
    // as the text "7.5", does not parse and ends as 0.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return value.toInteger();
    bool ok = false;
    // Ids sent as text are accepted too, so " 42 " gives 42. Text that is no integer, or is too
    // large for 64 bits, gives 0, which reassignFlow() treats as no child.
    const qint64 id = value.toVariant().toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

GalleryCorrectionCard::GalleryCorrectionCard(QJsonObject report, AuthProvider *auth,
                                             std::function<QCoro::Task<>()> reload, QWidget *parent)
    : QFrame(parent),
      m_report(std::move(report)),
      m_auth(auth),
      m_reload(std::move(reload))
{
    setObjectName(u"GalleryCorrectionCard"_s);
    AppTheme::setStyle(this,
                       u"QFrame#GalleryCorrectionCard { background: white; border-radius: 12px;"
                       u" border: 1px solid @divider; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *picture = new GalleryImageView(addressOf(m_report.value(u"photo_url"_s)), GalleryImageView::Fit::cover);
    picture->setFixedSize(90, 90);
    picture->setRadius(8);
    picture->setColors(QColor::fromRgba(AppTheme::kDivider), QColor::fromRgba(AppTheme::kDivider));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *reporter = new QLabel(reporterLine(m_report));
    reporter->setObjectName(u"GalleryCorrectionReporter"_s);
    AppTheme::setStyle(reporter, u"QLabel { font-weight: bold; font-size: @fs(13); color: @text; }"_s);
    texts->addWidget(reporter);
    auto *child = new QLabel(childLine(m_report));
    child->setObjectName(u"GalleryCorrectionChild"_s);
    child->setWordWrap(true);
    AppTheme::setStyle(child, u"QLabel { font-size: @fs(14); color: @text; }"_s);
    texts->addWidget(child);
    if (const std::optional<QString> reason = reasonLine(m_report)) {
        auto *why = new QLabel(*reason);
        why->setObjectName(u"GalleryCorrectionReason"_s);
        why->setWordWrap(true);
        AppTheme::setStyle(why, u"QLabel { font-style: italic; font-size: @fs(12); color: @secondaryText; }"_s);
        texts->addWidget(why);
    }
    texts->addStretch();
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_dismiss = new QPushButton(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kMain)), u"הסר את השיוך"_s);
    m_dismiss->setObjectName(u"GalleryCorrectionDismiss"_s);
    m_dismiss->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_dismiss,
                       u"QPushButton { background: white; color: @main; border: 1px solid @main;"
                       u" border-radius: 8px; padding: 8px; font-size: @fs(13); }"
                       u" QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    // Dismissing needs no child, so correctedChildId stays nullopt.
    connect(m_dismiss, &QPushButton::clicked, this, [this] { resolve(u"dismiss"_s); });
    buttons->addWidget(m_dismiss, 1);
    m_reassign = new QPushButton(appIcon(u"people"_s, Qt::white), u"שייך לילד נכון"_s);
    m_reassign->setObjectName(u"GalleryCorrectionReassign"_s);
    m_reassign->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_reassign,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       u" padding: 8px; font-size: @fs(13); }"
                       u" QPushButton:disabled { background: @border; color: @muted; }"_s);
    connect(m_reassign, &QPushButton::clicked, this, [this] { reassignFlow(); });
    buttons->addWidget(m_reassign, 1);
    column->addLayout(buttons);
}

// Locks both buttons together, so that while one answer is on its way the other cannot be pressed
// for the same report.
void GalleryCorrectionCard::setBusy(bool busy)
{
    m_busy = busy;
    m_dismiss->setEnabled(!busy);
    m_reassign->setEnabled(!busy);
}

// The parameters are taken by value because a coroutine keeps its own copies across the wait; a
// reference to the caller's temporary string would dangle once this suspends.
QCoro::Task<> GalleryCorrectionCard::resolve(QString action, std::optional<qint64> correctedChildId)
{
    QPointer<GalleryCorrectionCard> self(this);
    setBusy(true);
    try {
        const gallery_parts::Session session = gallery_parts::session(m_auth, this);
        const qint64 id = childIdOf(m_report.value(u"id"_s));
        co_await session.api->resolveGalleryCorrection(session.token, id, action, correctedChildId);
        // The card may have been destroyed during the request, so no member may be touched before
        // this test.
        if (!self)
            co_return;
        UiBridge::snack(action == u"dismiss"_s ? u"השיוך הוסר ✓"_s : u"השיוך תוקן ✓"_s, SnackKind::paleSuccess);
        // Busy until the reloaded queue replaces this card.
        const std::function<QCoro::Task<>()> reload = m_reload;
        // The callback is a local copy because load() rebuilds the page and schedules this card
        // for deletion. The wait can then outlast the card and its m_reload, while the copy stays
        // alive in the coroutine.
        if (reload)
            co_await reload();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The report is still open after a failure, so the buttons are released for another try.
        setBusy(false);
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::info);
    }
}

QCoro::Task<> GalleryCorrectionCard::reassignFlow()
{
    QPointer<GalleryCorrectionCard> self(this);
    QList<QJsonObject> children;
    try {
        const gallery_parts::Session session = gallery_parts::session(m_auth, this);
        const QJsonObject reply = co_await session.api->ownerGetChildren(session.token);
        // A reply without a "children" array yields an empty list, and entries that are not
        // objects are skipped.
        for (const QJsonValue &value : reply.value(u"children"_s).toArray()) {
            if (value.isObject())
                children.append(value.toObject());
        }
    } catch (const std::exception &error) {
        qDebug().noquote()
            << u"[galleryCorrections/reassignFlow] ownerGetChildren failed — children picker will be empty: "_s
                + friendlyErrorMessage(error);
    }
    // A failed request lands here with an empty list too, so the flow ends without opening a
    // sheet.
    if (!self || children.isEmpty())
        co_return;
    const QVariant chosen =
        co_await BottomSheet::open(this, new ChildPickerSheet(children), u"/gallery/correct-child"_s);
    // An invalid result means the sheet was closed without a choice; the report then stays as it
    // is.
    if (!self || !chosen.isValid())
        co_return;
    const qint64 id = childIdOf(chosen.toJsonObject().value(u"id"_s));
    // An id of 0 stands for an unreadable one, so nothing is sent for it.
    if (id > 0)
        co_await resolve(u"reassign"_s, id);
}

// ---- the screen ----

namespace {

// A free function rather than a coroutine lambda: its parameter lives in its own frame, whereas
// captures would vanish with the lambda object. Does nothing once the screen is gone.
QCoro::Task<> reloadQueue(QPointer<GalleryCorrectionsScreen> screen)
{
    if (screen)
        co_await screen->load();
}

} // namespace

GalleryCorrectionsScreen::GalleryCorrectionsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"GalleryCorrectionsScreen"_s);
    auto *bar = new NuvelaAppBar(u"דיווחי הורים — תיקוני שיוך"_s);
    m_reload = bar->addRefreshAction(u"GalleryCorrectionsReload"_s, u"רענון"_s, [this] { load(); });
    m_host = gallery_parts::pageFrame(this, bar, u"דיווחי הורים"_s);
    // Shows the spinner at once, since m_loading starts as true. It needs m_reload and m_host, so
    // both are set before it.
    rebuild();
    // Starting from the event loop lets the constructor finish first, so its caller can still
    // connect to loaded().
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> GalleryCorrectionsScreen::load()
{
    QPointer<GalleryCorrectionsScreen> self(this);
    m_loading = true;
    // Puts up the spinner and disables the refresh button before the request starts.
    rebuild();
    try {
        const gallery_parts::Session session = gallery_parts::session(m_auth, this);
        QList<QJsonObject> list = co_await session.api->getGalleryCorrectionsQueue(session.token);
        if (!self)
            co_return;
        // Replaced only on success; a failed request leaves the earlier list in place for the
        // rebuild below.
        m_corrections = std::move(list);
    } catch (...) {
        if (!self)
            co_return;
    }
    m_loading = false;
    rebuild();
    // Emitted after failures as well, so it marks the end of loading and not its success.
    Q_EMIT loaded();
}

void GalleryCorrectionsScreen::rebuild()
{
    m_reload->setEnabled(!m_loading);
    if (m_body) {
        m_host->removeWidget(m_body);
        // Deleted later and not at once, because this can run from within a card's own resolve(),
        // which is still waiting inside the old body.
        m_body->deleteLater();
    }
    if (m_loading) {
        m_body = new QWidget;
        auto *column = new QVBoxLayout(m_body);
        column->addWidget(ScreenA11y::loading(gallery_parts::accentSpinner()), 0, Qt::AlignCenter);
    } else if (m_corrections.isEmpty()) {
        m_body = new QWidget;
        m_body->setObjectName(u"GalleryCorrectionsEmpty"_s);
        auto *column = new QVBoxLayout(m_body);
        column->addStretch();
        auto *icon = new QLabel;
        QColor tint = QColor::fromRgba(AppTheme::kSuccess);
        tint.setAlphaF(0.7);
        icon->setPixmap(appIcon(u"tick_circle"_s, tint).pixmap(64, 64));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addSpacing(12);
        auto *title = new QLabel(u"אין דיווחים פתוחים"_s);
        title->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(title, u"QLabel { font-size: @fs(16); font-weight: 600; color: @text; }"_s);
        column->addWidget(title);
        column->addSpacing(6);
        auto *note = new QLabel(u"כל השיוכים אושרו ע\"י ההורים"_s);
        note->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(note, u"QLabel { color: @muted; font-size: @fs(14); }"_s);
        column->addWidget(note);
        column->addStretch();
    } else {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"GalleryCorrectionsList"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(10);
        QPointer<GalleryCorrectionsScreen> self(this);
        for (const QJsonObject &report : std::as_const(m_corrections)) {
            // The callback holds a weak pointer, so a card that finishes after the screen has
            // closed does not call into a destroyed object.
            column->addWidget(new GalleryCorrectionCard(report, m_auth, [self] { return reloadQueue(self); }));
        }
        // Takes up the spare height, so a short queue stays at the top instead of spreading its
        // cards out.
        column->addStretch();
        scroll->setWidget(list);
        m_body = scroll;
    }
    // Each branch above has set a new m_body, so the old one scheduled for deletion is no longer
    // referred to.
    m_host->addWidget(m_body);
}

} // namespace nuvela

#include "moc_gallery_corrections_screen.cpp"

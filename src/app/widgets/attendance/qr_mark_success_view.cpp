/*
 * Turns a mark's outcome into a full view, once, in the constructor: the kind picks the tint and
 * the icon, while the title, message and notes are taken over as ready texts. The widgets are
 * children of the view, so the pointers its accessors return live no longer than it does. Nothing
 * updates later; another outcome needs another view. Pressing the button emits done(), and closing
 * the page is left to whoever connects to it.
 */
#include "widgets/attendance/qr_mark_success_view.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The %1 selector ties the rule to this label's own object name, and `colorToken` is a theme name
// without its @: pendingBox gives background: @pendingBox.
QLabel *noteBox(const QString &text, const QString &objectName, const QString &colorToken, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(objectName);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(note,
                       u"QLabel#%1 { background: @%2; border-radius: 12px; padding: 12px;"
                       u" color: @text; font-size: @fs(14); }"_s.arg(objectName, colorToken));
    return note;
}

} // namespace

QrMarkSuccessView::QrMarkSuccessView(const qr_attendance::MarkOutcome &outcome, QWidget *parent) : QWidget(parent)
{
    using Kind = qr_attendance::MarkOutcome::Kind;
    setObjectName(u"QrMarkSuccessView"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Any kind other than queued or pending gets the success look, here and in the icon choice
    // below, so a new kind has to be added to both chains.
    const QString background = outcome.kind == Kind::queued ? u"offlineTint"_s
        : outcome.kind == Kind::pending                     ? u"pendingTint"_s
                                                            : u"successTint"_s;
    AppTheme::setStyle(this, u"QWidget#QrMarkSuccessView { background: @%1; }"_s.arg(background));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl);
    column->setSpacing(AppTheme::Space::l);
    // This stretch and the one after the button share the spare height, which keeps the content in
    // the middle.
    column->addStretch();

    auto *icon = new QLabel(this);
    icon->setObjectName(u"QrMarkSuccessIcon"_s);
    icon->setAlignment(Qt::AlignCenter);
    const QIcon glyph = outcome.kind == Kind::queued ? appIcon(u"cloud_off"_s, QColor(AppTheme::kOfflineBlue))
        : outcome.kind == Kind::pending              ? appIcon(u"clock"_s, QColor(AppTheme::kPendingAmber))
                                                     : appIcon(u"tick_circle"_s, QColor(AppTheme::kSuccessGreen));
    icon->setPixmap(glyph.pixmap(100, 100));
    column->addWidget(icon);

    m_title = new QLabel(outcome.title, this);
    m_title->setObjectName(u"QrMarkSuccessTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    AppTheme::setStyle(m_title, u"color: @text; font-size: @fs(22); font-weight: bold;"_s);
    column->addWidget(m_title);

    m_message = new QLabel(outcome.message, this);
    m_message->setObjectName(u"QrMarkSuccessMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    AppTheme::setStyle(m_message, u"color: @secondaryText; font-size: @fs(15);"_s);
    column->addWidget(m_message);

    // An empty note builds no label, so its member stays null and the column has no gap for it.
    // The two checks are independent: an outcome with both texts shows both boxes, pending first.
    if (!outcome.pendingNote.isEmpty()) {
        m_pendingNote = noteBox(outcome.pendingNote, u"QrMarkPendingNote"_s, u"pendingBox"_s, this);
        column->addWidget(m_pendingNote);
    }
    if (!outcome.queuedNote.isEmpty()) {
        m_queuedNote = noteBox(outcome.queuedNote, u"QrMarkQueuedNote"_s, u"offlineBox"_s, this);
        column->addWidget(m_queuedNote);
    }

    m_done = new QPushButton(u"סיום"_s, this);
    m_done->setObjectName(u"QrMarkDone"_s);
    m_done->setMinimumWidth(180);
    column->addSpacing(AppTheme::Space::s);
    column->addWidget(m_done, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(m_done, &QPushButton::clicked, this, &QrMarkSuccessView::done);
}

} // namespace nuvela

#include "moc_qr_mark_success_view.cpp"

/*
 * Runs a bottom sheet that loads lists, shows rows and reports the outcome of a save, leaving the
 * loading and the rows to a subclass. The constructor builds a loading view and a hidden body,
 * then queues start(), which awaits load() and swaps the two. A subclass brackets its request with
 * beginSave() and endSave(), and the provider's change signal refreshes the button and rows along
 * the way. After a wait the coroutines test a QPointer to the sheet before they touch it.
 */
#include "screens/owner/classes/class_assign_sheet.h"

#include "providers/owner_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"

#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ClassAssignSheet::ClassAssignSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved,
                                   ErrorCallback onError, double heightFraction, const QString &name,
                                   const QString &title, const QString &saveText, QWidget *parent)
    : BottomSheet(heightFraction, parent),
      m_owner(owner),
      m_class(std::move(daycareClass)),
      m_onSaved(std::move(onSaved)),
      m_onError(std::move(onError))
{
    setObjectName(name + u"Sheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);

    m_loadingView = new QWidget(panel());
    {
        auto *box = new QVBoxLayout(m_loadingView);
        auto *ring = new ProgressRing(36, 3, m_loadingView);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    }
    content()->addWidget(m_loadingView, 1);

    m_body = new QWidget(panel());
    m_body->setObjectName(name + u"Body"_s);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, AppTheme::Space::m);
    m_column->setSpacing(AppTheme::Space::s);
    m_title = new QLabel(title, m_body);
    m_title->setObjectName(name + u"Title"_s);
    m_title->setWordWrap(true);
    AppTheme::setStyle(m_title, u"color: @heading; font-size: @fs(19); font-weight: bold;"_s);
    m_column->addWidget(m_title);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(name + u"List"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(AppTheme::Space::xs);
    m_scroll->setWidget(rows);
    m_column->addWidget(m_scroll, 1);

    m_save = new CustomButton(saveText, m_body);
    m_save->setObjectName(name + u"Save"_s);
    m_column->addWidget(m_save);
    content()->addWidget(m_body, 1);
    m_body->hide();

    if (m_owner) {
        connect(m_owner, &OwnerProvider::changed, this, [this] {
            refreshSaveButton();
            // A change can arrive while load() is still waiting. The rows are left alone until
            // start() clears m_loading, as the lists behind them may be incomplete.
            if (!m_loading)
                rebuildRows();
        });
    }

    const QPointer<ClassAssignSheet> self(this);
    // load() is pure virtual in this class, so a call straight from the constructor could not
    // reach the subclass.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->refreshSaveButton();
            self->start();
        }
    });
}

ClassAssignSheet::~ClassAssignSheet() = default;

QCoro::Task<> ClassAssignSheet::start()
{
    const QPointer<ClassAssignSheet> self(this);
    const bool loaded = co_await load();
    // self is tested first because isOpen() reads a member of a sheet that may be gone. When
    // load() gives false, the ring stays and opened() is not emitted.
    if (!self || !loaded || !self->isOpen())
        co_return;
    m_loading = false;
    m_loadingView->hide();
    m_body->show();
    rebuildRows();
    refreshSaveButton();
    Q_EMIT opened();
}

void ClassAssignSheet::refreshSaveButton()
{
    m_save->setLoading(m_saving);
    m_save->setDisabledFlag(m_saving || (m_owner && m_owner->isLoading()));
}

void ClassAssignSheet::beginSave()
{
    m_saving = true;
    refreshSaveButton();
}

QCoro::Task<> ClassAssignSheet::endSave(std::optional<QJsonObject> reply, bool reloadStaff)
{
    const QPointer<ClassAssignSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // Cleared before the waits below, so the button leaves its saving state at once; it stays
    // disabled while the provider is loading.
    m_saving = false;
    refreshSaveButton();
    if (!reply || !owner) {
        // Nothing came back: a failure, with the holder's text when it has
        // one (without a session it has none, and nothing was saved).
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        if (m_onError)
            m_onError(error && !error->isEmpty() ? *error : u"שגיאה בשמירה"_s);
        // The error callback may destroy the sheet, so self is tested again before the signal.
        if (self)
            Q_EMIT self->saveEnded();
        co_return;
    }
    // The local owner outlives m_owner, which goes with the sheet. The classes are reloaded even
    // if the sheet has closed; the staff only while it exists.
    co_await owner->loadClasses();
    if (reloadStaff && self && owner)
        co_await owner->loadEmployees();
    // A sheet closed during the reloads ends quietly, with neither m_onSaved nor saveEnded().
    if (!self || !self->isOpen())
        co_return;
    if (m_onSaved)
        m_onSaved();
    if (self)
        Q_EMIT self->saveEnded();
}

void ClassAssignSheet::hideEvent(QHideEvent *event)
{
    BottomSheet::hideEvent(event);
    // The navigator hides a sheet as it closes it; a minimised window does not count.
    if (!event->spontaneous())
        m_closed = true;
}

} // namespace nuvela

#include "moc_class_assign_sheet.cpp"

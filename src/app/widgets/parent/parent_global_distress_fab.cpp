#include "widgets/parent/parent_global_distress_fab.h"

#include "services/emergency_dial.h"
#include "services/mda_emergency.h"
#include "services/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/bottom_sheet.h"
#include "widgets/emergency_quick_dial.h"
#include "widgets/layout_icons.h"
#include "widgets/platform/image_picker.h"
#include "widgets/screen_a11y.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kMainSide = 56;
constexpr int kCloseSide = 24;
constexpr int kTabWidth = 58;
constexpr int kTabHeight = 64;
constexpr int kTabBottom = 96;
constexpr int kPulseMs = 1100;
constexpr std::chrono::milliseconds kShareHintDuration{3000};

// The red circle with the emergency glyph; `emphasis` 0 … 1 drives the pulse.
class PulseButton final : public QAbstractButton {
public:
    explicit PulseButton(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kMainSide, kMainSide); }

    void setEmphasis(double emphasis)
    {
        m_emphasis = emphasis;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double scale = 0.94 + 0.06 * m_emphasis;
        painter.setOpacity(0.82 + 0.18 * m_emphasis);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(AppTheme::kAlarm));
        painter.drawEllipse(QPointF(0, 0), kMainSide / 2.0, kMainSide / 2.0);
        appIcon(u"emergency"_s, Qt::white).paint(&painter, QRect(-15, -15, 30, 30));
    }

private:
    double m_emphasis = 1.0;
};

// The folded tab at the left edge: the glyph over "מצוקה".
class CollapsedTab final : public QAbstractButton {
public:
    explicit CollapsedTab(QWidget *parent) : QAbstractButton(parent) { setFixedSize(kTabWidth, kTabHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF box(rect());
        const double r = 18;
        shape.moveTo(box.topLeft());
        shape.lineTo(box.right() - r, box.top());
        shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        shape.lineTo(box.right(), box.bottom() - r);
        shape.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
        shape.lineTo(box.bottomLeft());
        shape.closeSubpath();
        painter.fillPath(shape, QColor::fromRgb(AppTheme::kEmergencyTab));
        appIcon(u"emergency"_s, Qt::white).paint(&painter, QRect((width() - 26) / 2, 8, 26, 26));
        QColor text(Qt::white);
        text.setAlphaF(0.95f);
        painter.setPen(text);
        painter.setFont(AppTheme::font(11, QFont::Bold));
        painter.drawText(QRect(0, 36, width(), 22), Qt::AlignCenter, u"מצוקה"_s);
    }
};

QAbstractButton *closeCircle(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(kCloseSide, kCloseSide);
    button->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kText)));
    button->setIconSize(QSize(14, 14));
    AppTheme::setStyle(button, u"QPushButton { background: white; border: none; border-radius: 12px; padding: 0; }"_s);
    auto *shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 70));
    button->setGraphicsEffect(shadow);
    return button;
}

DistressPhotoSharer &sharerOverride()
{
    static DistressPhotoSharer sharer;
    return sharer;
}

// The desktop's way to keep the photo in the user's own storage: a copy
// saved where the user chooses.
QCoro::Task<> saveCopyWhereChosen(QWidget *context, QString path, QString subject, QString)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, subject,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + u'/'
                                       + QFileInfo(path).fileName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return;
    const QString target = dialog->selectedFiles().constFirst();
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(path, target))
        throw AppException(u"לא ניתן לשמור את התמונה במיקום שנבחר"_s);
}

} // namespace

void setDistressPhotoSharerForTests(DistressPhotoSharer sharer)
{
    sharerOverride() = std::move(sharer);
}

ParentGlobalDistressFab::ParentGlobalDistressFab(QWidget *host, TokenSource token)
    : QWidget(host),
      m_host(host),
      m_token(std::move(token))
{
    setObjectName(u"ParentGlobalDistressFab"_s);
    setFixedSize(emergency::kFabArea, emergency::kFabArea);

    auto *dial = new PulseButton(this);
    dial->setObjectName(u"ParentDistressDial"_s);
    dial->setAccessibleName(u"חיוג חירום — מוקדי חירום"_s);
    dial->setToolTip(u"חיוג חירום — מוקדי חירום"_s);
    dial->move(6, 8);
    auto *shadow = new QGraphicsDropShadowEffect(dial);
    QColor glow = QColor::fromRgb(AppTheme::kAlarm);
    glow.setAlphaF(0.55f);
    shadow->setColor(glow);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    dial->setGraphicsEffect(shadow);
    m_dial = dial;

    m_collapse = closeCircle(this);
    m_collapse->setObjectName(u"ParentDistressCollapse"_s);
    m_collapse->setAccessibleName(u"מזעור כפתור מצוקה לשוליים"_s);
    m_collapse->setToolTip(u"מזעור כפתור מצוקה לשוליים"_s);
    m_collapse->move(emergency::kFabArea - kCloseSide, 0);

    m_expand = new CollapsedTab(this);
    m_expand->setObjectName(u"ParentDistressExpand"_s);
    m_expand->setAccessibleName(u"הרחבת כפתור מצוקה"_s);
    m_expand->setToolTip(u"הרחבת כפתור מצוקה"_s);
    m_expand->move(0, 0);
    m_expand->hide();

    // The area takes the pointer: a drag moves the button, a tap presses the
    // button under it.
    for (QAbstractButton *button : {m_dial, m_collapse, m_expand})
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_dial, &QAbstractButton::clicked, this, &ParentGlobalDistressFab::showDial);
    connect(m_collapse, &QAbstractButton::clicked, this, &ParentGlobalDistressFab::collapse);
    connect(m_expand, &QAbstractButton::clicked, this, &ParentGlobalDistressFab::expand);

    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(kPulseMs);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_pulse, &QVariantAnimation::valueChanged, this,
            [dial](const QVariant &value) { dial->setEmphasis(value.toDouble()); });
    // Forward and back without end.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    m_pulse->start();

    if (host)
        host->installEventFilter(this);
    place();
    raise();
}

ParentGlobalDistressFab::~ParentGlobalDistressFab()
{
    m_pulse->disconnect(this);
    m_pulse->stop();
}

bool ParentGlobalDistressFab::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void ParentGlobalDistressFab::dragBy(QPointF delta)
{
    if (m_collapsed)
        return;
    const QSizeF area = m_host ? QSizeF(m_host->size()) : QSizeF();
    m_offset = emergency::clampDragOffset(QPointF(m_offset.x() + delta.x(), m_offset.y() - delta.y()), area);
    place();
}

void ParentGlobalDistressFab::collapse()
{
    m_collapsed = true;
    m_pulse->stop();
    m_dial->hide();
    m_collapse->hide();
    m_expand->show();
    setFixedSize(kTabWidth, kTabHeight);
    place();
}

void ParentGlobalDistressFab::expand()
{
    m_collapsed = false;
    m_offset = QPointF();
    m_expand->hide();
    m_dial->show();
    m_collapse->show();
    setFixedSize(emergency::kFabArea, emergency::kFabArea);
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    place();
}

void ParentGlobalDistressFab::place()
{
    if (!m_host)
        return;
    const int hostHeight = m_host->height();
    if (m_collapsed) {
        move(0, hostHeight - kTabBottom - kTabHeight);
    } else {
        move(int(m_offset.x()) + emergency::kFabMargin,
             hostHeight - int(m_offset.y()) - emergency::kFabMargin - emergency::kFabArea);
    }
    raise();
}

bool ParentGlobalDistressFab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        m_offset = emergency::clampDragOffset(m_offset, QSizeF(m_host->size()));
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ParentGlobalDistressFab::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->globalPosition();
    m_lastMove = m_pressAt;
    m_dragging = false;
    event->accept();
}

void ParentGlobalDistressFab::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_collapsed)
        return;
    if (!m_dragging && (event->globalPosition() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    dragBy(event->globalPosition() - m_lastMove);
    m_lastMove = event->globalPosition();
}

void ParentGlobalDistressFab::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_dragging, false) || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    for (QAbstractButton *button : {m_collapse, m_dial, m_expand}) {
        if (button->isVisible() && button->geometry().contains(at)) {
            button->click();
            return;
        }
    }
}

void ParentGlobalDistressFab::showDial()
{
    showParentDistressDialSheet(this, m_token);
}

QCoro::Task<> showParentDistressDialSheet(QWidget *context, ParentGlobalDistressFab::TokenSource token)
{
    QPointer<QWidget> caller(context);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentDistressDialSheet"_s);
    sheet->setLayoutDirection(Qt::RightToLeft);
    auto *body = ScreenA11y::body(new QWidget(sheet->panel()), u"מוקדי חירום — חיוג מהיר"_s);
    body->setObjectName(u"ParentDistressDialBody"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    auto *dial = new EmergencyQuickDial(body);
    column->addWidget(dial);
    auto *line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @border;"_s);
    column->addWidget(line);
    auto *heading = new QLabel(u"תיעוד אישי"_s, body);
    heading->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(heading, u"color: @emergencyTab; font-size: @fs(15); font-weight: bold;"_s);
    column->addWidget(heading);
    auto *note = new QLabel(u"התמונה נשמרת בטלפון/ענן שלך בלבד — לא נשלחת לשרת המעון."_s, body);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(note);
    QPushButton *capture =
        emergencyWideButton(u"camera"_s, u"צלם לתיעוד (ענן אישי)"_s, u"@emergencyRecord"_s, 15, body);
    capture->setObjectName(u"ParentDistressCapture"_s);
    column->addWidget(capture);
    column->addWidget(emergencyDialWarning(body));
    sheet->content()->addWidget(body);

    QObject::connect(dial, &EmergencyQuickDial::videoRequested, sheet, [sheet, token] {
        const std::optional<QString> current = token ? token() : std::nullopt;
        sheet->finish();
        MdaEmergency::launchVideoOrFallback(current);
    });
    QObject::connect(dial, &EmergencyQuickDial::dialRequested, sheet, [sheet](const QString &number) {
        sheet->finish();
        emergency::launchOwnerEmergencyTel(number);
    });
    QObject::connect(capture, &QPushButton::clicked, sheet, [sheet, caller] {
        sheet->finish();
        if (caller)
            captureParentPhoto(caller);
    });
    co_await BottomSheet::open(context, sheet, u"/parent-distress-dial"_s);
}

QCoro::Task<> captureParentPhoto(QWidget *context)
{
    QPointer<QWidget> caller(context);
    std::optional<PickedImage> picked;
    try {
        ImagePickLimits limits;
        limits.maxWidth = 2048;
        limits.quality = 85;
        picked = co_await ImagePicker::instance().pick(context, ImageSource::camera, limits);
        if (picked && caller) {
            const QDateTime now = QDateTime::currentDateTime();
            const QString stamp = now.toString(u"yyyy-MM-dd"_s) + u' ' + now.toString(u"HH:mm"_s);
            const DistressPhotoSharer sharer = sharerOverride() ? sharerOverride() : saveCopyWhereChosen;
            co_await sharer(context, picked->path, u"תיעוד חירום — "_s + stamp,
                            u"תיעוד אישי מתוך אפליקציית Nuvela — "_s + stamp
                                + u"\n(תמונה לא נשלחה לשרת המעון; שמירה אישית בענן/בגלריה.)"_s);
            if (UiBridge *bridge = UiBridge::instance())
                bridge->showSnackBar(u"בחר/י «שמור בתמונות» או יעד ענן (Drive/iCloud) במסך השיתוף."_s,
                                     SnackKind::success, kShareHintDuration);
        }
    } catch (...) {
        if (caller)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // Only a file the capture itself made goes; a file the user chose is theirs.
    if (picked && picked->temporary && QFile::exists(picked->path)) {
        QFile file(picked->path);
        if (!file.remove()) {
            qCInfo(lcEmergency).noquote()
                << u"[parentDistress/photoCleanup] temp file delete failed — non-critical, OS will clean later: "_s
                    + file.errorString();
        }
    }
}

} // namespace nuvela

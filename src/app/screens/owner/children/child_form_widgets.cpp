/*
 * Builds the controls that the child form is put together from: captioned fields, drop-downs, the
 * round photo button and the card for one contact. The helper functions may create a field without
 * a parent; fieldBox or pair then places it under a box that owns it. The photo button holds a
 * local picture and a network picture and paints the local one first. A contact card splits its
 * state: relationship and flags are written to its contact as the user changes them, while the
 * texts stay in their line edits until the whole contact is asked for.
 */
#include "screens/owner/children/child_form_widgets.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/field_checks.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/network_image_cache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace child_form_ui {

// With no parent given, the field has no owner until it is handed to fieldBox or pair, so a caller
// must pass it on or delete it.
QLineEdit *lineField(const QString &name, const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setMinimumHeight(AppTheme::scaledPx(42));
    return field;
}

QLineEdit *digitsField(const QString &name, const QString &label, Qt::InputMethodHints hints, QWidget *parent)
{
    QLineEdit *field = lineField(name, label, parent);
    field->setInputMethodHints(hints);
    setDirection(field, Direction::digits);
    return field;
}

QComboBox *dropDown(const QString &name, const QString &label, std::span<const LabelRow> rows, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(label);
    box->setMinimumHeight(AppTheme::scaledPx(42));
    // The label is what the user sees and the key travels as item data; showValue and the card's
    // relationship handler both work with the key, so labels can change freely.
    for (const LabelRow &row : rows)
        box->addItem(row.label.toString(), row.key.toString());
    return box;
}

// A value that matches no key makes findData return -1, which leaves the box with nothing
// selected. The blocker keeps this from looking like a change to listeners.
void showValue(QComboBox *box, const QString &value)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(value));
}

// Stacks caption, field and error label, and takes ownership of the field. The error label exists
// even when the caller passes null for error; it then just stays hidden.
QWidget *fieldBox(const QString &label, QWidget *field, QLabel **error, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xxs);
    auto *caption = new QLabel(label, box);
    caption->setObjectName(u"FieldLabel"_s);
    caption->setWordWrap(true);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    auto *message = new QLabel(box);
    message->setObjectName(u"FieldError"_s);
    AppTheme::setStyle(message, u"color: @errorStrong; font-size: @fs(12);"_s);
    // An explicit hide is needed: a child that was never hidden would appear together with its
    // box, and the card's phone check also reads this state.
    message->hide();
    column->addWidget(message);
    if (error)
        *error = message;
    return box;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"SectionNote"_s);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    return label;
}

QWidget *pair(QWidget *first, QWidget *second, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::m);
    first->setParent(row);
    second->setParent(row);
    // Equal stretch splits the width in half, and the top alignment keeps both captions level when
    // an error label makes one side taller.
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

} // namespace child_form_ui

// ---- The photo ----

ChildPhotoButton::ChildPhotoButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"ChildFormPhoto"_s);
    setAccessibleName(u"הקש/י לבחירת תמונת פרופיל"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ChildPhotoButton::setLocalFile(const QString &path)
{
    // A file that can't be read gives a null pixmap, so painting falls back to the network picture
    // or the placeholder.
    m_local = QPixmap(path);
    update();
}

// Shows a cached picture at once, otherwise starts a fetch and paints the placeholder until it
// answers. The same address again does nothing, and an empty one just clears the network picture.
void ChildPhotoButton::setAddress(const QString &url)
{
    if (url == m_address)
        return;
    // The address must change before the abort below, because abort can finish the old reply at
    // once and its callback compares against this value.
    m_address = url;
    m_network = QPixmap();
    if (m_fetch)
        m_fetch->abort();
    if (!url.isEmpty()) {
        m_network = NetworkImageCache::cached(url);
        if (m_network.isNull()) {
            const QPointer<ChildPhotoButton> self(this);
            m_fetch = NetworkImageCache::fetch(url, this, [self, url](const QPixmap &picture) {
                // Drops answers that come too late. If the address went from A to B while A was
                // loading, A's callback still holds A, sees B here and returns; the guarded
                // pointer covers a button that is already gone.
                if (!self || self->m_address != url)
                    return;
                self->m_network = picture;
                self->update();
            });
        }
    }
    update();
}

// Tests the pictures in the same order as paintEvent, so the two must be changed together.
QString ChildPhotoButton::source() const
{
    if (!m_local.isNull())
        return u"local"_s;
    if (!m_network.isNull())
        return u"network"_s;
    return u"placeholder"_s;
}

void ChildPhotoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = QColor::fromRgb(AppTheme::kMain);
    ring.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(QRectF(0, 0, 2 * kRing, 2 * kRing));
    // The picture circle shares its centre with the ring, so the gap between them is the
    // difference of the two radii on every side.
    const qreal inset = kRing - kRadius;
    const QRectF circle(inset, inset, 2 * kRadius, 2 * kRadius);
    const QPixmap &picture = !m_local.isNull() ? m_local : m_network;
    if (!picture.isNull()) {
        NetworkImageCache::paintRound(painter, circle, picture);
    } else {
        painter.setBrush(QColor(AppTheme::kGreyTint));
        painter.drawEllipse(circle);
        const QPixmap person = appIcon(u"person"_s, QColor(AppTheme::kPlaceholderText)).pixmap(48, 48);
        painter.drawPixmap(QPointF(kRing - 24, kRing - 24), person);
    }
    // The badge at the lower end corner (left in a right-to-left page).
    constexpr int badge = 30;
    // Leaves 2 pixels to the widget's edge: left to right, the 30 pixel badge starts at the full
    // width minus 32. The white outline is 2 pixels wide and reaches 1 pixel outside the
    // rectangle, so it still fits.
    const qreal x = layoutDirection() == Qt::RightToLeft ? 2.0 : 2.0 * kRing - badge - 2.0;
    const QRectF badgeRect(x, 2.0 * kRing - badge - 2.0, badge, badge);
    painter.setBrush(QColor::fromRgb(AppTheme::kMain));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(badgeRect);
    painter.drawPixmap(badgeRect.center() - QPointF(8, 8), appIcon(u"camera"_s, Qt::white).pixmap(16, 16));
    // Painted last so that the half-transparent white fades what is already drawn in the circle.
    if (!isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawEllipse(QRectF(0, 0, 2 * kRing, 2 * kRing));
    }
}

// ---- A contact card ----

namespace {

// Ties a flag's key and label to its field in the contact through a member pointer, so one loop
// can build the boxes and another can refresh them.
struct FlagRow {
    QString key;
    QString label;
    bool child_form::Contact::*flag;
};

// The order matters: the card appends its boxes in this order and render pairs box and row by
// index.
const QList<FlagRow> &flagRows()
{
    static const QList<FlagRow> rows{
        {u"can_pickup"_s, u"מורשה לאסוף"_s, &child_form::Contact::canPickup},
        {u"app_access"_s, u"גישה לאפליקציה"_s, &child_form::Contact::appAccess},
        {u"notify_push"_s, u"התראות Push"_s, &child_form::Contact::notifyPush},
        {u"notify_in_app"_s, u"הודעות באפליקציה"_s, &child_form::Contact::notifyInApp},
        {u"full_info"_s, u"גישה למידע מלא"_s, &child_form::Contact::fullInfo},
        {u"emergency_only"_s, u"חירום בלבד"_s, &child_form::Contact::emergencyOnly},
    };
    return rows;
}

} // namespace

ChildContactCard::ChildContactCard(const child_form::Contact &contact, QWidget *parent)
    : QFrame(parent),
      m_contact(contact)
{
    using namespace child_form_ui;
    setObjectName(u"ChildContactCard"_s);
    AppTheme::setStyle(this,
                       u"#ChildContactCard { background: @cardTint; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *top = new QHBoxLayout;
    m_header = new QLabel(this);
    m_header->setObjectName(u"ContactHeader"_s);
    AppTheme::setStyle(m_header, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    top->addWidget(m_header, 1);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(u"ContactDelete"_s);
    m_delete->setIcon(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kErrorStrong)));
    m_delete->setToolTip(u"הסר"_s);
    m_delete->setAccessibleName(u"הסר איש קשר"_s);
    m_delete->setAutoRaise(true);
    // The card doesn't remove itself; it only passes the request on to whoever is connected.
    connect(m_delete, &QToolButton::clicked, this, &ChildContactCard::removeRequested);
    top->addWidget(m_delete);
    column->addLayout(top);

    m_name = lineField(u"ContactName"_s, u"שם מלא"_s);
    m_name->setText(contact.name);
    column->addWidget(fieldBox(u"שם מלא"_s, m_name, nullptr, this));
    m_phone = digitsField(u"ContactPhone"_s, u"טלפון"_s, Qt::ImhDialableCharactersOnly);
    m_phone->setText(contact.phone);
    column->addWidget(fieldBox(u"טלפון"_s, m_phone, &m_phoneError, this));
    connect(m_phone, &QLineEdit::textChanged, this, [this] {
        // Rechecks while typing only if an error is already showing, so a half-typed number isn't
        // marked early but a corrected one clears at once. isHidden is used because it stays false
        // for a shown error even when a parent is collapsed.
        if (!m_phoneError->isHidden())
            checkFields();
    });
    m_relationship = dropDown(u"ContactRelationship"_s, u"קרבה"_s, child_form::relationshipOptions());
    showValue(m_relationship, contact.relationship);
    // activated fires only for a choice made by the user, so showValue can't trigger it. An
    // unknown relationship therefore stays in the contact until the user picks another.
    connect(m_relationship, &QComboBox::activated, this, [this](int index) {
        m_contact.relationship = m_relationship->itemData(index).toString();
        render();
    });
    column->addWidget(fieldBox(u"קרבה"_s, m_relationship, nullptr, this));
    m_other = lineField(u"ContactRelationshipOther"_s, u"פרט קרבה (אחר)"_s);
    m_other->setText(contact.relationshipOther);
    m_otherBox = fieldBox(u"פרט קרבה (אחר)"_s, m_other, nullptr, this);
    column->addWidget(m_otherBox);

    auto *flags = new QWidget(this);
    auto *flow = new FlowLayout(flags, AppTheme::Space::m);
    for (const FlagRow &row : flagRows()) {
        auto *box = new QCheckBox(row.label, flags);
        box->setObjectName(u"ContactFlag_"_s + row.key);
        box->setProperty("flagKey", row.key);
        bool child_form::Contact::*flag = row.flag;
        const bool isAppAccess = row.key == u"app_access";
        // App access goes through the contact's own setter, while the other flags are written
        // directly. The render afterwards reads all flags back, so a box follows if the setter
        // touched its flag too.
        connect(box, &QCheckBox::toggled, this, [this, flag, isAppAccess](bool on) {
            if (isAppAccess)
                m_contact.setAppAccess(on);
            else
                m_contact.*flag = on;
            render();
        });
        flow->addWidget(box);
        m_flags.append(box);
    }
    column->addWidget(flags);
    // Has to come after the loop, since render indexes one box per flag row; it also gives the
    // boxes their first checked state.
    render();
}

// The copy's name, phone and relationship detail are overwritten from the line edits, because
// typing never updates m_contact. The detail is returned even while its box is hidden.
child_form::Contact ChildContactCard::contact() const
{
    child_form::Contact out = m_contact;
    out.name = m_name->text();
    out.phone = m_phone->text();
    out.relationshipOther = m_other->text();
    return out;
}

// Shows or clears the phone error as a side effect, and returns true when no problem was found.
bool ChildContactCard::checkFields()
{
    const std::optional<QString> problem = field_checks::problem(field_checks::Format::phone, m_phone->text());
    m_phoneError->setText(problem.value_or(QString()));
    m_phoneError->setVisible(problem.has_value());
    return !problem;
}

// The position isn't stored, so it must be set again when the card's place in the list changes.
void ChildContactCard::setPosition(int position)
{
    m_header->setText(u"איש קשר "_s + QString::number(position));
}

// Finds the box by the key stored as a property in the constructor; an unknown key gives null.
QCheckBox *ChildContactCard::flagBox(const QString &key) const
{
    for (QCheckBox *box : m_flags)
        if (box->property("flagKey").toString() == key)
            return box;
    return nullptr;
}

void ChildContactCard::render()
{
    m_otherBox->setVisible(m_contact.relationship == u"other");
    const QList<FlagRow> &rows = flagRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Without the blocker, setChecked would emit toggled, and its handler would write to the
        // contact and call render again in the middle of this loop.
        const QSignalBlocker blocker(m_flags.at(i));
        m_flags.at(i)->setChecked(m_contact.*(rows.at(i).flag));
    }
}

} // namespace nuvela

#include "moc_child_form_widgets.cpp"

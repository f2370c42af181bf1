// The body of the card "הגדרות מיקום (GPS)": whether staff clock-in is held
// to the daycare's location, whether a location is required, the allowed
// distance (a field, a slider and preset chips) and the daycare's centre,
// set from the device's position or by dragging the map until the daycare
// lies in the middle of the circle. Everything goes out with the screen's
// automatic save.

#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/attendance/attendance_gps.h"
#include "services/settings/attendance_settings_rules.h"
#include "services/settings/settings_document.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/tile_map_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace gps = attendance_settings;

namespace {

// The slider's span is cut into this many equal steps; a span of 1000 metres, say, would give
// steps of 5 metres.
constexpr int kSliderDivisions = 200;
// The daycare map's camera stays between these zooms.
constexpr int kMapMinZoom = 3;
constexpr int kMapMaxZoom = 19;
const QString kNoCentreWarning = u"לא הוגדר מיקום למעון. יש לעדכן את כתובת המעון בהגדרות הראשיות."_s;

// The map of the daycare's centre: the camera starts at the centre with the
// zoom for the radius, the circle stays in the middle of the view while the
// owner drags, and the end of a drag reports the new centre. A new radius
// re-zooms around the present centre; a new centre moves the camera there.
class DaycareGpsMapState {
public:
    // The parent widget owns the view, this object only watches it. onCentre is tied to the view
    // as well, so it is dropped when the view is destroyed.
    DaycareGpsMapState(GeoPoint centre, qint64 radius, std::function<void(GeoPoint)> onCentre, QWidget *parent)
        : m_given(centre),
          m_radius(radius)
    {
        m_view = new TileMapView(centre, TileMapView::zoomForRadius(double(radius)), parent);
        m_view->setObjectName(u"DaycareGpsMap"_s);
        m_view->setFixedHeight(280);
        m_view->setZoomLimits(kMapMinZoom, kMapMaxZoom);
        m_view->setCircle(centre, double(radius));
        // The radius is read from the state at each move, so a radius set later by update() counts
        // without a new connection. The lambda holds a bare pointer to this state, which is why
        // release() has to cut it before the state is destroyed.
        QObject::connect(m_view, &TileMapView::cameraMoved, m_view,
                         [view = m_view, this](GeoPoint at, int) { view->setCircle(at, double(m_radius)); });
        QObject::connect(m_view, &TileMapView::dragEnded, m_view, std::move(onCentre));
    }
    TileMapView *view() const { return m_view; }
    // The view goes; nothing it still reports reaches this state.
    void release()
    {
        if (!m_view)
            return;
        // deleteLater() leaves the view alive until control is back in the event loop, and a move
        // or drag could still be reported by then. Cutting the connections first keeps such a
        // signal from reaching a destroyed state; hiding the view takes it off the screen without
        // waiting for the deletion.
        QObject::disconnect(m_view, nullptr, nullptr, nullptr);
        m_view->hide();
        m_view->deleteLater();
    }

    // Called for every redraw of the card, so it moves the camera only when the centre or the
    // radius differs from what was given last.
    void update(GeoPoint centre, qint64 radius)
    {
        if (!m_view)
            return;
        // The comparison is with the centre last given, not with the camera, which may be
        // elsewhere in the middle of a drag. A redraw during a drag therefore does not pull the
        // map back.
        const bool moved = !(centre == m_given);
        const bool rezoom = radius != m_radius;
        m_given = centre;
        m_radius = radius;
        // Only a new radius picks a new zoom. With the radius unchanged, the zoom the owner has
        // chosen is kept even if the centre moves.
        const int zoom = rezoom ? TileMapView::zoomForRadius(double(radius)) : m_view->zoom();
        if (moved) {
            m_view->setHome(centre, zoom);
            m_view->moveCamera(centre, zoom);
        } else if (rezoom) {
            // The given centre is unchanged here, so the zoom changes around the point the camera
            // shows now.
            m_view->setHome(m_view->center(), zoom);
            m_view->moveCamera(m_view->center(), zoom);
        }
        // Comes after the camera calls, because the circle is drawn around the centre the view has
        // by then.
        m_view->setCircle(m_view->center(), double(radius));
    }

private:
    // Guarded because the parent widget can delete the view before this state goes; view() then
    // gives null and showMap() builds a new map.
    QPointer<TileMapView> m_view;
    // The centre from the last constructor or update() call, kept to tell a new centre from a mere
    // redraw.
    GeoPoint m_given;
    qint64 m_radius = 0;
};

// The state shared by the handlers of the card, each of which holds it by shared_ptr. That keeps
// this struct alive but not what it points to: values and controls are borrowed from the section's
// context, and the widgets belong to their Qt parents, so they are held by QPointer.
struct GpsCard {
    SettingsValues *values = nullptr;
    SettingsControls *controls = nullptr;
    QPointer<QWidget> body;
    QPointer<QWidget> details;
    QPointer<QSlider> slider;
    QPointer<QLabel> distance;
    QList<QPair<qint64, QPointer<QPushButton>>> chips;
    QPointer<QWidget> mapHolder;
    QPointer<QWidget> warning;
    std::unique_ptr<DaycareGpsMapState> map;

    // The way in for the slider and the chips. The radius is kept as text, the same string the
    // text field is bound to, so it is written first and everything else is redrawn from it before
    // the save is scheduled.
    void setRadiusText(const QString &text)
    {
        values->gpsRadius = text;
        controls->refreshAll();
        show();
        controls->scheduleAutoSave();
    }

    // Redraws the details from values. Only body is checked, so the other widgets must have been
    // put into the card before the first call.
    void show()
    {
        if (!body)
            return;
        details->setVisible(values->gpsClockEnabled);
        const qint64 shown = gps::sliderRadius(values->gpsRadius);
        {
            // Without the blocker setValue() would emit valueChanged, whose handler stores the
            // snapped distance: a typed radius lying between two steps would be overwritten while
            // it is being typed. The inner block ends the silence right after the call.
            const QSignalBlocker quiet(slider);
            slider->setValue(int(shown));
        }
        slider->setToolTip(QString::number(shown) + u" מ׳"_s);
        distance->setText(gps::distanceLine(shown));
        for (const auto &[meters, chip] : std::as_const(chips)) {
            if (!chip)
                continue;
            // Judged by the stored text and not by the slider's figure, which is derived from that
            // text.
            const bool selected = gps::presetSelected(values->gpsRadius, meters);
            chip->setProperty("selected", selected);
            AppTheme::setStyle(chip,
                               selected ? u"QPushButton { background: @main; color: white; font-weight: bold;"
                                          u" border: none; border-bottom: 2px solid rgba(0, 0, 0, 60);"
                                          u" border-radius: 16px; padding: 6px 14px; }"_s
                                        : u"QPushButton { background: #64748B; color: white; font-weight: bold;"
                                          u" border: none; border-radius: 16px; padding: 6px 14px; }"_s);
        }
        showMap();
    }

    // Creates, updates or drops the map. Both coordinates are needed: a latitude without a
    // longitude counts as no centre, which shows the warning and hides the holder.
    void showMap()
    {
        const bool hasCentre = values->gpsCenterLat && values->gpsCenterLng;
        warning->setVisible(!hasCentre);
        mapHolder->setVisible(hasCentre);
        if (!values->gpsClockEnabled || !hasCentre) {
            // The map goes with the switch or the centre.
            if (map)
                map->release();
            // release() has to come before this, because the view's move handler points into the
            // state destroyed here.
            map.reset();
            return;
        }
        const GeoPoint centre{*values->gpsCenterLat, *values->gpsCenterLng};
        const qint64 radius = gps::mapRadius(values->gpsRadius);
        // A living map is updated and not rebuilt, so the zoom the owner has set survives a
        // redraw. A state whose view has been deleted falls through and is replaced.
        if (map && map->view()) {
            map->update(centre, radius);
            return;
        }
        map = std::make_unique<DaycareGpsMapState>(
            centre, radius,
            [this](GeoPoint at) {
                // The end of a drag stores the new centre, then hands it back to the map so that
                // its home position and its last given centre follow. The next show() then sees no
                // move. The rest of the card needs no redraw, since a centre was already there.
                values->gpsCenterLat = at.lat;
                values->gpsCenterLng = at.lng;
                map->update(at, gps::mapRadius(values->gpsRadius));
                controls->scheduleAutoSave();
            },
            mapHolder);
        // The cast is unchecked and relies on gpsLocation() giving the holder a QVBoxLayout. Index
        // 0 puts the map above the line that explains dragging.
        static_cast<QVBoxLayout *>(mapHolder->layout())->insertWidget(0, map->view());
    }
};

// One row of the confirmation: the label in a cell of 110 pixels, the value
// in bold monospace, left to right whatever the screen's direction.
QWidget *gpsInfoRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    setDirection(row, Direction::digits);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto *caption = new QLabel(label, row);
    caption->setFixedWidth(110);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13);"_s);
    line->addWidget(caption);
    auto *shown = new QLabel(value, row);
    shown->setObjectName(u"GpsInfoValue"_s);
    AppTheme::setStyle(shown, u"font-family: monospace; font-weight: bold; font-size: @fs(13); color: @text;"_s);
    line->addWidget(shown, 1);
    return row;
}

// Gives true only for the update button. Cancelling finishes with false, and an answer without a
// value also reads as false through QVariant::toBool(). The fix is read only before the wait, and
// the caller keeps it in its own frame while it awaits this.
QCoro::Task<bool> confirmGpsFix(QWidget *context, const AttendanceGpsFix &fix)
{
    auto *dialog = new DismissibleModalCard(u"עדכון מיקום מעון"_s, u"location"_s);
    dialog->setObjectName(u"GpsConfirmDialog"_s);
    auto *question = new QLabel(u"האם זה המיקום של המעון?"_s, dialog);
    AppTheme::setStyle(question, u"font-weight: bold; font-size: @fs(15); color: @text;"_s);
    dialog->body()->addWidget(question);
    // Seven decimals of a degree of latitude come to about one centimetre on the ground, so the
    // owner sees the position practically unrounded.
    dialog->body()->addWidget(gpsInfoRow(u"קו רוחב (lat)"_s, gps::degrees(fix.lat, 7)));
    dialog->body()->addWidget(gpsInfoRow(u"קו אורך (lng)"_s, gps::degrees(fix.lng, 7)));
    dialog->body()->addWidget(gpsInfoRow(u"דיוק"_s, gps::fixAccuracyText(fix.accuracy)));
    const gps::FixQuality quality = gps::fixQuality(fix.accuracy);
    auto *grade = new QLabel(gps::fixQualityText(quality), dialog);
    grade->setObjectName(u"GpsFixQuality"_s);
    grade->setWordWrap(true);
    // Green is kept for the grade excellent; every other grade gets the orange warning colours,
    // yet the owner may still confirm it.
    AppTheme::setStyle(grade,
                       quality == gps::FixQuality::excellent
                           ? u"background: #E8F5E9; color: #1B5E20; border-radius: 8px; padding: 6px;"_s
                           : u"background: #FFF3E0; color: #E65100; border-radius: 8px; padding: 6px;"_s);
    dialog->body()->addWidget(grade);
    auto *note = new QLabel(u"אישור יעדכן את מרכז ה-GPS להחתמת נוכחות. ניתן לכוון שוב במפה אחר כך."_s, dialog);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    dialog->body()->addWidget(note);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog);
    cancel->setObjectName(u"GpsConfirmCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    auto *confirm = new CustomButton(u"עדכן מיקום"_s, dialog);
    confirm->setObjectName(u"GpsConfirmUpdate"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    const QVariant answer = co_await openPopup(context, dialog, u"/settings/gps-confirm"_s);
    co_return answer.toBool();
}

// The device's position as the daycare's centre, after the owner confirms it.
QCoro::Task<> setGpsCenterFromMyLocation(QPointer<QWidget> body, std::shared_ptr<GpsCard> card)
{
    // Two waits follow, for the fix and for the owner's answer, and the section can be closed
    // during either. The body is therefore checked after each of them before the borrowed values
    // and controls are used.
    auto *progress = new ModalCard(QString(), QString());
    progress->setObjectName(u"GpsLocating"_s);
    auto *row = new QHBoxLayout;
    auto *ring = new ProgressRing(28, 3, progress);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    row->addWidget(ring, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(u"מאתר מיקום GPS…"_s, progress);
    AppTheme::setStyle(title, u"font-weight: bold; font-size: @fs(15); color: @text;"_s);
    texts->addWidget(title);
    auto *wait = new QLabel(u"אנא המתן/י עד 10 שניות. עומד/ת ליד חלון או בחצר?"_s, progress);
    wait->setWordWrap(true);
    AppTheme::setStyle(wait, u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(wait);
    row->addLayout(texts, 1);
    progress->body()->addLayout(row);
    // The locating card may be gone before the fix arrives, so it is removed later through this
    // guarded pointer.
    const QPointer<ModalCard> shownProgress(progress);
    // Not awaited: the card has to stay on screen while the position is being read below.
    openPopup(body, progress, u"/settings/gps-locating"_s);

    const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGpsRobust();
    // Done before the body is checked, so that the locating card is taken down even when the
    // section has been closed meanwhile.
    if (shownProgress)
        if (Navigator *navigator = Navigator::of(shownProgress))
            navigator->remove(shownProgress);
    if (!body)
        co_return;
    // No fix leaves the stored centre as it was and schedules no save.
    if (!fix) {
        UiBridge::snack(u"לא הצלחנו לקרוא את ה-GPS. ודא/י שהאפליקציה מורשית לקבל מיקום, ונסה/י שוב."_s,
                        SnackKind::declined);
        co_return;
    }
    const bool confirmed = co_await confirmGpsFix(body, *fix);
    if (!confirmed || !body)
        co_return;
    // Both halves of the centre are set before the redraw. show() then creates the map if there
    // was no centre so far, or moves the existing camera to the new one.
    card->values->gpsCenterLat = fix->lat;
    card->values->gpsCenterLng = fix->lng;
    card->show();
    card->controls->scheduleAutoSave();
    UiBridge::snack(gps::centreSetMessage(fix->lat, fix->lng), SnackKind::success, std::chrono::milliseconds(3000));
}

} // namespace

QWidget *gpsLocation(SettingsSectionContext &context)
{
    // Shared because the handlers below outlive this function; each captures its own shared_ptr to
    // it.
    auto card = std::make_shared<GpsCard>();
    card->values = &context.values;
    card->controls = &context.controls;
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"GpsSection"_s);
    card->body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Turning this switch off hides the details and drops the map, and turning it on brings them
    // back; the centre and the radius in values stay untouched.
    column->addWidget(controls
                          .switchRow(u"הגבלת מיקום להחתמת עובדים (ברירת מחדל)"_s,
                                     u"תואם ל־gps_clock_enabled בטופס האתר."_s, &values->gpsClockEnabled,
                                     [card] { card->show(); })
                          .row);

    auto *details = new QWidget(body);
    details->setObjectName(u"GpsDetails"_s);
    card->details = details;
    auto *inner = new QVBoxLayout(details);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    inner->addWidget(controls
                         .switchRow(u"חובת GPS לדיווח נוכחות"_s,
                                    u"שדה ב־API (`gps_required`). בטופס ההגדרות באתר אין מתג נפרד — נשמר כאן."_s,
                                    &values->gpsRequired)
                         .row);
    SettingsControls::FieldOptions radius;
    radius.keyboard = SettingsKeyboard::number;
    radius.validator = &gps::validateGpsRadius;
    // Typing only redraws. It does not go through setRadiusText(), which would refresh the very
    // field being edited.
    radius.onChanged = [card](const QString &) { card->show(); };
    inner->addWidget(controls.textField(u"מרחק מקסימלי מותר להחתמה (מ׳)"_s, &values->gpsRadius, u"location"_s, radius));

    auto *distance = new QLabel(details);
    distance->setObjectName(u"GpsDistanceLine"_s);
    distance->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(distance, u"color: @secondaryText; font-size: @fs(13);"_s);
    card->distance = distance;
    inner->addWidget(distance);
    auto *slider = new QSlider(Qt::Horizontal, details);
    slider->setObjectName(u"GpsRadiusSlider"_s);
    slider->setRange(int(gps::kMinRadius), int(gps::kMaxRadius));
    // Kept as a fraction for the snapping below, while the slider's own keyboard and page steps
    // take whole numbers and get it rounded.
    const double step = double(gps::kMaxRadius - gps::kMinRadius) / kSliderDivisions;
    slider->setSingleStep(int(std::round(step)));
    slider->setPageStep(int(std::round(step)));
    card->slider = slider;
    inner->addWidget(slider);
    QObject::connect(slider, &QSlider::valueChanged, slider, [card, step](int value) {
        // The slider stops at its 200 divisions.
        const double divisions = std::round((value - double(gps::kMinRadius)) / step);
        const qint64 snapped = qint64(std::llround(double(gps::kMinRadius) + divisions * step));
        card->setRadiusText(QString::number(snapped));
    });

    auto *chips = new QWidget(details);
    chips->setObjectName(u"GpsRadiusChips"_s);
    auto *flow = new FlowLayout(chips, 8);
    for (const qint64 meters : gps::presetRadii()) {
        auto *chip = new QPushButton(gps::presetLabel(meters), chips);
        chip->setObjectName(u"GpsRadiusChip"_s);
        chip->setProperty("meters", meters);
        chip->setCursor(Qt::PointingHandCursor);
        flow->addWidget(chip);
        // Kept with its distance so that show() can mark the chip that matches the stored radius.
        card->chips.append({meters, chip});
        // A chip stores its exact distance, even one that lies between two slider steps.
        QObject::connect(chip, &QPushButton::clicked, chip,
                         [card, meters] { card->setRadiusText(QString::number(meters)); });
    }
    inner->addWidget(chips);
    inner->addWidget(controls.helperText(u"העיגול הכחול במפה מציג את האזור ממנו ניתן לדווח נוכחות — כמו באתר."_s));

    QPushButton *here = settings_cards::listTile(
        u"GpsUseMyLocation"_s, u"קבע מיקום לפי המיקום שלי כעת"_s,
        u"מומלץ: היכנס/י פיזית למעון ולחץ/י כאן. עוקף תקלות במפה."_s, u"location"_s, AppTheme::kMain,
        [body, card] { setGpsCenterFromMyLocation(body, card); }, details);
    // The selectors match the object name given to the tile above; a change of that name has to be
    // made here too.
    AppTheme::setStyle(here,
                       u"#GpsUseMyLocation { background: #E3F2FD; border: 1px solid #90CAF9; border-radius: 12px; }"
                       u" #GpsUseMyLocation:pressed { background: #BBDEFB; }"_s);
    inner->addWidget(here);

    auto *mapHolder = new QWidget(details);
    mapHolder->setObjectName(u"GpsMapHolder"_s);
    auto *mapColumn = new QVBoxLayout(mapHolder);
    mapColumn->setContentsMargins(0, 4, 0, 0);
    mapColumn->setSpacing(4);
    auto *drag = new QLabel(u"גרור את המפה כדי לכוון את מיקום המעון למרכז העיגול"_s, mapHolder);
    drag->setAlignment(Qt::AlignCenter);
    drag->setWordWrap(true);
    AppTheme::setStyle(drag, u"color: @secondaryText; font-size: @fs(12);"_s);
    mapColumn->addWidget(drag);
    card->mapHolder = mapHolder;
    inner->addWidget(mapHolder);

    auto *warning = new QLabel(u"⚠️ "_s + kNoCentreWarning, details);
    warning->setObjectName(u"GpsNoCentre"_s);
    warning->setWordWrap(true);
    AppTheme::setStyle(warning,
                       u"background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 10px; padding: 10px;"
                       u" color: #E65100; font-size: @fs(13);"_s);
    card->warning = warning;
    inner->addWidget(warning);
    column->addWidget(details);

    // The first redraw comes when every widget is in the card, since show() uses them after
    // checking only the body. It also builds the map if the switch is on and a centre is stored.
    card->show();
    // This callback holds the card too; after the body is destroyed show() returns at once.
    controls.onRefresh([card] { card->show(); });
    return body;
}

} // namespace nuvela::settings_section

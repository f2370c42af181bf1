/*
 * Builds the form for one child from a copy of the child's data, then sends either the edited
 * fields or a new photo to the API. The constructor fills two lookup lists, text fields by body
 * key and allergy chips by code, and save() reads the text fields back through the first. The
 * selected codes are shared state: a chip changes them, the allergy text is rewritten from them,
 * and save() sends both. Saving and photo upload share one busy flag, and either one closes the
 * page with the answer true when it succeeds. Both are coroutines, so they check that the screen
 * still exists after a wait before touching it.
 */
#include "screens/parent/services/parent_edit_child_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/parent/services/parent_services_ui.h"
#include "services/api_service.h"
#include "services/parent/parent_self_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/labels/allergy_catalogue.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace pss = parent_self_service;
namespace ui = parent_services_ui;

namespace {

constexpr qreal kChildAvatarRadius = 50;
constexpr int kChildLabelColumn = 110;

QPlainTextEdit *textArea(const QString &name, const QString &text, int lines, QWidget *parent)
{
    auto *area = new QPlainTextEdit(text, parent);
    area->setObjectName(name);
    // The height grows by 22 pixels a line on a base of 20: three lines give 86, two lines give
    // 64. It is fixed, so longer text scrolls inside the area.
    area->setFixedHeight(20 + 22 * lines);
    return area;
}

// Turns the codes into a one-line JSON array, so the codes a and b become ["a","b"] and no codes
// become []. toJson returns UTF-8 bytes, hence the conversion back to a QString.
QString codesJson(const QStringList &codes)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact));
}

} // namespace

// The child is moved into the member, so everything below reads m_child and not the emptied
// parameter. Widgets go into the column in the order they are added, which is the order on screen.
ParentEditChildScreen::ParentEditChildScreen(AuthProvider *auth, Child child, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_child(std::move(child))
{
    setObjectName(u"ParentEditChildScreen"_s);
    const QString title = u"עריכה — "_s + m_child.fullName();
    auto *outer = page_parts::pageColumn(this, title);
    outer->addWidget(new NuvelaAppBar(title, this));
    QVBoxLayout *column = nullptr;
    // The helper hands back the column through its last argument. The widget that owns this column
    // is the parent for the form's widgets, so they scroll with it.
    QScrollArea *scroll = page_parts::scrollingList(u"ParentEditChildForm"_s, 680, &column);
    column->setSpacing(AppTheme::Space::m);
    QWidget *content = column->parentWidget();
    ScreenA11y::body(scroll, u"עריכת פרטי ילד"_s);
    outer->addWidget(scroll, 1);

    m_photo = ui::photoButton(u"ParentChildPhoto"_s, kChildAvatarRadius, content);
    m_photo->setAccessibleName(u"שינוי תמונת הילד/ה"_s);
    ui::setAvatar(m_photo, m_child.fullName(), m_child.profilePhotoUrl.value_or(QString()), kChildAvatarRadius);
    connect(m_photo, &QPushButton::clicked, this, [this] { pickPhoto(); });
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(u"לחצו לשינוי תמונה"_s, content);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(hint);

    const QList<std::pair<QString, QString>> rows = pss::childReadOnlyRows(m_child);
    m_readOnly = new QFrame(content);
    m_readOnly->setObjectName(u"ParentChildReadOnly"_s);
    // The selector names this one frame by its id. QLabel derives from QFrame, so a plain QFrame
    // rule would draw the border and background around the labels inside as well.
    AppTheme::setStyle(m_readOnly,
                       u"QFrame#ParentChildReadOnly { background: @mainTint; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *box = new QVBoxLayout(m_readOnly);
    box->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *boxHead = new QHBoxLayout;
    auto *lock = new QLabel(m_readOnly);
    lock->setPixmap(appIcon(u"lock"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    auto *boxTitle = new QLabel(u"פרטים שאינם ניתנים לעריכה"_s, m_readOnly);
    AppTheme::setStyle(boxTitle, u"color: @heading; font-weight: bold;"_s);
    boxHead->addWidget(lock);
    boxHead->addWidget(boxTitle, 1);
    box->addLayout(boxHead);
    auto *boxNote = new QLabel(u"לשינוי הפרטים האלה — פנו למנהל/ת המעון."_s, m_readOnly);
    boxNote->setWordWrap(true);
    AppTheme::setStyle(boxNote, u"color: @secondaryText; font-size: @fs(12);"_s);
    box->addWidget(boxNote);
    for (const auto &[label, value] : rows) {
        auto *line = new QHBoxLayout;
        auto *name = new QLabel(label, m_readOnly);
        name->setFixedWidth(kChildLabelColumn);
        AppTheme::setStyle(name, u"color: @secondaryText; font-size: @fs(13);"_s);
        auto *text = new QLabel(value, m_readOnly);
        text->setObjectName(u"ParentChildDetail"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @text; font-weight: 500; font-size: @fs(14);"_s);
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        box->addLayout(line);
    }
    // With no enrolment details to show, the whole box goes, heading and note included, instead of
    // standing there empty.
    m_readOnly->setVisible(!rows.isEmpty());
    column->addWidget(m_readOnly);

    // The starting texts come from the same ChildFields structure that save() fills again, so a
    // new field has to be handled in both places.
    const pss::ChildFields fields = pss::childFieldsOf(m_child);
    // Adds one labelled text field to the column. The key serves twice: as the end of the object
    // name and as the key that field() searches for.
    const auto line = [this, content, column](const QString &key, const QString &label, const QString &text,
                                              bool digits) {
        QLineEdit *edit = ui::lineField(u"ParentChild_"_s + key, label, content);
        edit->setText(text);
        if (digits)
            setDirection(edit, Direction::digits);
        // save() uses the result of field() without a null test, so the keys given here and the
        // keys asked for there must stay identical.
        m_lines.append({key, edit});
        column->addWidget(labelledField(label, edit, content));
    };
    column->addWidget(ui::heading(u"פרטי התקשרות"_s, content));
    line(u"parent_phone"_s, u"טלפון הורה"_s, fields.parentPhone, true);
    line(u"parent_email"_s, u"אימייל הורה"_s, fields.parentEmail, true);
    line(u"address"_s, u"כתובת"_s, fields.address, false);
    line(u"city"_s, u"עיר"_s, fields.city, false);
    column->addWidget(ui::heading(u"איש קשר לחירום"_s, content));
    line(u"emergency_contact"_s, u"שם"_s, fields.emergencyName, false);
    line(u"emergency_phone"_s, u"טלפון"_s, fields.emergencyPhone, true);

    column->addWidget(ui::heading(u"בריאות ואלרגיות"_s, content));
    auto *notice = new QLabel(u"אם אין אלרגיות/בעיות — השאירו ריק או כתבו \"ללא\""_s, content);
    notice->setWordWrap(true);
    AppTheme::setStyle(
        notice, u"QLabel { background: @successNote; color: @successText; border-radius: 10px; padding: 10px; }"_s);
    column->addWidget(notice);
    auto *chipsNote =
        new QLabel(u"סמנו אלרגיות מהרשימה — הטקסט למטה מתעדכן אוטומטית; אפשר לפרט יותר בשדה הטקסט."_s, content);
    chipsNote->setWordWrap(true);
    AppTheme::setStyle(chipsNote, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(chipsNote);

    // The stored codes must be read before the chips are made, because each chip takes its checked
    // state from this list.
    m_codes = pss::childAllergyCodes(m_child.allergiesJson);
    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips);
    for (const LabelRow &row : allergyCatalog()) {
        const QString code = row.key.toString();
        auto *chip = new QPushButton(row.label.toString(), chips);
        chip->setObjectName(u"AllergyChip_"_s + code);
        chip->setProperty("buttonStyle", u"light"_s);
        chip->setCheckable(true);
        // Set before the toggled signal is connected further down. Otherwise a stored allergy
        // would call toggleAllergy() while the allergy text area is still null.
        chip->setChecked(m_codes.contains(code));
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 12px; "
                           u"background: white; font-size: @fs(11); }"
                           u"QPushButton:checked { background: @medicalBadge; border-color: @medicalBadgeBorder; }"_s);
        // The code is captured by value, since the loop variable is gone by the time the parent
        // clicks a chip.
        connect(chip, &QPushButton::toggled, this, [this, code](bool on) { toggleAllergy(code, on); });
        flow->addWidget(chip);
        m_chips.append({code, chip});
    }
    column->addWidget(chips);
    m_allergies = textArea(u"ParentChild_allergies"_s, fields.allergies, 3, content);
    m_health = textArea(u"ParentChild_health_issues"_s, fields.healthIssues, 2, content);
    m_specialNeeds = textArea(u"ParentChild_special_needs"_s, fields.specialNeeds, 2, content);
    column->addWidget(labelledField(u"אלרגיות (טקסט מפורט)"_s, m_allergies, content));
    column->addWidget(labelledField(u"בעיות רפואיות (ריק = ללא)"_s, m_health, content));
    column->addWidget(labelledField(u"צרכים מיוחדים"_s, m_specialNeeds, content));

    m_save = new CustomButton(u"שמירה"_s, content);
    m_save->setObjectName(u"ParentChildSave"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch();
}

// Searches the short list in order with an exact, case-sensitive comparison. An unknown key gives
// null.
QLineEdit *ParentEditChildScreen::field(const QString &bodyKey) const
{
    for (const auto &[key, edit] : m_lines) {
        if (key == bodyKey)
            return edit;
    }
    return nullptr;
}

QPushButton *ParentEditChildScreen::chip(const QString &code) const
{
    for (const auto &[key, button] : m_chips) {
        if (key == code)
            return button;
    }
    return nullptr;
}

// Reached in two ways: from a click, when the chip already shows the new state, and from a direct
// call, when the chip has yet to follow. Either way the code list is changed first, then the chip,
// then the text.
void ParentEditChildScreen::toggleAllergy(const QString &code, bool selected)
{
    // Selecting a code twice keeps one entry, and clearing a code that is not in the list changes
    // nothing.
    if (selected && !m_codes.contains(code))
        m_codes.append(code);
    else if (!selected)
        m_codes.removeAll(code);
    // After a click the states already agree and this is skipped. After a direct call the chip is
    // updated with its signals blocked, or setChecked would emit toggled and enter this method
    // again. A code without a chip is still kept in the list.
    if (QPushButton *button = chip(code); button && button->isChecked() != selected) {
        const QSignalBlocker block(button);
        button->setChecked(selected);
    }
    syncAllergiesLine();
}

// Hands the current text and the codes to the formatter and replaces the whole text with its
// result. When the formatter returns nothing, what the parent wrote stays as it is.
void ParentEditChildScreen::syncAllergiesLine()
{
    if (const std::optional<QString> line = nuvelaFormatAllergiesLine(m_allergies->toPlainText(), codesJson(m_codes)))
        m_allergies->setPlainText(*line);
}

// The flag is what turns away a second save or upload; the button states only show it. The
// accessible name changes too, so a screen reader announces the saving.
void ParentEditChildScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setLoading(busy);
    m_save->setAccessibleName(busy ? u"שומר"_s : u"שמירה"_s);
    m_photo->setEnabled(!busy);
}

// Settles the allergy text first, asking the parent if there is nothing at all, then collects the
// fields, sends them, and closes the page on success. A failed save leaves the page open with the
// entered text in place.
QCoro::Task<> ParentEditChildScreen::save()
{
    QPointer<ParentEditChildScreen> self(this);
    if (m_busy || !m_auth || !m_auth->token())
        co_return;
    // Three cases: no codes and blank text asks for confirmation; at least one code refreshes the
    // text from the codes; text without codes is sent as written. Text of spaces alone counts as
    // blank.
    if (m_codes.isEmpty() && m_allergies->toPlainText().trimmed().isEmpty()) {
        const bool none = co_await confirm_dialog::ask(
            this, u"ParentChildNoAllergiesDialog"_s, u"אלרגיות"_s,
            u"לא סומנו אלרגיות ולא הוזן טקסט. האם לא ידוע לך על אלרגיות אצל הילד/ה? אם כן — יירשם בטופס «לא ידוע לי על אלרגיות»."_s,
            u"חזרה לעריכה"_s, u"אישור — אין לי ידיעה על אלרגיות"_s);
        // The screen test comes first because the dialog may outlast the screen. Going back to
        // editing ends here, before the busy state is set.
        if (!self || !none)
            co_return;
        m_allergies->setPlainText(QString::fromUtf16(pss::kNoKnownAllergies));
    } else if (!m_codes.isEmpty()) {
        syncAllergiesLine();
    }
    // The dialog gave control back to the event loop, so the parent may have signed out or another
    // action may have started since the first check.
    if (!m_auth || !m_auth->token() || m_busy)
        co_return;
    const QString token = *m_auth->token();
    pss::ChildFields fields;
    fields.parentPhone = field(u"parent_phone"_s)->text();
    fields.parentEmail = field(u"parent_email"_s)->text();
    fields.address = field(u"address"_s)->text();
    fields.city = field(u"city"_s)->text();
    fields.emergencyName = field(u"emergency_contact"_s)->text();
    fields.emergencyPhone = field(u"emergency_phone"_s)->text();
    fields.allergies = m_allergies->toPlainText();
    fields.healthIssues = m_health->toPlainText();
    fields.specialNeeds = m_specialNeeds->toPlainText();
    // Set before the request is awaited, so a second click during the wait is turned away by the
    // check at the top.
    setBusy(true);
    bool saved = false;
    try {
        // The local shared pointer keeps the service alive for the whole wait, even if the screen
        // is destroyed meanwhile.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->updateParentChildProfile(token, m_child.id, pss::childDetails(fields, m_codes));
        saved = true;
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure, 4s);
    }
    if (!self)
        co_return;
    // Cleared before the signal, so a listener that asks isBusy() gets false. The signal is sent
    // after a failure too.
    setBusy(false);
    Q_EMIT actionEnded();
    if (!saved)
        co_return;
    UiBridge::snack(u"הפרטים נשמרו"_s, SnackKind::success, 4s);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// Uploads a cropped picture on its own, without the form's fields. On success the page closes as
// after a save, so text edited but not saved is not sent.
QCoro::Task<> ParentEditChildScreen::pickPhoto()
{
    QPointer<ParentEditChildScreen> self(this);
    if (m_busy || !m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    // No file means there is nothing to upload, and the method ends without a message or a signal.
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!self || !file)
        co_return;
    setBusy(true);
    bool uploaded = false;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->uploadParentChildPhoto(token, m_child.id, *file);
        uploaded = true;
    } catch (...) {
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure, 4s);
    }
    // Checked outside the try block because success and failure both arrive here, and the screen
    // may have gone during the upload.
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT actionEnded();
    if (!uploaded)
        co_return;
    UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success, 4s);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

} // namespace nuvela

#include "moc_parent_edit_child_screen.cpp"

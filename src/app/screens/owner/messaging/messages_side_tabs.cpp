/*
 * Provides two tab bodies: a list of reported missing items and a page of message channel tiles
 * that ends in a button to the daycare's settings. The list is drawn from m_entries, which lives
 * as long as the tab; adding and removing change m_entries first and then call render, which
 * rebuilds the rows. A new entry starts in the dialog, where inbox::missingThing checks it,
 * travels through finish as three values in a QVariantList and is put together again in
 * showAddDialog. The channel page is built once in its constructor from a fixed table.
 */
#include "screens/owner/messaging/messages_side_tabs.h"

#include "screens/owner/settings/owner_settings_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kSideGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kBadgeInk = QColor::fromRgba(0xFF388E3C);

// Turns a colour and an opacity from 0 to 1 into the rgba() text a style sheet takes, with alpha
// scaled to 0 to 255 and rounded. kOrange at 0.15 gives 0.15 * 255 = 38.25, so rgba(255, 152, 0,
// 38).
QString sideTint(const QColor &color, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(qRound(alpha * 255));
}

// A 40 px rounded square with a 22 px icon in its middle; one colour serves both the icon and, at
// the opacity given in background, the fill. The parent owns the label.
QLabel *iconBadge(const QString &icon, const QColor &color, double background, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(icon, color).pixmap(22, 22));
    AppTheme::setStyle(badge, u"background: %1; border-radius: 12px;"_s.arg(sideTint(color, background)));
    return badge;
}

// "הוסף פריט חסר": closes with the new entry, or nothing for "ביטול"; a blank
// description keeps it open.
class AddMissingThingDialog : public DismissibleModalCard {
public:
    AddMissingThingDialog() : DismissibleModalCard(u"הוסף פריט חסר"_s, QString())
    {
        setObjectName(u"AddMissingThingDialog"_s);
        setDirection(this, Direction::rightToLeft);
        const QString fieldStyle = u"QLineEdit, QPlainTextEdit { background: @surface; border: 1px solid @border;"
                                   u" border-radius: 10px; padding: 6px 8px; font-size: @fs(14); }"_s;
        m_child = new QLineEdit(this);
        m_child->setObjectName(u"MissingThingChild"_s);
        m_child->setAccessibleName(u"שם הילד/ה"_s);
        AppTheme::setStyle(m_child, fieldStyle);
        body()->addWidget(labelledField(u"שם הילד/ה"_s, m_child, this));
        m_description = new QPlainTextEdit(this);
        m_description->setObjectName(u"MissingThingDescription"_s);
        m_description->setAccessibleName(u"תיאור הפריט החסר"_s);
        m_description->setPlaceholderText(u"למשל: חיתולים, מגבונים, בגדי החלפה..."_s);
        // Otherwise Tab would type a tab character, and keyboard users could not move on to the
        // buttons with it.
        m_description->setTabChangesFocus(true);
        const int line = m_description->fontMetrics().lineSpacing();
        // Room for three lines of text plus 20 px for padding and frame; a line spacing of 17
        // gives 17 * 3 + 20 = 71.
        m_description->setFixedHeight(line * 3 + 20);
        AppTheme::setStyle(m_description, fieldStyle);
        body()->addWidget(labelledField(u"תיאור הפריט החסר"_s, m_description, this));

        auto *cancel = new QPushButton(u"ביטול"_s, this);
        cancel->setObjectName(u"MissingThingCancel"_s);
        AppTheme::setStyle(cancel,
                           u"QPushButton { color: @secondaryText; background: transparent; border: none;"
                           u" font-size: @fs(14); padding: 8px 12px; }"_s);
        m_addButton = new QPushButton(u"הוסף"_s, this);
        m_addButton->setObjectName(u"MissingThingAdd"_s);
        AppTheme::setStyle(m_addButton,
                           u"QPushButton { color: white; background: @main; border: none;"
                           u" border-radius: 10px; font-size: @fs(14); padding: 8px 18px; }"_s);
        actions()->addStretch(1);
        actions()->addWidget(cancel);
        actions()->addWidget(m_addButton);
        // finish without a value leaves the awaiting showAddDialog with no three-part list, so
        // nothing is added.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        connect(m_addButton, &QPushButton::clicked, this, [this] {
            // The time comes from the Clock instance and not straight from the system. The helper
            // returns the entry with its date filled in, or nothing if it rejects the input.
            const std::optional<inbox::MissingThing> entry =
                inbox::missingThing(m_child->text(), m_description->toPlainText(), Clock::instance().now());
            if (!entry) {
                UiBridge::snack(u"נא להזין תיאור פריט"_s);
                return;
            }
            // The order child, description, date is a contract with showAddDialog, which reads the
            // three by position. A fourth value here would fail its size test and the entry would
            // be dropped.
            finish(QVariantList{entry->child, entry->description, entry->date});
        });
    }

private:
    QLineEdit *m_child = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_addButton = nullptr;
};

} // namespace

// ---- missing things ----

MissingThingsTab::MissingThingsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"MissingThingsTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    // No bottom margin here: the list inside the scroll area has its own, so cards scroll right to
    // the tab's edge and the last one still ends with a gap.
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, 0);
    column->setSpacing(AppTheme::Space::s);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"clipboard_text"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24));
    header->addWidget(icon);
    auto *title = new QLabel(u"דברים/חוסרים"_s, this);
    AppTheme::setStyle(title, u"font-size: @fs(18); font-weight: bold; color: @text;"_s);
    header->addWidget(title);
    header->addStretch(1);
    m_add = new QPushButton(u"הוסף פריט"_s, this);
    m_add->setObjectName(u"MissingThingsAdd"_s);
    m_add->setIcon(appIcon(u"add_circle"_s, Qt::white));
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add,
                       u"QPushButton { color: white; background: @main; border: none; border-radius: 10px;"
                       u" font-size: @fs(14); padding: 8px 14px; }"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { showAddDialog(); });
    header->addWidget(m_add);
    column->addLayout(header);
    column->addWidget(wrappedLabel(u"דיווח על חפצים חסרים — חיתולים, מגבונים, אוכל, בגדים"_s,
                                   u"font-size: @fs(13); color: @secondaryText;"_s, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget(scroll);
    // Given rows as its parent, the layout is installed on it; render gets rows back through
    // parentWidget and needs no field for it.
    m_list = new QVBoxLayout(rows);
    m_list->setContentsMargins(0, AppTheme::Space::s, 0, AppTheme::Space::l);
    m_list->setSpacing(AppTheme::Space::s);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    render();
}

void MissingThingsTab::removeEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    // Redrawing renumbers the delete buttons: with three entries, removing index 1 moves the third
    // to index 1, and its new button is bound to 1.
    render();
}

// Clears the layout and rebuilds it from m_entries, either as the empty state or as one card for
// each entry in list order. A change to m_entries must be followed by a call, or the screen and
// the delete buttons go out of step with it.
void MissingThingsTab::render()
{
    page_parts::clearLayout(m_list);
    QWidget *rows = m_list->parentWidget();
    if (m_entries.isEmpty()) {
        auto *empty = new QWidget(rows);
        empty->setObjectName(u"MissingThingsEmpty"_s);
        auto *box = new QVBoxLayout(empty);
        box->setContentsMargins(0, 48, 0, 0);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(u"clipboard_text"_s, QColor(AppTheme::kPlaceholderText)).pixmap(64, 64));
        box->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *none = wrappedLabel(u"אין דיווחים על חוסרים"_s, u"font-size: @fs(16); color: @secondaryText;"_s, empty);
        none->setAlignment(Qt::AlignCenter);
        box->addWidget(none);
        QLabel *hint = wrappedLabel(u"לחצו על \"הוסף פריט\" כדי לדווח על חפץ חסר"_s,
                                    u"font-size: @fs(13); color: @muted;"_s, empty);
        hint->setAlignment(Qt::AlignCenter);
        box->addWidget(hint);
        m_list->addWidget(empty);
        m_list->addStretch(1);
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const inbox::MissingThing &entry = m_entries.at(i);
        auto *card = new QFrame(rows);
        card->setObjectName(u"MissingThingCard"_s);
        // The id selector keeps border and background on the card; a bare rule would pass down to
        // the labels and badge inside.
        AppTheme::setStyle(card,
                           u"#MissingThingCard { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
        row->addWidget(iconBadge(u"warning_2"_s, kOrange, 0.15, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *what = wrappedLabel(entry.description, u"font-weight: 600; color: @text; font-size: @fs(14);"_s, card);
        // The description is typed by the user. QLabel would otherwise guess at rich text, and
        // typed markup would be rendered instead of shown as written.
        what->setTextFormat(Qt::PlainText);
        what->setObjectName(u"MissingThingDescriptionText"_s);
        texts->addWidget(what);
        if (!entry.child.isEmpty()) {
            QLabel *child =
                wrappedLabel(u"ילד/ה: "_s + entry.child, u"color: @secondaryText; font-size: @fs(13);"_s, card);
            child->setTextFormat(Qt::PlainText);
            child->setObjectName(u"MissingThingChildText"_s);
            texts->addWidget(child);
        }
        auto *date = new QLabel(entry.date, card);
        // Digits keep to the right edge under the Hebrew lines.
        date->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        AppTheme::setStyle(date, u"color: @muted; font-size: @fs(11);"_s);
        texts->addWidget(date);
        row->addLayout(texts, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(u"MissingThingDelete"_s);
        remove->setIcon(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kErrorStrong)));
        remove->setToolTip(u"מחיקה"_s);
        remove->setAccessibleName(u"מחיקה"_s);
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        // i is captured by value. It stays right until the list changes, at which point render
        // replaces this button along with the rest.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeEntry(i); });
        row->addWidget(remove, 0, Qt::AlignTop);
        m_list->addWidget(card);
    }
    m_list->addStretch(1);
}

// Opens the dialog and suspends until it closes, then appends what it returned at the end of the
// list. Code after the await runs in a later event, when the tab may be gone.
QCoro::Task<> MissingThingsTab::showAddDialog()
{
    QPointer<MissingThingsTab> self(this);
    auto *dialog = new AddMissingThingDialog;
    // Sent before the await, because nothing below runs until the dialog is closed.
    Q_EMIT dialogOpened(dialog);
    const QVariant answer = co_await openPopup(this, dialog, u"/missing-thing-add"_s);
    const QVariantList fields = answer.toList();
    // An answer that holds no list converts to an empty one, so a cancelled dialog has size 0 and
    // ends here. self is tested before any member is used.
    if (!self || fields.size() != 3)
        co_return;
    m_entries.append({fields.at(0).toString(), fields.at(1).toString(), fields.at(2).toString()});
    render();
    UiBridge::snack(u"הפריט נוסף בהצלחה"_s);
}

// ---- permissions ----

PermissionsTab::PermissionsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"PermissionsTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    // Margins are zero out here and set on the inner column, so the padding scrolls with the
    // content and the scroll bar sits at the edge.
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    auto *title = new QLabel(u"הרשאות הודעות"_s, content);
    AppTheme::setStyle(title, u"font-size: @fs(20); font-weight: bold; color: @text;"_s);
    column->addWidget(title);
    auto *line = new QLabel(u"סטטוס ערוצי התקשורת שלך"_s, content);
    AppTheme::setStyle(line, u"font-size: @fs(14); color: @secondaryText;"_s);
    column->addWidget(line);

    // A further channel takes one more row here; the loop below has no case for a particular tile.
    const struct {
        QString icon;
        QString title;
        QString subtitle;
    } tiles[] = {
        {u"notification"_s, u"התראות Push"_s, u"התראות באפליקציה"_s},
        {u"sms"_s, u"SMS"_s, u"הודעות טקסט לטלפון"_s},
        {u"message"_s, u"הודעות בתוך האפליקציה"_s, u"תור הודעות במסך ייעודי (מנהל/הורה)"_s},
        {u"mail"_s, u"מייל"_s, u"הודעות לכתובת המייל"_s},
    };
    for (const auto &tile : tiles) {
        auto *card = new QFrame(content);
        card->setObjectName(u"PermissionTile"_s);
        AppTheme::setStyle(card,
                           u"#PermissionTile { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        row->addWidget(iconBadge(tile.icon, kSideGreen, 0.12, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(tile.title, card);
        name->setObjectName(u"PermissionTileTitle"_s);
        // A Latin title ("SMS") keeps to the right edge like the Hebrew ones.
        name->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        AppTheme::setStyle(name, u"font-weight: 600; color: @text; font-size: @fs(15);"_s);
        texts->addWidget(name);
        QLabel *subtitle = wrappedLabel(tile.subtitle, u"font-size: @fs(13); color: @secondaryText;"_s, card);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *badge = new QLabel(u"פעיל"_s, card);
        badge->setObjectName(u"PermissionTileBadge"_s);
        // The ink goes in as #388e3c and the fill as rgba(76, 175, 80, 31), since 0.12 * 255 =
        // 30.6 rounds to 31.
        AppTheme::setStyle(
            badge,
            u"color: %1; font-size: @fs(12); font-weight: 600; background: %2;"
            u" border-radius: 10px; padding: 3px 10px;"_s.arg(kBadgeInk.name(), sideTint(kSideGreen, 0.12)));
        row->addWidget(badge);
        column->addWidget(card);
    }

    auto *info = new QFrame(content);
    info->setObjectName(u"PermissionsInfo"_s);
    const QColor accent = QColor::fromRgba(AppTheme::kMain);
    // Both placeholders are filled from the accent in one arg call: 0.06 * 255 = 15.3 gives alpha
    // 15 for the fill, and 0.20 * 255 gives 51 for the stronger border.
    AppTheme::setStyle(info,
                       u"#PermissionsInfo { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           sideTint(accent, 0.06), sideTint(accent, 0.20)));
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(appIcon(u"info_circle"_s, accent).pixmap(20, 20));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(
        wrappedLabel(u"הגדרות ההודעות מוגדרות בהגדרות המעון"_s, u"color: @text; font-size: @fs(14);"_s, info), 1);
    column->addWidget(info);

    m_settings = new QPushButton(u"עבור להגדרות המעון"_s, content);
    m_settings->setObjectName(u"PermissionsSettingsButton"_s);
    m_settings->setIcon(appIcon(u"setting_2"_s, accent));
    m_settings->setMinimumHeight(44);
    m_settings->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_settings,
                       u"QPushButton { background: @surface; color: @main; border: 1px solid @main;"
                       u" border-radius: 12px; font-size: @fs(14); padding: 0 16px; }"_s);
    // The navigator is looked up at the click, not in the constructor, because MessagesScreen
    // builds the tab first and puts it into its widget tree afterwards. If none is found, the
    // click does nothing.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        // The daycare's settings in their ordinary form, as the owner home opens them.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->push(new OwnerSettingsScreen(false), RouteSettings(u"OwnerSettingsScreen"_s));
        }
    });
    column->addWidget(m_settings);
    column->addStretch(1);
    // The scroll area takes ownership of content, with everything built into it above.
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

} // namespace nuvela

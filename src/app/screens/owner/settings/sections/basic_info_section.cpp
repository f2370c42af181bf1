// The body of the card "פרטי מעון": the daycare's logo (a tap replaces it)
// and its identifying details, read-only until "ערוך פרטים" opens the edit
// mode. With PayCall on, the telephone area shows the virtual number and
// the real number, whose change is a request confirmed by a one-time code.

#include "providers/auth_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_identity.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/media/daycare_logo_box.h"
#include "widgets/media/daycare_logo_upload.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Empties the column so that it can be filled again. The redraw may be started by a button inside
// this very column, so widgets are hidden at once but deleted only when control is back in the
// event loop; a direct delete could destroy the sender in the middle of its click. takeAt() hands
// over the layout item, which must be deleted here as well.
void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // A nested layout (the row of buttons) is its own item.
        if (QLayout *nested = item->layout()) {
            // The buttons in the nested row are children of the content widget and not of the
            // layout, so deleting the layout alone would leave them behind. Only one level is
            // unpacked: a layout inside the nested one would need its own pass.
            while (QLayoutItem *inner = nested->takeAt(0)) {
                if (QWidget *widget = inner->widget()) {
                    widget->hide();
                    widget->deleteLater();
                }
                delete inner;
            }
            // Here nested and item are the same object, hence a single delete in each branch.
            delete nested;
        } else {
            delete item;
        }
    }
}

// A read-only line: the icon, a small label over the value ("—" for none).
QWidget *readOnlyInfoTile(const QString &label, const QString &value, const QString &icon, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"BasicInfoTile"_s);
    // Every tile has the same object name, so this property is what tells one from another. The
    // name is shared on purpose by the style rule, whose id selector keeps the background off the
    // labels inside.
    tile->setProperty("detail", label);
    AppTheme::setStyle(tile, u"#BasicInfoTile { background: #F7F9FB; border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(appIcon(icon, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label, tile);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
    auto *shown = new QLabel(value.trimmed().isEmpty() ? u"—"_s : value, tile);
    shown->setObjectName(u"BasicInfoTileValue"_s);
    shown->setWordWrap(true);
    // The value is text typed by a user, so it is shown literally even if it looks like markup.
    // Trimming serves only the test for emptiness: "   " shows the dash, while " a " is shown as
    // stored.
    shown->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(shown, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    texts->addWidget(caption);
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    return tile;
}

// A telephone line with a control at its end; muted for the virtual number.
QWidget *readOnlyPhoneTile(bool muted, const QString &icon, const QString &label, QWidget *trailing,
                           const QString &value, const QString &name, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(name);
    // The object name is spliced into the style as an id selector, for example "#PaycallRealLine {
    // ... }", so the name must be a valid identifier and must match the one set just above.
    // Otherwise the tile gets no background.
    AppTheme::setStyle(
        tile,
        muted ? u"#%1 { background: #F1F3F5; border-radius: 10px; }"_s.arg(name)
              : u"#%1 { background: #EEF4F8; border: 1px solid #7C9EB2; border-radius: 10px; }"_s.arg(name));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(appIcon(icon, muted ? QColor(0x9E, 0x9E, 0x9E) : QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label, tile);
    caption->setWordWrap(true);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
    auto *number = new QLabel(value.trimmed().isEmpty() ? u"—"_s : value, tile);
    number->setObjectName(u"PaycallNumber"_s);
    number->setTextFormat(Qt::PlainText);
    setDirection(number, Direction::digits);
    number->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(number,
                       muted ? u"color: #757575; font-size: @fs(15); font-weight: 600;"_s
                             : u"color: @text; font-size: @fs(15); font-weight: 600;"_s);
    texts->addWidget(caption);
    texts->addWidget(number);
    row->addLayout(texts, 1);
    // The trailing control arrives without a parent and the tile takes ownership of it here. Null
    // is allowed and leaves the end of the row empty.
    if (trailing) {
        trailing->setParent(tile);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return tile;
}

QLabel *basicGreyLine(const QString &text, QWidget *parent)
{
    auto *line = new QLabel(text, parent);
    line->setWordWrap(true);
    AppTheme::setStyle(line, u"color: #757575; font-size: @fs(12);"_s);
    return line;
}

// The button is created without a parent, so the caller must put it into a tile or a layout. It
// shows only an icon, which is why the tooltip also serves as the accessible name.
QToolButton *iconButton(const QString &name, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *paycallDiscoveryBanner(SettingsIdentity *identity, QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(u"PaycallDiscoveryBanner"_s);
    AppTheme::setStyle(banner,
                       u"#PaycallDiscoveryBanner { background: #F3F7FA; border: 1px solid #D5E2EA;"
                       u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(banner);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *glyph = new QLabel(banner);
    glyph->setPixmap(appIcon(u"phone"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    top->addWidget(glyph, 0, Qt::AlignTop);
    auto *title = new QLabel(u"מספר וירטואלי למעון — כדאי להכיר"_s, banner);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(14); font-weight: bold;"_s);
    top->addWidget(title, 1);
    column->addLayout(top);
    auto *text = new QLabel(u"במערכת PayCall נקבל מספר וירטואלי שמוצג ללקוחות במקום הנייד האישי, עם מעקב שיחות, הקלטה, "
                            u"ניתוב חכם, והפרדה מלאה בין נייד אישי לעסקי. אם תחליפו נייד, המספר שהלקוחות מכירים "
                            u"יישאר זהה. השירות כבוי כרגע במעון הזה."_s,
                            banner);
    text->setWordWrap(true);
    AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(text);
    auto *more = new QPushButton(u"למדו עוד על PayCall"_s, banner);
    more->setObjectName(u"PaycallLearnMore"_s);
    more->setProperty("buttonStyle", u"text"_s);
    more->setCursor(Qt::PointingHandCursor);
    // The click handler holds a guarded pointer, because the banner does not own the identity
    // object and cannot assume that it outlives the button. The other buttons of this section
    // follow the same pattern.
    const QPointer<SettingsIdentity> held(identity);
    QObject::connect(more, &QPushButton::clicked, more, [held] {
        if (held)
            held->showPaycallInfo();
    });
    column->addWidget(more, 0, Qt::AlignTrailing);
    return banner;
}

// The telephone area of both modes.
void addPhoneFields(QVBoxLayout *column, SettingsSectionContext &context, bool editing, QWidget *parent)
{
    SettingsValues &values = context.values;
    SettingsIdentity *identity = context.screen->identity();
    const QPointer<SettingsIdentity> held(identity);
    // With PayCall on, both modes get the same two lines and the function returns early, so the
    // editing flag has no effect and values.phone is not offered for editing. With it off, the
    // flag picks a text field or a read-only tile, and the banner about the service follows in
    // either case.
    if (values.paycallActive) {
        QToolButton *info = iconButton(u"PaycallInfoButton"_s, u"info_circle"_s, u"מה זה נותן לי?"_s);
        QObject::connect(info, &QToolButton::clicked, info, [held] {
            if (held)
                held->showPaycallInfo();
        });
        column->addWidget(readOnlyPhoneTile(true, u"phone"_s, u"המספר הוירטואלי שלך (מוצג ללקוחות)"_s, info,
                                            values.paycallVirtualPhone, u"PaycallVirtualLine"_s, parent));
        column->addWidget(basicGreyLine(u"זהו המספר שמופיע ללקוחות ובאתר. הוא מקושר למערכת PayCall ולכן מאפשר מעקב "
                                        u"שיחות, הקלטה, ניתוב חכם וקבלת SMS. אין לשנות אותו — הוא נשאר קבוע גם "
                                        u"כשמחליפים את הנייד האישי."_s,
                                        parent));
        QWidget *trailing = nullptr;
        // While a change of the real number is pending, a badge takes the place of the edit
        // button, so a second request cannot be started from this line. The key must match the one
        // SettingsIdentity keeps in its pending set.
        if (identity->pending().contains(u"paycall_real_phone"_s)) {
            auto *waiting = new QLabel(u"ממתין לאישור"_s);
            waiting->setObjectName(u"PaycallRealPending"_s);
            AppTheme::setStyle(waiting,
                               u"color: #E65100; font-size: @fs(12); font-weight: 600;"
                               u" background: #FFF3E0; border-radius: 8px; padding: 2px 8px;"_s);
            trailing = waiting;
        } else {
            QToolButton *edit = iconButton(u"PaycallRealEdit"_s, u"edit"_s, u"בקשת שינוי המספר האמיתי"_s);
            QObject::connect(edit, &QToolButton::clicked, edit, [held] {
                if (held)
                    held->changeRealPhoneFlow();
            });
            trailing = edit;
        }
        column->addWidget(readOnlyPhoneTile(false, u"phone"_s, u"המספר האמיתי שלך (יעד הניתוב)"_s, trailing,
                                            values.paycallRealPhone, u"PaycallRealLine"_s, parent));
        column->addWidget(basicGreyLine(u"אליו מנותבות השיחות מהמספר הוירטואלי. לא מומלץ לשנות — שינוי שגוי עלול לפגוע "
                                        u"במנוי. אם בכל זאת צריך, לחיצה על העריכה תפתח תהליך מאובטח עם אימות בקוד "
                                        u"ואישור מנהל, והמספר הוירטואלי יישאר זהה."_s,
                                        parent));
        return;
    }
    if (editing) {
        SettingsControls::FieldOptions phone;
        phone.keyboard = SettingsKeyboard::phone;
        // Identifying details must not be saved while they are being typed; they wait for the
        // explicit commit of the edit mode.
        phone.autoSave = false;
        column->addWidget(context.controls.textField(u"טלפון"_s, &values.phone, u"phone"_s, phone));
    } else {
        column->addWidget(readOnlyInfoTile(u"טלפון"_s, values.phone, u"phone"_s, parent));
    }
    column->addWidget(paycallDiscoveryBanner(identity, parent));
}

// The tiles take their text when they are built and do not follow later changes in the values.
// They are brought up to date only when the whole content is filled again. The edit button asks
// SettingsIdentity to switch the mode and draws nothing itself.
void addReadOnly(QVBoxLayout *column, SettingsSectionContext &context, QWidget *parent)
{
    SettingsValues &values = context.values;
    column->addWidget(readOnlyInfoTile(u"שם המעון"_s, values.name, u"home"_s, parent));
    column->addWidget(readOnlyInfoTile(u"כתובת"_s, values.address, u"location"_s, parent));
    addPhoneFields(column, context, false, parent);
    column->addWidget(readOnlyInfoTile(u"אימייל"_s, values.email, u"mail"_s, parent));
    column->addWidget(readOnlyInfoTile(u"שם מנהל/ת"_s, values.manager, u"manager"_s, parent));

    auto *notice = new QFrame(parent);
    notice->setObjectName(u"BasicInfoReadOnlyNotice"_s);
    AppTheme::setStyle(notice, u"#BasicInfoReadOnlyNotice { border: 1px solid #D5E2EA; border-radius: 12px; }"_s);
    auto *noticeColumn = new QVBoxLayout(notice);
    noticeColumn->setContentsMargins(12, 10, 12, 10);
    noticeColumn->setSpacing(8);
    auto *text = new QLabel(u"הפרטים המזהים מוצגים כאן לתצוגה בלבד כדי למנוע שינוי בטעות. השם, הכתובת, הטלפון, המייל "
                            u"ושם המנהל משפיעים על חשבוניות, דוחות, מיילים ללקוחות וסליקה. לחצו כדי לערוך, השמירה "
                            u"תתבצע רק אחרי אישור מפורש בדיאלוג."_s,
                            notice);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(13);"_s);
    noticeColumn->addWidget(text);
    auto *edit = new CustomButton(u"ערוך פרטים"_s, notice);
    edit->setObjectName(u"BasicInfoEdit"_s);
    const QPointer<SettingsIdentity> held(context.screen->identity());
    QObject::connect(edit, &QPushButton::clicked, edit, [held] {
        if (held)
            held->enterEditMode();
    });
    noticeColumn->addWidget(edit);
    column->addSpacing(4);
    column->addWidget(notice);
}

// The fields are given the addresses of the same values that the read-only tiles show, with auto
// save turned off for each of them. Leaving the mode goes through cancelEdit() or commitEdit() of
// SettingsIdentity, so restoring or saving is decided there and not in these widgets.
void addEditable(QVBoxLayout *column, SettingsSectionContext &context, QWidget *parent)
{
    SettingsValues &values = context.values;
    SettingsControls &controls = context.controls;
    auto *amber = new QLabel(u"מצב עריכה פעיל. השינויים יישמרו רק לאחר לחיצה על \"סיים עריכה\" ואישור."_s, parent);
    amber->setObjectName(u"BasicInfoEditNotice"_s);
    amber->setWordWrap(true);
    AppTheme::setStyle(amber,
                       u"background: #FFF8E1; border: 1px solid #FFCA28; border-radius: 10px; padding: 8px 10px;"
                       u" color: #7A5B00; font-size: @fs(13);"_s);
    column->addWidget(amber);
    column->addSpacing(6);
    SettingsControls::FieldOptions plain;
    plain.autoSave = false;
    // Copied from plain so that the e-mail field keeps auto save off as well; a fresh FieldOptions
    // would need that set again.
    SettingsControls::FieldOptions mail = plain;
    mail.keyboard = SettingsKeyboard::email;
    column->addWidget(controls.textField(u"שם המעון"_s, &values.name, u"home"_s, plain));
    column->addWidget(controls.textField(u"כתובת"_s, &values.address, u"location"_s, plain));
    addPhoneFields(column, context, true, parent);
    column->addSpacing(6);
    column->addWidget(controls.textField(u"אימייל"_s, &values.email, u"mail"_s, mail));
    column->addWidget(controls.textField(u"שם מנהל/ת"_s, &values.manager, u"manager"_s, plain));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new QPushButton(u"ביטול"_s, parent);
    cancel->setObjectName(u"BasicInfoCancel"_s);
    cancel->setProperty("buttonStyle", u"outlined"_s);
    auto *done = new CustomButton(u"סיים עריכה"_s, parent);
    done->setObjectName(u"BasicInfoCommit"_s);
    const QPointer<SettingsIdentity> held(context.screen->identity());
    QObject::connect(cancel, &QPushButton::clicked, cancel, [held] {
        if (held)
            held->cancelEdit();
    });
    QObject::connect(done, &QPushButton::clicked, done, [held] {
        if (held)
            held->commitEdit();
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(done, 1);
    // This row is the one nested layout in the column, the case that clearColumn() handles
    // separately.
    column->addLayout(buttons);
}

// The logo box, made again only when the address changes.
class BasicInfoLogo : public QWidget {
public:
    BasicInfoLogo(OwnerSettingsScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        setObjectName(u"BasicInfoLogo"_s);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 4, 0, 0);
        // The provider's signal covers more than the logo, so refresh() does its own comparison.
        // Without a provider there is nothing to listen to, but the call below still builds a box,
        // with an empty address.
        if (AuthProvider *auth = screen->auth())
            connect(auth, &AuthProvider::changed, this, [this] { refresh(); });
        refresh();
    }

    DaycareLogoBox *box() const { return m_box; }

private:
    // Gives an empty string when the screen is gone, when it has no provider or when no logo is
    // set; refresh() treats the three alike.
    QString address() const
    {
        AuthProvider *auth = m_screen ? m_screen->auth() : nullptr;
        return auth ? auth->daycareLogoUrl().value_or(QString()) : QString();
    }

    void refresh()
    {
        const QString url = address();
        // An unchanged address keeps the present box. The test for m_box matters on the first
        // call: m_shown is still empty then, and a daycare without a logo would otherwise never
        // get a box to tap.
        if (m_box && url == m_shown)
            return;
        m_shown = url;
        if (m_box) {
            m_box->hide();
            m_box->deleteLater();
        }
        const QPointer<OwnerSettingsScreen> screen(m_screen);
        // Runs on a tap. The screen, the provider and the token are looked up at that moment, so a
        // token renewed since the box was built is the one used, and without a token nothing
        // happens. The upload finishes later, so the provider is guarded once more before the new
        // address is stored in it. The picture itself changes through refresh(), once the provider
        // reports the new address.
        m_box = new DaycareLogoBox(url, DaycareLogoBox::kWidth, DaycareLogoBox::kHeight, [screen] {
            AuthProvider *auth = screen ? screen->auth() : nullptr;
            if (!auth || !auth->token())
                return;
            const QPointer<AuthProvider> holder(auth);
            pickAndUploadDaycareLogo(screen, *auth->token(), [holder](const QString &logo, bool) {
                if (holder)
                    holder->patchDaycareLogoUrl(logo);
            });
        });
        m_box->setParent(this);
        m_box->setObjectName(u"BasicInfoLogoBox"_s);
        m_row->addStretch();
        m_row->addWidget(m_box);
        m_row->addStretch();
        // A child added to a parent that is already on screen starts hidden, so a replacement box
        // has to be shown explicitly.
        m_box->setVisible(true);
        // Only the box and its two stretches stay.
        while (m_row->count() > 3) {
            QLayoutItem *item = m_row->takeAt(0);
            delete item;
        }
    }

    QPointer<OwnerSettingsScreen> m_screen;
    QHBoxLayout *m_row = nullptr;
    QPointer<DaycareLogoBox> m_box;
    // The address the present box was built for, compared in refresh() to decide whether a new box
    // is needed.
    QString m_shown;
};

} // namespace

// Puts the logo and its caption in a fixed outer column and the details in an inner widget that is
// emptied and filled again. Redrawing the details therefore leaves the logo box alone.
QWidget *basicInfo(SettingsSectionContext &context)
{
    auto *body = new QWidget;
    body->setObjectName(u"BasicInfoSection"_s);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    outer->addWidget(new BasicInfoLogo(context.screen, body));
    auto *caption = new QLabel(u"לחצו לשינוי תמונת מעון"_s, body);
    caption->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(caption, u"color: #757575; font-size: @fs(12);"_s);
    outer->addWidget(caption);
    auto *modes = new QWidget(body);
    modes->setObjectName(u"BasicInfoContent"_s);
    auto *column = new QVBoxLayout(modes);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    outer->addWidget(modes);

    // The content is drawn again whenever the mode, the pending set or the
    // stored record changes; the values themselves are the screen's.
    auto shared = std::make_shared<SettingsSectionContext>(context);
    // The lambda is copied into two connections that outlive the context parameter, so it holds a
    // shared copy of the context. The mode is asked for on each run and not remembered here, so
    // the same lambda serves both signals.
    const auto fill = [modes, column, shared] {
        clearColumn(column);
        if (shared->screen->identity()->isEditing())
            addEditable(column, *shared, modes);
        else
            addReadOnly(column, *shared, modes);
        // Shown now, not on the layout's next turn, so the new content is
        // there for whatever the same step does next.
        for (int i = 0; i < column->count(); ++i)
            if (QWidget *widget = column->itemAt(i)->widget())
                widget->setVisible(true);
    };
    fill();
    // Using modes as the context object ends both connections when that widget is destroyed, so
    // fill cannot run on a column that no longer exists.
    QObject::connect(context.screen->identity(), &SettingsIdentity::changed, modes, fill);
    QObject::connect(context.screen, &OwnerSettingsScreen::recordApplied, modes, fill);
    return body;
}

} // namespace nuvela::settings_section

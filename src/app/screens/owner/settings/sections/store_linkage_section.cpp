// The body of the card "שיוך מעון (WPSL)": what ties the daycare to its page
// in the web site's store locator, read-only: the post's id, its author and
// the public page with a button that opens it.

#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/platform/url_launcher.h"
#include "services/settings/settings_links.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

QWidget *storeLinkageLine(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"StoreLinkageLine"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto *caption = new QLabel(label, row);
    caption->setWordWrap(true);
    caption->setFixedWidth(140);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13); font-weight: bold;"_s);
    auto *shown = new QLabel(value, row);
    shown->setObjectName(u"StoreLinkageValue"_s);
    shown->setWordWrap(true);
    AppTheme::setStyle(shown, u"color: @text; font-size: @fs(14);"_s);
    line->addWidget(caption, 0, Qt::AlignTop);
    line->addWidget(shown, 1);
    return row;
}

QLabel *storeGreyText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: #757575; font-size: @fs(12);"_s);
    return label;
}

// Opens the page when it reads as a web address the system can open;
// otherwise nothing happens.
void openStorePage(const QString &address)
{
    // Both checks must pass before anything is opened, and the system is asked about the address
    // only once it has counted as an external web address.
    const QUrl url = settings_links::webAddressOf(address);
    UrlLauncher &launcher = UrlLauncher::instance();
    if (settings_links::isExternalWebAddress(url) && launcher.canOpen(url))
        launcher.open(url);
}

// The lines of one record, or "טוען…" before there is one.
void fillStoreLinkage(QWidget *body, const std::optional<DaycareSettings> &record)
{
    // The cast finds the column that storeLinkage gave the body, so the body must have its
    // QVBoxLayout before the first call; the result is used without a null check.
    QVBoxLayout *column = qobject_cast<QVBoxLayout *>(body->layout());
    // Taking item 0 until takeAt returns null empties the column, so a refill never stacks new
    // lines under old ones. Spacing items have no widget, hence the test. deleteLater puts off the
    // destruction until control is back in the event loop, which lets a widget finish any call it
    // is still in.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // takeAt hands the item over to the caller, so it has to be deleted here. Deleting the
        // item does not delete its widget, which is why the widget is dealt with separately.
        delete item;
    }
    if (!record) {
        auto *loading = new QLabel(u"טוען…"_s, body);
        loading->setObjectName(u"StoreLinkageLoading"_s);
        column->addWidget(loading);
        return;
    }
    column->addWidget(storeLinkageLine(u"מזהה מעון (פוסט Store Locator)"_s, QString::number(record->daycareId), body));
    column->addWidget(storeLinkageLine(u"מזהה מחבר פוסט (WordPress)"_s, QString::number(record->postAuthor), body));
    // A missing link, an empty one and one of blanks only all end as the empty string: "  " is
    // trimmed to "" and takes the branch without a button.
    const QString permalink = record->storePermalink.value_or(QString()).trimmed();
    if (!permalink.isEmpty()) {
        auto *address = new QLabel(permalink, body);
        address->setObjectName(u"StoreLinkagePermalink"_s);
        address->setWordWrap(true);
        // The label stays read-only, but the address can be selected with mouse or keyboard and
        // copied.
        address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setDirection(address, Direction::digits);
        AppTheme::setStyle(address, u"color: @text; font-size: @fs(13);"_s);
        column->addWidget(address);
        auto *open = new QPushButton(u"פתיחת עמוד המעון באתר"_s, body);
        open->setObjectName(u"StoreLinkageOpen"_s);
        open->setProperty("buttonStyle", u"outlined"_s);
        open->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgb(AppTheme::kMain)));
        open->setCursor(Qt::PointingHandCursor);
        // The address is captured by value, so the press does not depend on the record still being
        // there. A refill makes a new button that holds the new address.
        QObject::connect(open, &QPushButton::clicked, open, [permalink] { openStorePage(permalink); });
        column->addWidget(open, 0, Qt::AlignLeading);
    } else {
        column->addWidget(
            storeGreyText(u"אין קישור ציבורי — לבדוק שיוך מעון ב-Store Locator."_s, u"StoreLinkageNoLink"_s, body));
    }
    column->addSpacing(6);
    column->addWidget(
        storeGreyText(u"שם, כתובת וטלפון נשמרים גם ב-meta של עמוד המעון (WPSL) בעת שמירה מהאפליקציה. שינויים "
                      u"בשאר השדות נשלחים לשרת אוטומטית כ־שנייה אחרי עריכה (או בלחיצה על «שמירה»)."_s,
                      u"StoreLinkageNote"_s, body));
}

} // namespace

// Builds the body without a parent, so the caller must place or own it. It is filled at once from
// the record at hand, and later refilled when the provider reports a change that touches these
// lines.
QWidget *storeLinkage(SettingsSectionContext &context)
{
    auto *body = new QWidget;
    body->setObjectName(u"StoreLinkageSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The lines follow the record the holder last read (each save reads it again).
    struct Shown {
        // Tells "no record yet" from a record whose fields are all zero or empty: {false, 0, 0,
        // ""} is not equal to {true, 0, 0, ""}, so the loading text gives way even to a blank
        // record.
        bool loaded = false;
        qint64 daycare = 0;
        qint64 author = 0;
        QString permalink;
        // The generated comparison covers each field. A further record value shown in the lines
        // must be added to this struct and to shownOf, or a change of it alone would not redraw
        // them.
        bool operator==(const Shown &) const = default;
    };
    auto shownOf = [](const std::optional<DaycareSettings> &record) {
        return record ? Shown{true, record->daycareId, record->postAuthor, record->storePermalink.value_or(QString())}
                      : Shown{};
    };
    const std::optional<DaycareSettings> record = context.record();
    fillStoreLinkage(body, record);
    // Without a screen or an owner there is nothing to listen to, and the body keeps its first
    // content.
    if (OwnerProvider *owner = context.screen ? context.screen->owner() : nullptr) {
        // Starts from the same record the lines were just filled from, so a signal that brings no
        // difference does nothing. The shared pointer lets the lambda update the value it compares
        // with, since its own captures are const.
        auto last = std::make_shared<Shown>(shownOf(record));
        // The body is the context object of the connection, so the connection ends when the body
        // is destroyed and no refill can reach a dead widget.
        QObject::connect(owner, &OwnerProvider::changed, body, [body, owner, last, shownOf] {
            const Shown now = shownOf(owner->settings());
            // The signal also comes for changes these lines do not show. Skipping those keeps the
            // widgets, and with them a text selection in the address. An author going from 7 to 9
            // redraws; a change elsewhere in the settings does not.
            if (now == *last)
                return;
            *last = now;
            fillStoreLinkage(body, owner->settings());
        });
    }
    return body;
}

} // namespace nuvela::settings_section

/*
 * Turns expense data into the text, colours, icons and small labels that the expense pages share.
 * The functions keep nothing between calls except the table in glyph(), which is built on its
 * first use. Category colours and icons come from the built-in categories, and statusBadge() takes
 * its tone from statusColor(), so a status has one colour wherever it is asked for here. The tile
 * and the badge also carry their values as dynamic properties, readable without parsing the style
 * or the pixmap.
 */
#include "screens/expense/expense_view_parts.h"

#include "models/expense_categories.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/list_parts.h"

#include <QHash>
#include <QLabel>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::expense_view {

// Rounds to two decimals, so 1234.567 reads 1,234.57. The sign is appended as plain text, so it
// follows the number whatever currency layout the locale would choose.
QString money(double amount)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(amount, 'f', 2) + u" ₪"_s;
}

// An invalid date gives an empty string, and the date is written in the zone `when` already
// carries.
QString dayText(const QDateTime &when)
{
    return when.toString(u"dd/MM/yyyy"_s);
}

QIcon glyph(const QString &materialName, const QColor &color)
{
    // The bundled set is smaller than the names the tables use: each name
    // goes to the nearest glyph there.
    static const QHash<QString, QString> nearest{
        {u"money"_s, u"money"_s},
        {u"phone_android"_s, u"phone"_s},
        {u"account_balance_wallet"_s, u"card"_s},
        {u"g_mobiledata"_s, u"phone"_s},
        {u"apple"_s, u"phone"_s},
        {u"local_fire_department"_s, u"flash"_s},
        {u"credit_card"_s, u"card"_s},
        {u"account_balance"_s, u"briefcase"_s},
        {u"receipt_long"_s, u"document_text"_s},
        {u"receipt"_s, u"document"_s},
        {u"money_off"_s, u"money"_s},
        {u"description"_s, u"document_text"_s},
        {u"article"_s, u"clipboard_text"_s},
        {u"local_shipping"_s, u"car"_s},
        {u"shopping_cart"_s, u"shopping_cart"_s},
        {u"cancel"_s, u"cancel"_s},
        {u"undo"_s, u"undo"_s},
        {u"notification_important"_s, u"notification_important"_s},
        {u"folder"_s, u"folder_open"_s},
        {u"pending"_s, u"hourglass"_s},
        {u"check_circle"_s, u"tick_circle"_s},
        {u"cloud_done"_s, u"cloud"_s},
        {u"error"_s, u"error"_s},
        {u"family_restroom"_s, u"family"_s},
        {u"attach_money"_s, u"money"_s},
        {u"home_work"_s, u"home"_s},
        {u"bolt"_s, u"flash"_s},
        {u"water_drop"_s, u"cup"_s},
        {u"people"_s, u"people"_s},
        {u"savings"_s, u"money"_s},
        {u"security"_s, u"shield_tick"_s},
        {u"shield"_s, u"shield_tick"_s},
        {u"calculate"_s, u"calculator"_s},
        {u"groups"_s, u"profile_2user"_s},
        {u"restaurant"_s, u"restaurant"_s},
        {u"home"_s, u"home"_s},
        {u"real_estate_agent"_s, u"home"_s},
        {u"local_hospital"_s, u"health"_s},
        {u"school"_s, u"book_1"_s},
        {u"checkroom"_s, u"person"_s},
        {u"directions_car"_s, u"car"_s},
        {u"movie"_s, u"videocam"_s},
        {u"keyboard_control"_s, u"more_vert"_s},
        {u"category"_s, u"category"_s},
    };
    // A name outside the table falls back to the "category" glyph, while "pending", for example,
    // becomes "hourglass". A new table or category icon therefore needs an entry above to get its
    // own picture.
    return appIcon(nearest.value(materialName, u"category"_s), color);
}

std::optional<ExpenseCategory> builtInCategory(const Expense &expense)
{
    // A missing category id is looked up as 0, so such an expense has no category only as long as
    // no built-in one uses id 0.
    return DefaultCategories::findById(expense.categoryId.value_or(0));
}

QLabel *categoryTile(const std::optional<ExpenseCategory> &category, DocumentType type, int size, bool round,
                     QWidget *parent)
{
    const QColor color = category ? QColor::fromRgba(category->color) : QColor(0x9E, 0x9E, 0x9E);
    // The tint keeps the colour and lowers only its alpha: the grey 9E9E9E at 20 % becomes
    // #339e9e9e.
    QColor tint = color;
    tint.setAlphaF(0.2f);
    auto *tile = new QLabel(parent);
    tile->setObjectName(u"ExpenseCategoryTile"_s);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setProperty("tileColor", color);
    tile->setProperty("tileIcon", category ? category->icon : icon(type));
    // Integer arithmetic for 55 % of the tile: 44 * 11 / 20 gives 24 pixels.
    const int iconSize = size * 11 / 20;
    tile->setPixmap(glyph(category ? category->icon : icon(type), color).pixmap(iconSize, iconSize));
    // The selector depends on the object name set above. HexArgb keeps the alpha, which the plain
    // name() would drop and so paint a solid tile. A round tile of 44 gets a radius of 22, a
    // square one 8.
    AppTheme::setStyle(tile,
                       u"QLabel#ExpenseCategoryTile { background: %1; border-radius: %2px; }"_s.arg(
                           tint.name(QColor::HexArgb), QString::number(round ? size / 2 : 8)));
    return tile;
}

QColor statusColor(ExpenseStatus status)
{
    return QColor::fromRgba(color(status));
}

QLabel *statusBadge(ExpenseStatus status, QWidget *parent)
{
    const QColor tone = statusColor(status);
    QLabel *badge = list_parts::statusBadge(label(status), tone, u"ExpenseStatusBadge"_s, parent);
    QColor tint = tone;
    tint.setAlphaF(0.2f);
    AppTheme::setStyle(badge,
                       u"color: %1; background: %2; border: none; border-radius: 10px; padding: 2px 8px;"
                       u" font-size: @fs(11); font-weight: 700;"_s.arg(tone.name(), tint.name(QColor::HexArgb)));
    // Holds the wire name, which does not depend on the translated label shown.
    badge->setProperty("status", wireName(status));
    return badge;
}

QColor amountColor(bool credit)
{
    return credit ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
}

} // namespace nuvela::expense_view

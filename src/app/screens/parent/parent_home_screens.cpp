/*
 * Turns a screen id and its arguments into a widget and pushes it on the Navigator found from a
 * context widget. Two ids have real screens here; any other id gets a PlaceholderPage that carries
 * the id and the arguments along.
 */
#include "screens/parent/parent_home_screens.h"

#include "l10n/app_localizations.h"
#include "providers/app_scope.h"
#include "screens/parent/parent_gallery_screen.h"
#include "screens/parent/parent_missing_items_screen.h"
#include "services/parent_home_layout.h"
#include "widgets/navigator.h"
#include "widgets/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_home_screens {

QWidget *createScreen(const QString &screenId, const QVariantMap &arguments)
{
    if (screenId == u"ParentMissingItemsScreen"_s) {
        AppScope *scope = AppScope::current();
        // A missing or non-numeric report_id converts to 0, and values below 1 become nullopt: 7
        // focuses report 7, 0 focuses none.
        const qint64 focus = arguments.value(u"report_id"_s).toLongLong();
        return new ParentMissingItemsScreen(scope ? scope->auth() : nullptr,
                                            focus >= 1 ? std::optional<qint64>(focus) : std::nullopt);
    }
    if (screenId == u"ParentGalleryScreen"_s) {
        AppScope *scope = AppScope::current();
        return new ParentGalleryScreen(scope ? scope->auth() : nullptr, scope ? scope->children() : nullptr);
    }
    const QString title = screenId == u"AccountDeletionScreen"_s ? AppLocalizations::current().accountDeletion()
                                                                 : parent_home::screenTitle(screenId);
    auto *page = new PlaceholderPage(title);
    page->setObjectName(screenId);
    // The temporary byte array lives until the end of the statement, long enough for constData().
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        page->setProperty(it.key().toUtf8().constData(), it.value());
    return page;
}

void openScreen(QWidget *context, const QString &screenId, const QVariantMap &arguments)
{
    // Checked before createScreen(), so no parentless widget is left behind when there is nowhere
    // to push it.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return;
    navigator->push(createScreen(screenId, arguments), RouteSettings(u"/parent/"_s + screenId, arguments));
}

} // namespace nuvela::parent_home_screens

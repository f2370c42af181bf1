// The owner's home layout reader, over a layout reply as the backend sends
// it ({effective, catalog: {modules}}), read as the owner holder keeps it,
// and over the rows of a notification history (`notifications`). The tab
// order is always the six tabs, each once; the drawer keeps no hidden node
// and no module node without a module; a reselected tab exists.

#include "services/owner/owner_home_rules.h"
#include "support/fuzz_support.h"
#include "utils/json_readers.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::owner_home;
using nuvela::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonValue> input = fuzz::jsonValueOf(fuzz::bytesOf(data, size));
    if (!input || !input->isObject())
        return 0;
    const QJsonObject reply = input->toObject();

    // Stays empty unless `effective` is an object, so `{"effective": []}` is read as no layout,
    // while `{"effective": {}}` is passed on as a layout without members.
    std::optional<QJsonObject> effective;
    if (reply.value(u"effective"_s).isObject())
        effective = reply.value(u"effective"_s).toObject();
    std::optional<QJsonObject> catalog;
    const QJsonValue catalogValue = reply.value(u"catalog"_s);
    // Both levels must be objects. A missing `catalog` gives an undefined value, for which
    // isObject is false, so the catalog stays empty.
    if (catalogValue.isObject() && catalogValue.toObject().value(u"modules"_s).isObject())
        catalog = catalogValue.toObject().value(u"modules"_s).toObject();

    const std::optional<QString> signature = navLayoutSignature(effective);
    require(signature == navLayoutSignature(effective), "the layout signature is not stable");
    const std::optional<QStringList> order = tabOrderFromLayout(effective);
    // The comparison works both ways: a tab order without a signature fails as well.
    require(order.has_value() == signature.has_value(), "a layout with a signature but no tab order");
    if (order) {
        // Sorting is done on copies, since the order itself is needed below. It keeps duplicates,
        // so a tab listed twice or left out makes the two lists differ.
        QStringList sorted = *order;
        QStringList tabs = defaultTabIds();
        std::sort(sorted.begin(), sorted.end());
        std::sort(tabs.begin(), tabs.end());
        require(sorted == tabs, "the tab order is not the six tabs once each",
                [&]() -> QString { return order->join(u','); });
        // A missing `selected`, or one that is no whole number, becomes 0. Negative and oversized
        // values go in unchanged: with 99 the reselected index must still fall within the order.
        const int oldIndex = int(reply.value(u"selected"_s).toInt());
        // The old index counts in the default order and the result counts in the new one, hence
        // the bound by the new order's size.
        const int index = reselectedIndex(defaultTabIds(), oldIndex, *order);
        require(index >= 0 && index < order->size(), "a reselected tab that does not exist",
                [&]() -> QString { return QString::number(index); });
        for (const QString &id : *order) {
            const TabLook look = tabLook(id, catalog);
            require(!look.label.isEmpty(), "a tab without a label", id);
            // indexOf finds the first match, which is the tab's only place because the check above
            // ruled out repeats.
            require(navIndexForModule(*order, id) == order->indexOf(id), "a tab's index is not its place", id);
        }
    }

    // No node list skips the block. An empty list is accepted and simply has nothing to check.
    if (const std::optional<QList<DrawerNode>> nodes = drawerNodesFromLayout(effective, catalog)) {
        for (const DrawerNode &node : *nodes) {
            if (node.kind == DrawerNode::Kind::module) {
                require(!node.moduleId.isEmpty(), "a module node without a module");
                const ModuleRoute route = routeForModule(node.moduleId);
                // Only a route of kind `tab` has its target held against the known tabs; the other
                // kinds pass unchecked.
                if (route.kind == ModuleRoute::Kind::tab)
                    require(isTabId(route.target), "a module routes to a tab that does not exist",
                            [&]() -> QString { return node.moduleId; });
            }
        }
    }

    // A `notifications` value that is no list gives no rows. A row that is no object, such as 5,
    // is read as an empty object and must still yield a time text.
    for (const QJsonValue &row : reply.value(u"notifications"_s).toArray()) {
        const NotificationRowView view = notificationRowView(row.toObject());
        require(!view.time.isEmpty(), "a notification row without a time");
        (void)notificationKindLabel(row.toObject().value(u"type"_s).toString());
    }
    (void)badgeText(safeInt(reply.value(u"unread"_s)).value_or(0));
    return 0;
}

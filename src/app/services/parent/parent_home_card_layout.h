#pragma once

// Which cards the parent's home tab shows, and in which order: the eight
// known card ids with their default order and labels, the layout record
// and its store in the preferences, one stored layout per sign-in scope.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct ParentHomeLayout {
    QStringList order; // top to bottom
    QStringList hidden; // a set, in the order the ids were added

    // The eight known ids in their default order.
    static const QStringList &knownIds();
    // What the customise sheet calls the card; the id itself for an unknown one.
    static QString labelFor(const QString &id);
    // The default order, nothing hidden.
    static ParentHomeLayout defaults();

    // `order` without the hidden ids.
    QStringList visibleOrdered() const;
    QJsonObject toJson() const;
    // A stored object: every element turned into its text form, then
    // `merge`; absent or null members give the default order or an empty
    // set. Nothing when `order` or `hidden` is present and not a list.
    static std::optional<ParentHomeLayout> fromJson(const QJsonObject &json);
    // Cleaned against the known ids: the known stored ids in their order,
    // then the known ids not yet there in default order; unknown hidden ids
    // are dropped.
    ParentHomeLayout merge() const;
    // Moves the row at `from` to the drag target `to` (a later target
    // counts before the removal, so it is reduced by one).
    void moveRow(int from, int to);
    // Turns a card on (out of `hidden`) or off.
    void setShown(const QString &id, bool shown);

    bool operator==(const ParentHomeLayout &other) const = default;
};

// The stored layouts, one preference per scope. Never fail: every problem
// reads as the default layout, and failed writes are swallowed.
class ParentHomeLayoutStore {
public:
    static ParentHomeLayout load(const QString &scope);
    static void save(const QString &scope, const ParentHomeLayout &layout);
    static void reset(const QString &scope);
    // "parent_home_layout_" followed by the scope.
    static QString key(const QString &scope);
};

// The scope of the signed-in session: the token's first 12 characters (the
// whole token when shorter), "anon" without a token.
QString parentHomeLayoutScope(const std::optional<QString> &token);

} // namespace nuvela

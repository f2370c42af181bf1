#pragma once

// The cards of the settings screen: a section's card (its icon, title and
// status badge over its body, built the first time it opens), a group's
// card (a round badge in the group's colour over its sections, or, while a
// search runs, only the column of its sections), the plain list tiles that
// are not sections, and the search card.

#include "services/settings/owner_settings_completion.h"
#include "services/settings/settings_sections.h"
#include "widgets/base/expansion_card.h"

#include <QFrame>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace nuvela {

class SettingSectionStatusBadge;

class SettingsSectionCard : public ExpansionCard {
    Q_OBJECT
public:
    SettingsSectionCard(const SettingsSection &section, SectionStatus status, QWidget *parent = nullptr);

    const SettingsSection &section() const { return m_section; }
    SettingSectionStatusBadge *badge() const { return m_badge; }
    void setStatus(SectionStatus status);
    bool hasBody() const { return m_hasBody; }
    // Puts the section's content under the header (once).
    void setBodyContent(QWidget *content);

Q_SIGNALS:
    // The card opened for the first time: its body is wanted.
    void bodyWanted();

private:
    SettingsSection m_section;
    SettingSectionStatusBadge *m_badge = nullptr;
    bool m_hasBody = false;
};

class SettingsGroupCard : public ExpansionCard {
    Q_OBJECT
public:
    SettingsGroupCard(const SettingsGroup &group, bool initiallyExpanded, QWidget *parent = nullptr);

    const SettingsGroup &group() const { return m_group; }
    bool initiallyExpanded() const { return m_initiallyExpanded; }
    // While a search runs the group is only the column of its children; back
    // from it, the card starts as it started first.
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

private:
    void restyle();

    SettingsGroup m_group;
    bool m_initiallyExpanded = false;
    bool m_flat = false;
};

namespace settings_cards {

// A plain tile: an icon, the title, a subtitle and, when `onTap` is given,
// a chevron; the whole tile is one tap target.
QPushButton *listTile(const QString &name, const QString &title, const QString &subtitle, const QString &icon,
                      QRgb iconColor, std::function<void()> onTap, QWidget *parent = nullptr);

// The search card: one field with the hint "חיפוש בהגדרות...", the search
// glyph before the text and a clear button after it while there is text.
struct SearchBar {
    QFrame *card = nullptr;
    QLineEdit *field = nullptr;
    QToolButton *clear = nullptr;
};
SearchBar searchBar(QWidget *parent = nullptr);

} // namespace settings_cards

} // namespace nuvela

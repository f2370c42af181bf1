#pragma once

// The settings screen's seven groups and their twenty-six section cards, in
// the order shown, and the search over the section titles.
//
// A card's `id` is the one the completion rules rate (two cards share
// `gps`: the attendance model and the location); its `body` names the
// content that the screen builds for it, unique per card.

#include <QList>
#include <QString>

namespace nuvela {

struct SettingsGroup {
    QChar letter; // 'A' … 'G'
    QString title;
    QString icon; // a glyph of the bundled set
    quint32 color = 0; // the badge's colour (ARGB)
};

struct SettingsSection {
    QChar group;
    QString id;
    QString body;
    QString title;
    QString icon;
};

namespace settings_sections {

const QList<SettingsGroup> &groups();
const QList<SettingsSection> &sections();
// The sections of one group, in order.
QList<SettingsSection> sectionsOf(QChar group);
// The card of a body key; none for an unknown key.
const SettingsSection *sectionWithBody(const QString &body);

// The trimmed text of the search field.
QString searchQuery(const QString &typed);
// Whether a card titled `title` shows while `query` (already trimmed) is
// searched: always without a query, else when the title contains it,
// compared without letter case.
bool matchesSearch(const QString &title, const QString &query);

} // namespace settings_sections

} // namespace nuvela

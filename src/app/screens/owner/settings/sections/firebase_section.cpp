// The body of the card "Firebase — התראות": a fixed note; the web site's
// notification switches are not edited here.

#include "screens/owner/settings/settings_section_bodies.h"
#include "theme/theme.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

QWidget *firebase(SettingsSectionContext &)
{
    auto *note = new QLabel(u"באתר: מתגי Firebase מופיעים רק למנהל מערכת (`manage_options`). לשאר המשתמשים — ההגדרות "
                            u"הגלובליות באתר בלבד; באפליקציה אין שמירה לשדות אלה."_s);
    note->setObjectName(u"FirebaseReadOnlyNote"_s);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(note, u"color: #757575; font-size: @fs(13);"_s);
    return note;
}

} // namespace nuvela::settings_section

// The body of the card "🔐 ניהול הרשאות": which actions staff members may
// take and which tabs parents see, for the whole daycare. A toggle rewrites
// the whole permissions text, all seventeen switches, and saves it with the
// rest of the settings.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Shows one checkbox for each staff action and each parent tab, with the rows taken from
// SettingsPermissions. The boxes read and write the structured permissions object, while
// rolePermissions holds the same state as JSON text. After a change that text has to be made again
// from the object, or the two would disagree. Both lists share one serialize step, since a single
// text covers staff and parents.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"PermissionsHeading"_s);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: bold;"_s);
    return label;
}

} // namespace

QWidget *permissions(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"PermissionsSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(controls.helperText(u"הגדרת הרשאות לעובדים ולהורים. השינויים נשמרים אוטומטית."_s));

    // Rebuilds the text from the whole object and not from the one changed switch. It must run
    // after the setter, since running it first would store the state from before the click.
    const auto serialize = [values] { values->rolePermissions = values->permissions.toJsonText(); };
    column->addWidget(heading(u"👷 עובדים"_s, body));
    for (const PermissionRow &row : SettingsPermissions::staffActions()) {
        // The key is copied because the lambdas below keep it after the loop has moved on to the
        // next row.
        const QString key = row.key;
        QCheckBox *check = controls.checkRow(
            row.label, [values, key] { return values->permissions.staffMay(key); },
            [values, key](bool on) { values->permissions.setStaffMay(key, on); }, serialize);
        // The prefix keeps a staff key and a parent key of the same name apart. The explicit
        // QString gives setProperty a real string even where + yields a string builder expression.
        check->setProperty("permissionKey", QString(u"employee."_s + key));
        column->addWidget(check);
    }
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    column->addWidget(heading(u"👨👩👧 הורים — טאבים נראים"_s, body));
    for (const PermissionRow &row : SettingsPermissions::parentTabs()) {
        const QString key = row.key;
        // Same pattern as the staff rows, but through parentSees and setParentSees; mixing the
        // pairs up would tie a parent box to a staff permission.
        QCheckBox *check = controls.checkRow(
            row.label, [values, key] { return values->permissions.parentSees(key); },
            [values, key](bool on) { values->permissions.setParentSees(key, on); }, serialize);
        check->setProperty("permissionKey", QString(u"parent."_s + key));
        column->addWidget(check);
    }
    return body;
}

} // namespace nuvela::settings_section

#pragma once

// The employee form's line for one of its keys ("first_name", "phone", …).

#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace nuvela::test {

inline QLineEdit *employeeFormLine(QWidget *form, const QString &key)
{
    return form->findChild<QLineEdit *>(QStringLiteral("EmployeeForm_") + key);
}

} // namespace nuvela::test

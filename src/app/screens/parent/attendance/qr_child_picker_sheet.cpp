/*
 * Builds a right-to-left sheet with a title, one button per child and a cancel button, and reports
 * the choice through finish(). The id travels in a QVariant, and an invalid QVariant means no
 * choice, which ParentQrAttendanceScreen::showChildPicker turns into nullopt.
 */
#include "screens/parent/attendance/qr_child_picker_sheet.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// The rows follow the order of the list, with nothing filtered or merged; an empty list leaves
// just the title and the cancel button.
QrChildPickerSheet::QrChildPickerSheet(const QList<qr_attendance::ChildChoice> &children, QWidget *parent)
    : BottomSheet(0.0, parent)
{
    setObjectName(u"QrChildPickerSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();

    auto *title = new QLabel(u"איזה ילד/ה לסמן?"_s, host);
    title->setObjectName(u"QrChildPickerTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    content()->addWidget(title);
    auto *line = new QFrame(host);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @divider;"_s);
    content()->addWidget(line);

    for (const qr_attendance::ChildChoice &child : children) {
        auto *row = new QPushButton(host);
        row->setObjectName(u"QrChildPickerRow"_s);
        // The button has no text of its own, as the name sits in a label inside it, so assistive
        // tools need the name set here.
        row->setAccessibleName(child.name);
        row->setCursor(Qt::PointingHandCursor);
        // QPushButton derives its size hint from its own text and icon, not from the layout inside
        // it, so this minimum keeps room for the 24 px icon and the name.
        row->setMinimumHeight(52);
        // The object name in the selectors keeps these rules on the row itself and off the labels
        // inside it.
        AppTheme::setStyle(row,
                           u"QPushButton#QrChildPickerRow { background: transparent; border: none; }"
                           u" QPushButton#QrChildPickerRow:hover { background: @divider; }"_s);
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
        cells->setSpacing(AppTheme::Space::l);
        auto *icon = new QLabel(row);
        icon->setPixmap(appIcon(u"child"_s, QColor(AppTheme::kMain)).pixmap(24, 24));
        cells->addWidget(icon);
        auto *name = new QLabel(child.name, row);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(16);"_s);
        cells->addWidget(name, 1);
        // The labels cover much of the button; letting mouse events through makes clicks and hover
        // reach the row.
        for (QLabel *label : {icon, name})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Copied because the lambda runs long after the loop's reference to the child is gone.
        const std::optional<qint64> id = child.id;
        connect(row, &QPushButton::clicked, this, [this, id] { finish(id ? QVariant(*id) : QVariant()); });
        content()->addWidget(row);
        m_rows.append(row);
    }

    auto *cancel = new QPushButton(u"ביטול"_s, host);
    cancel->setObjectName(u"QrChildPickerCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    m_cancel = cancel;
    content()->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
}

} // namespace nuvela

#include "moc_qr_child_picker_sheet.cpp"

/*
 * Lets the user set an hour and a minute in two spin boxes and hands the time back through a
 * coroutine. pick() builds the dialog, opens it as a popup and waits; the OK button finishes it
 * with the time read from the boxes at that moment, the cancel button with no value. pick() then
 * turns whatever comes back into a valid time or none.
 */
#include "widgets/pickers/time_picker_dialog.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The spin box's text with a leading zero below 10.
class PaddedSpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // 7 shows as "07", while 23 already has two characters and stays as it is.
    QString textFromValue(int value) const override { return QString::number(value).rightJustified(2, u'0'); }
};

} // namespace

TimePickerDialog::TimePickerDialog(const QTime &initial, const QString &title, QWidget *parent)
    : DismissibleModalCard(title, u"clock"_s, parent)
{
    setObjectName(u"TimePickerDialog"_s);
    // An invalid QTime reports -1 for its hour and minute, so the boxes start at 00:00 instead.
    const QTime start = initial.isValid() ? initial : QTime(0, 0);
    auto *row = new QWidget(box());
    // Hours on the left and minutes on the right in every language, as a
    // clock face reads.
    setDirection(row, Direction::digits);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch();
    m_hour = new PaddedSpinBox(row);
    m_minute = new PaddedSpinBox(row);
    for (auto [spin, maximum, value, name] : {std::tuple{m_hour, 23, start.hour(), u"TimePickerHour"_s},
                                              std::tuple{m_minute, 59, start.minute(), u"TimePickerMinute"_s}}) {
        spin->setObjectName(name);
        spin->setRange(0, maximum);
        // Stepping up from the maximum goes on at 0 (59 to 00), and down from 0 to the maximum.
        // The boxes are not linked, so wrapping the minutes leaves the hour alone.
        spin->setWrapping(true);
        spin->setValue(value);
        spin->setAlignment(Qt::AlignCenter);
        spin->setMinimumWidth(AppTheme::scaledPx(84));
        AppTheme::setStyle(spin,
                           u"QSpinBox { font-size: @fs(28); padding: 6px; border: 1px solid @border;"
                           " border-radius: 8px; background: @surface; color: @text; }"_s);
    }
    m_hour->setAccessibleName(u"שעה"_s);
    m_minute->setAccessibleName(u"דקות"_s);
    line->addWidget(m_hour);
    auto *colon = new QLabel(u":"_s, row);
    colon->setProperty("textStyle", u"headlineMedium"_s);
    line->addWidget(colon);
    line->addWidget(m_minute);
    line->addStretch();
    body()->addWidget(row);

    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"TimePickerCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_ok = new QPushButton(u"אישור"_s, box());
    m_ok->setObjectName(u"TimePickerOk"_s);
    m_ok->setProperty("buttonStyle", u"filled"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_ok);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(time()); });
}

QTime TimePickerDialog::time() const
{
    // The result is a valid time, because the constructor limits the boxes to 0-23 and 0-59.
    return QTime(m_hour->value(), m_minute->value());
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *context, QTime initial, QString title)
{
    // An empty title is left out of the call so that the constructor's default applies; passing it
    // on would replace that default.
    auto *dialog = title.isEmpty() ? new TimePickerDialog(initial) : new TimePickerDialog(initial, title);
    const QVariant answer = co_await openPopup(context, dialog, u"/time-picker"_s);
    // A cancelled dialog answers with an invalid variant. The other checks turn away a value of
    // another type and one that converts to no real time, such as the text "25:00".
    if (!answer.isValid() || !answer.canConvert<QTime>() || !answer.toTime().isValid())
        co_return std::nullopt;
    co_return answer.toTime();
}

} // namespace nuvela

#include "moc_time_picker_dialog.cpp"

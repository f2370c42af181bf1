/*
 * Collects a parent's request for an event on a given day and hands it back as the dialog's
 * answer; it sends nothing itself. The send button reads the fields through title(), notes() and
 * childId(), which turn blank or unchosen input into an empty value, and packs the rest into a map
 * for finish(). Cancelling answers with false instead of a map.
 */
#include "screens/common/calendars/parent_event_request_dialog.h"

#include "services/calendars/combined_calendar_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/labelled_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ParentEventRequestDialog::ParentEventRequestDialog(const QDate &day, const QList<Child> &children, QWidget *parent)
    : DismissibleModalCard(u"בקשת אירוע במעון"_s, QString(), parent)
{
    setObjectName(u"ParentEventRequestDialog"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = box();
    auto *date = new QLabel(u"תאריך מבוקש: "_s + combined_calendar::shortDate(day), host);
    date->setObjectName(u"ParentEventRequestDate"_s);
    AppTheme::setStyle(date, u"color: @secondaryText; font-size: @fs(13);"_s);
    body()->addWidget(date);
    body()->addSpacing(12);
    m_title = new QLineEdit(host);
    m_title->setObjectName(u"ParentEventRequestTitle"_s);
    m_title->setAccessibleName(u"כותרת / תיאור האירוע"_s);
    body()->addWidget(labelledField(u"כותרת / תיאור האירוע"_s, m_title, host));
    body()->addSpacing(12);
    m_notes = new QPlainTextEdit(host);
    m_notes->setObjectName(u"ParentEventRequestNotes"_s);
    m_notes->setAccessibleName(u"הערות (אופציונלי)"_s);
    // Fixed at three lines of text plus 16 pixels: a line spacing of 20 gives 76.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    body()->addWidget(labelledField(u"הערות (אופציונלי)"_s, m_notes, host));
    // Without children the box is never created and m_child stays null, which childId() allows
    // for.
    if (!children.isEmpty()) {
        body()->addSpacing(12);
        m_child = new QComboBox(host);
        m_child->setObjectName(u"ParentEventRequestChild"_s);
        m_child->setAccessibleName(u"ילד/ה (אופציונלי)"_s);
        // The first entry carries an invalid QVariant, and childId() relies on that to tell "not
        // specified" from a real id.
        m_child->addItem(u"לא צוין"_s, QVariant());
        for (const Child &child : children)
            m_child->addItem(child.fullName(), child.id);
        body()->addWidget(labelledField(u"ילד/ה (אופציונלי)"_s, m_child, host));
    }
    body()->addSpacing(8);
    auto *note = new QLabel(u"הבקשה תישלח למנהל/ת המעון (התראה באפליקציה, מייל ומרכז תקשורת באתר)."_s, host);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(11);"_s);
    body()->addWidget(note);

    m_cancel = new QPushButton(u"ביטול"_s, host);
    m_cancel->setObjectName(u"ParentEventRequestCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_send = new QPushButton(u"שליחה"_s, host);
    m_send->setObjectName(u"ParentEventRequestSend"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_send);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    // The answer carries what was entered, so nothing is read from the dialog once it closes.
    connect(m_send, &QPushButton::clicked, this, [this] {
        // With a blank title the click does nothing and the dialog stays open.
        if (title().isEmpty())
            return;
        // `title` is in every answer, while `notes` and `child_id` are added only when they have a
        // value, so a reader must expect either key to be absent.
        QVariantMap answer{{u"title"_s, title()}};
        if (const std::optional<QString> text = notes())
            answer.insert(u"notes"_s, *text);
        if (const std::optional<qint64> child = childId())
            answer.insert(u"child_id"_s, *child);
        finish(answer);
    });
}

QString ParentEventRequestDialog::title() const
{
    return m_title->text().trimmed();
}

// Trims first, so notes of spaces or line breaks alone count as none, and " cake " becomes "cake".
std::optional<QString> ParentEventRequestDialog::notes() const
{
    const QString text = m_notes->toPlainText().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> ParentEventRequestDialog::childId() const
{
    // The null test must come first, as the box exists only when there were children to list.
    if (!m_child || !m_child->currentData().isValid())
        return std::nullopt;
    return m_child->currentData().toLongLong();
}

} // namespace nuvela

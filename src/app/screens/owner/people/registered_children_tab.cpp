/*
 * Lists the registered children under class headings, one card each, from what OwnerProvider
 * holds. Its changed signal queues a rebuild(), which groups the children with sections(), puts
 * all that would be drawn into a byte string and stops if that equals the last one in m_drawn.
 * Otherwise it clears the column, builds the cards again and picks the loading, empty or list
 * page. The tab requests no data and changes none, and without a provider it shows the empty page.
 */
#include "screens/owner/people/registered_children_tab.h"

#include "providers/owner_provider.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The border rule is appended to the given style, so the style must end with a semicolon.
QLabel *text(const QString &value, const QString &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style + u" border: none;"_s);
    return label;
}

// Only an absent value becomes a dash; a present but empty string stays empty.
QString registeredOrDash(const std::optional<QString> &value)
{
    return value ? *value : u"—"_s;
}

} // namespace

namespace registered_ui {

// Splits months into years and a rest, and leaves out the part that is zero: 30 gives 2 years and
// 6 months, 24 gives 2 years, 7 gives 7 months and 0 gives 0 months. An absent age gives a dash.
QString formatAgeMonths(std::optional<qint64> months)
{
    if (!months)
        return u"—"_s;
    const qint64 years = *months / 12;
    // In C++ the result of % takes the sign of the left side; adding 12 and taking % 12 again
    // keeps the rest within 0 to 11.
    const qint64 rest = ((*months % 12) + 12) % 12;
    if (years == 0)
        return QString::number(rest) + u" חודשים"_s;
    if (rest == 0)
        return QString::number(years) + u" שנים"_s;
    return QString::number(years) + u" שנים ו-"_s + QString::number(rest) + u" חודשים"_s;
}

// Joins the answers as "key: value" in the key order of QJsonObject, which is sorted, so the same
// checklist gives the same text. For example {"allergy": true, "note": null, "visits": 2} becomes
// "allergy: כן · visits: 2".
QString checklistSummary(const QJsonObject &checklist)
{
    QStringList parts;
    for (auto it = checklist.begin(); it != checklist.end(); ++it) {
        const QJsonValue value = it.value();
        // Unanswered keys are left out, so a checklist of nulls reads the same as an empty one.
        if (value.isNull() || value.isUndefined())
            continue;
        if (value.isBool())
            parts << it.key() + (value.toBool() ? u": כן"_s : u": לא"_s);
        else if (value.isString())
            parts << it.key() + u": "_s + value.toString();
        else if (value.isDouble())
            parts << it.key() + u": "_s + QString::number(value.toDouble(), 'g', 15);
        else
            parts << it.key() + u": "_s
                    + QString::fromUtf8(value.isArray()
                                            ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return parts.isEmpty() ? u"אין נתוני שאלון"_s : parts.join(u" · "_s);
}

// Groups the children in three passes: known classes in their given order, then classes that only
// the children mention, then children without a class. With classes 1 and 2 and children in 2, 9
// and none, the result is the sections 2, 9 and "ללא כיתה". Empty sections are dropped, and
// children keep their order within a section.
QList<Section> sections(const QList<DaycareClass> &classes, const QList<RegisteredPipelineChild> &pipeline)
{
    QList<Section> out;
    QSet<qint64> listed;
    for (const DaycareClass &c : classes) {
        // Noted even if the class turns out to have no children, since the set answers whether the
        // class is known and not whether it is shown.
        listed.insert(c.id);
        Section section{c.name.isEmpty() ? u"ללא שם"_s : c.name, {}};
        for (const RegisteredPipelineChild &child : pipeline)
            if (child.classId && *child.classId == c.id)
                section.children.append(child);
        if (!section.children.isEmpty())
            out.append(section);
    }
    // Holds each unknown class id once, in the order the children first mention it, which fixes
    // the order of those sections.
    QList<qint64> unlisted;
    for (const RegisteredPipelineChild &child : pipeline)
        if (child.classId && !listed.contains(*child.classId) && !unlisted.contains(*child.classId))
            unlisted.append(*child.classId);
    for (const qint64 id : std::as_const(unlisted)) {
        Section section;
        for (const RegisteredPipelineChild &child : pipeline)
            if (child.classId && *child.classId == id)
                section.children.append(child);
        // The section has at least one child here, because the id was taken from one. That child's
        // className gives the title; without it class 9 is titled "כיתה #9".
        const std::optional<QString> name = section.children.constFirst().className;
        section.title = name && !name->isEmpty() ? *name : u"כיתה #"_s + QString::number(id);
        out.append(section);
    }
    Section none{u"ללא כיתה"_s, {}};
    for (const RegisteredPipelineChild &child : pipeline)
        if (!child.classId)
            none.children.append(child);
    if (!none.children.isEmpty())
        out.append(none);
    return out;
}

} // namespace registered_ui

// Builds the three pages, then draws once directly, so the tab has a correct page before the
// provider sends its first signal.
RegisteredChildrenTab::RegisteredChildrenTab(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(u"RegisteredTab"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    box->addWidget(m_states);

    m_loadingView = list_parts::spinnerPage(m_states);
    m_emptyView = list_parts::emptyPage(
        m_states, u"RegisteredEmpty"_s, u"people"_s,
        {{u"אין ילדים רשומים"_s, u"color: @text; font-size: @fs(18); font-weight: 600; border: none;"_s},
         {u"ילדים בסטטוס «רשום» יופיעו כאן"_s, u"color: @secondaryText; font-size: @fs(14); border: none;"_s}},
        u"RegisteredEmptyText"_s);
    m_scroll = list_parts::centredRowsScroll(m_states, u"RegisteredList"_s, AppTheme::Space::s, &m_column);
    m_states->addWidget(m_loadingView);
    m_states->addWidget(m_emptyView);
    m_states->addWidget(m_scroll);

    // A change only queues the rebuild, so several signals in a row need not each redraw the list.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

QString RegisteredChildrenTab::state() const
{
    return list_parts::shownState(m_states, m_loadingView, m_emptyView);
}

// Relies on the object name that buildCard() gives the card, which ends in the child's id.
QWidget *RegisteredChildrenTab::childCard(qint64 id) const
{
    return list_parts::shownChild(m_scroll->widget(), u"RegisteredChildCard_"_s + QString::number(id));
}

// Uses isHidden() and not isVisible(), which would be false for every label while the tab itself
// is off screen.
QStringList RegisteredChildrenTab::shownTexts() const
{
    QStringList out;
    for (QLabel *label : m_scroll->widget()->findChildren<QLabel *>())
        if (!label->isHidden() && !label->text().isEmpty())
            out << label->text();
    return out;
}

// m_rebuildQueued is the flag that marks a rebuild as already waiting.
void RegisteredChildrenTab::scheduleRebuild()
{
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

// Reads everything from the provider first, so the comparison and the drawing below work on the
// same values.
void RegisteredChildrenTab::rebuild()
{
    const QList<DaycareClass> classes = m_owner ? m_owner->classes() : QList<DaycareClass>();
    const QList<RegisteredPipelineChild> pipeline =
        m_owner ? m_owner->registeredPipelineChildren() : QList<RegisteredPipelineChild>();
    const std::optional<qint64> unassigned = m_owner ? m_owner->registeredUnassignedCount() : std::nullopt;
    const bool busy = m_owner && m_owner->isLoading();

    const QList<registered_ui::Section> sections = registered_ui::sections(classes, pipeline);
    // Built again only when what it shows has changed.
    QByteArray drawn = busy && pipeline.isEmpty() ? "loading;" : "shown;";
    // Whatever a card or heading shows has to go into this string. A field added to buildCard()
    // but not here would keep its old text on screen until something else changes. Absent ages are
    // written as -1 and an absent match as "-", so a value that appears later counts as a change.
    drawn += unassigned ? QByteArray::number(*unassigned) : QByteArray("-");
    for (const registered_ui::Section &section : sections) {
        drawn += ';' + section.title.toUtf8();
        for (const RegisteredPipelineChild &child : section.children)
            drawn += ',' + QByteArray::number(child.id) + child.fullName.toUtf8() + child.firstName.toUtf8()
                + child.lastName.toUtf8() + registeredOrDash(child.plannedEntryDate).toUtf8()
                + registeredOrDash(child.registeredAt).toUtf8() + QByteArray::number(child.ageMonthsNow.value_or(-1))
                + '/' + QByteArray::number(child.ageMonthsAtEntry.value_or(-1)) + '/'
                + QByteArray::number(child.classMinAgeMonths.value_or(-1)) + '/'
                + QByteArray::number(child.classMaxAgeMonths.value_or(-1)) + '/'
                + (child.ageMatchesClass ? (*child.ageMatchesClass ? "y" : "n") : "-")
                + QJsonDocument(child.registrationChecklist).toJson(QJsonDocument::Compact)
                + QByteArray::number(child.documentsCount) + '/' + QByteArray::number(child.documentsVerifiedCount)
                + '/' + QByteArray::number(child.documentsPendingCount);
    }
    // m_drawn has no value before the first call, so that one always draws.
    if (m_drawn && *m_drawn == drawn)
        return;
    m_drawn = drawn;

    // Comes before the test for an empty list, so that cards of children no longer registered do
    // not stay in the column behind the empty page.
    page_parts::clearLayout(m_column);
    if (pipeline.isEmpty()) {
        // The ring shows only while there is nothing to list; a reload with children present
        // leaves their cards in view.
        m_states->setCurrentWidget(busy ? m_loadingView : m_emptyView);
        return;
    }
    QWidget *inner = m_column->parentWidget();
    // This count is the provider's own figure and not the size of the section without a class.
    // When it is absent or zero the line is left out.
    if (unassigned && *unassigned > 0)
        m_column->addWidget(text(u"רשומים ללא כיתה: "_s + QString::number(*unassigned),
                                 u"color: @avatarInk; font-size: @fs(14); font-weight: 600;"_s,
                                 u"RegisteredUnassignedCount"_s, inner));
    for (const registered_ui::Section &section : sections) {
        QLabel *header = text(section.title, u"color: @main; font-size: @fs(16); font-weight: bold;"_s,
                              u"RegisteredSectionHeader"_s, inner);
        header->setContentsMargins(0, AppTheme::Space::m, 0, 0);
        m_column->addWidget(header);
        for (const RegisteredPipelineChild &child : section.children)
            m_column->addWidget(buildCard(child, inner));
    }
    // Blank room after the last card, so that the list can be scrolled clear of the floating
    // button.
    auto *room = new QWidget(inner);
    room->setFixedHeight(FloatingButtonArea::kListRoom);
    m_column->addWidget(room);
    m_column->addStretch();
    // Shown now rather than when the layout gets round to it.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *widget = m_column->itemAt(i)->widget())
            widget->show();
    // Switched last, once the column is complete.
    m_states->setCurrentWidget(m_scroll);
}

// The id in the object name serves twice: the style rule matches this card alone and not the
// frames inside it, and childCard() can find it.
QWidget *RegisteredChildrenTab::buildCard(const RegisteredPipelineChild &child, QWidget *parent)
{
    auto *card = new QFrame(parent);
    const QString name = u"RegisteredChildCard_"_s + QString::number(child.id);
    card->setObjectName(name);
    AppTheme::setStyle(card, u"#%1 { background: white; border: 1px solid @border; border-radius: 12px; }"_s.arg(name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);

    auto *title = new QHBoxLayout;
    const QString shownName = child.fullName.isEmpty() ? child.firstName + u' ' + child.lastName : child.fullName;
    title->addWidget(
        text(shownName, u"color: @heading; font-size: @fs(16); font-weight: bold;"_s, u"RegisteredChildName"_s, card),
        1);
    // The match has three states. Without a value neither this icon nor the line further down is
    // made, so an unknown match does not look like a failed one.
    if (child.ageMatchesClass) {
        auto *icon = new QLabel(card);
        icon->setObjectName(u"RegisteredMatchIcon"_s);
        const QRgb color = *child.ageMatchesClass ? AppTheme::kCounterHolidayTotal : AppTheme::kCounterLate;
        // A pixmap does not tell which colour it was tinted with, so the colour is also kept as a
        // property.
        icon->setProperty("iconColor", QColor::fromRgba(color));
        icon->setPixmap(appIcon(*child.ageMatchesClass ? u"tick_circle"_s : u"warning_2"_s, QColor::fromRgba(color))
                            .pixmap(22, 22));
        AppTheme::setStyle(icon, u"border: none;"_s);
        title->addWidget(icon);
    }
    column->addLayout(title);

    const QString body = u"color: @text; font-size: @fs(14);"_s;
    column->addWidget(
        text(u"תאריך כניסה מתוכנן: "_s + registeredOrDash(child.plannedEntryDate), body, u"RegisteredLine"_s, card));
    column->addWidget(
        text(u"תאריך רישום כנרשם: "_s + registeredOrDash(child.registeredAt), body, u"RegisteredLine"_s, card));
    column->addWidget(
        text(u"גיל עכשיו: "_s + registered_ui::formatAgeMonths(child.ageMonthsNow), body, u"RegisteredLine"_s, card));
    column->addWidget(text(u"גיל בכניסה למעון: "_s + registered_ui::formatAgeMonths(child.ageMonthsAtEntry), body,
                           u"RegisteredLine"_s, card));
    // The range needs both ends; a class with only one limit shows no range line.
    if (child.classMinAgeMonths && child.classMaxAgeMonths)
        column->addWidget(
            text(u"טווח גיל הכיתה (חודשים): %1–%2"_s.arg(*child.classMinAgeMonths).arg(*child.classMaxAgeMonths),
                 u"color: @secondaryText; font-size: @fs(12);"_s, u"RegisteredRange"_s, card));
    if (child.ageMatchesClass) {
        const bool match = *child.ageMatchesClass;
        // The colour is put in as text by name(), which gives the #rrggbb form.
        QLabel *line =
            text(match ? u"שיוך לפי גיל בכניסה: תואם לכיתה"_s : u"שיוך לפי גיל בכניסה: לא תואם (בדקו שיוך לכיתה)"_s,
                 u"color: %1; font-size: @fs(12); font-weight: 600;"_s.arg(
                     QColor::fromRgba(match ? AppTheme::kSuccessDark : AppTheme::kEmergencyNotice).name()),
                 u"RegisteredMatchLine"_s, card);
        column->addWidget(line);
    }
    // Chained arg() calls fill the lowest marker left, so their order is verified, total, pending:
    // with 3 of 5 verified and 2 waiting the line reads 3, 5, 2.
    column->addWidget(
        text(u"מסמכים רפואיים: מאומתים %1 מתוך %2 · ממתינים לאימות: %3"_s.arg(child.documentsVerifiedCount)
                 .arg(child.documentsCount)
                 .arg(child.documentsPendingCount),
             body, u"RegisteredDocuments"_s, card));
    column->addWidget(text(u"שאלון / רישום: "_s + registered_ui::checklistSummary(child.registrationChecklist),
                           u"color: @secondaryText; font-size: @fs(11);"_s, u"RegisteredChecklist"_s, card));
    return card;
}

} // namespace nuvela

#include "moc_registered_children_tab.cpp"

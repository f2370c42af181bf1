/*
 * Collects the settings for a class analysis, shows the proposals the server returns and sends the
 * ticked ones back for creation. runAnalyze reads the form, awaits the owner's reply and replaces
 * the analysis, the recommendations and the selection together; rebuildResults then draws the
 * result area again from those three. The selection holds positions in the recommendation list, so
 * the two have to change in step. Both requests are coroutines that check, after their wait, that
 * the sheet still exists and is still open. refreshButtons derives the button states from the two
 * progress flags, the owner's loading state and the selection.
 */
#include "screens/owner/classes/class_generator_sheet.h"

#include "providers/owner_provider.h"
#include "screens/owner/classes/class_ui_callout.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A value's text form: texts as they are, numbers in decimal, others as JSON.
QString generatorText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits drop the noise of binary fractions: 12.0 becomes "12", and 0.1 +
    // 0.2 becomes "0.3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here as an empty text.
    return {};
}

// Zero, false and an empty text count as present; only null and a missing key do not. The callers
// rely on this to show a count of 0 as a figure.
bool present(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

} // namespace

namespace class_generator {

double roomArea(const QString &text)
{
    bool read = false;
    const double area = text.trimmed().toDouble(&read);
    return read && std::isfinite(area) ? area : 45.0;
}

// The first key with a text that is not empty wins: an empty suggested_name falls through to
// age_label, and the fixed word is used when both give nothing. The row's title and the tick box's
// accessible name both come from here.
QString recommendationTitle(const QJsonObject &rec)
{
    for (const QString &key : {u"suggested_name"_s, u"age_label"_s}) {
        const QString text = present(rec.value(key)) ? generatorText(rec.value(key)) : QString();
        if (!text.isEmpty())
            return text;
    }
    return u"המלצה"_s;
}

QString recommendationSubtitle(const QJsonObject &rec)
{
    QStringList parts;
    const QString group = present(rec.value(u"age_group"_s)) ? generatorText(rec.value(u"age_group"_s)) : QString();
    if (!group.isEmpty())
        parts << group;
    // The capacity stands in only when children_count is null or missing. With a count of 0 and a
    // capacity of 12 the line shows 0, not 12.
    const QJsonValue count = rec.value(u"children_count"_s);
    const QJsonValue capacity = rec.value(u"capacity"_s);
    if (present(count))
        parts << u"ילדים: "_s + generatorText(count);
    else if (present(capacity))
        parts << u"ילדים: "_s + generatorText(capacity);
    // Joining a list keeps the separator out when one part is missing. With no part at all the
    // result is empty, and rebuildResults then adds no subtitle label.
    return parts.join(u" · "_s);
}

QString summaryLine(const QJsonObject &analysis)
{
    // A null or missing figure becomes a dash, so it cannot be mistaken for zero: a total of 20, 0
    // assigned and no other keys reads 20, 0, dash, dash.
    const auto figure = [&analysis](const QString &key) {
        const QJsonValue value = analysis.value(key);
        return present(value) ? generatorText(value) : u"—"_s;
    };
    return u"סה״כ ילדים: "_s + figure(u"total_children"_s) + u" · משויכים: "_s + figure(u"assigned_children"_s)
        + u" · לא משויכים: "_s + figure(u"unassigned_children"_s) + u" · כיתות קיימות: "_s
        + figure(u"existing_classes"_s);
}

} // namespace class_generator

ClassGeneratorSheet::ClassGeneratorSheet(OwnerProvider *owner, std::function<void()> onOpenWeb,
                                         std::function<void()> onSaved, QWidget *parent)
    : BottomSheet(0.72, parent),
      m_owner(owner),
      m_onOpenWeb(std::move(onOpenWeb)),
      m_onSaved(std::move(onSaved))
{
    setObjectName(u"ClassGeneratorSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(u"מחולל כיתות"_s, panel());
    title->setObjectName(u"ClassGeneratorTitle"_s);
    AppTheme::setStyle(title, u"color: @heading; font-size: @fs(19); font-weight: bold;"_s);
    top->addWidget(title, 1);
    m_openWeb = new QPushButton(u"פתח באתר"_s, panel());
    m_openWeb->setObjectName(u"ClassGeneratorOpenWeb"_s);
    m_openWeb->setProperty("buttonStyle", u"text"_s);
    m_openWeb->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_openWeb);
    content()->addLayout(top);

    auto *scroll = new QScrollArea(panel());
    scroll->setObjectName(u"ClassGeneratorScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::m);

    m_type = new QComboBox(form);
    m_type->setObjectName(u"ClassGeneratorType"_s);
    // Each item carries the value for the request as its data, apart from the label on screen. The
    // first entry has to match the initial m_daycareType: adding it selects it before the change
    // signal is connected, so that selection does not reach the handler.
    for (const auto &[label, value] :
         {std::pair{u"מעון רגיל"_s, u"standard"_s}, std::pair{u"מעון מורחב"_s, u"extended"_s},
          std::pair{u"סמל מורחב"_s, u"semel_extended"_s}})
        m_type->addItem(label, value);
    column->addWidget(labelledField(u"סוג מעון (תקנות)"_s, m_type, form));

    m_mixed = new QCheckBox(u"לאפשר כיתה מעורבת"_s, form);
    m_mixed->setObjectName(u"ClassGeneratorMixed"_s);
    AppTheme::setStyle(m_mixed, u"QCheckBox { color: @text; font-size: @fs(14); }"_s);
    column->addWidget(m_mixed);

    m_area = new QLineEdit(u"45"_s, form);
    m_area->setObjectName(u"ClassGeneratorArea"_s);
    // The hint only steers an on-screen keyboard and rejects nothing; unreadable text is dealt
    // with in roomArea when the analysis starts.
    m_area->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(labelledField(u"שטח חדר (מ״ר)"_s, m_area, form));

    auto *methodCaption = new QLabel(u"חישוב שטח"_s, form);
    AppTheme::setStyle(methodCaption, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    column->addWidget(methodCaption);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_methods = new QButtonGroup(this);
    m_methods->setExclusive(true);
    m_weighted = new QPushButton(u"משוקלל"_s, form);
    m_weighted->setObjectName(u"ClassGeneratorWeighted"_s);
    m_average = new QPushButton(u"ממוצע"_s, form);
    m_average->setObjectName(u"ClassGeneratorAverage"_s);
    for (QPushButton *segment : {m_weighted, m_average}) {
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(segment,
                           u"QPushButton { padding: 8px; border: 1px solid @main; background: white;"
                           u" color: @main; } QPushButton:checked { background: @main; color: white; }"_s);
        m_methods->addButton(segment);
        segments->addWidget(segment, 1);
    }
    // This has to agree with the initial m_method, since checking a button in code does not emit
    // buttonClicked and so leaves the field as it was.
    m_weighted->setChecked(true);
    column->addLayout(segments);

    m_analyze = new CustomButton(u"הרץ ניתוח"_s, form);
    m_analyze->setObjectName(u"ClassGeneratorAnalyze"_s);
    m_analyze->setFixedHeight(48);
    m_analyze->setIcon(appIcon(u"flash"_s, Qt::white));
    column->addWidget(m_analyze);

    m_results = new QWidget(form);
    m_results->setObjectName(u"ClassGeneratorResults"_s);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    m_resultsColumn->setSpacing(AppTheme::Space::s);
    column->addWidget(m_results);
    // The stretch takes up the spare height, so the fields stay together at the top while the
    // results are hidden.
    column->addStretch();
    scroll->setWidget(form);
    content()->addWidget(scroll, 1);

    connect(m_openWeb, &QPushButton::clicked, this, [this] {
        if (m_onOpenWeb)
            m_onOpenWeb();
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        const QString value = m_type->currentData().toString();
        // An index of -1 has no data, so a combo box without a selection falls back to the
        // standard kind instead of sending an empty one.
        m_daycareType = value.isEmpty() ? u"standard"_s : value;
    });
    connect(m_methods, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *button) { m_method = button == m_average ? u"average"_s : u"weighted"_s; });
    connect(m_analyze, &QPushButton::clicked, this, [this] { runAnalyze(); });
    // Other work on the same provider also changes its loading state, so the buttons follow its
    // signal and not just this sheet's own requests.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refreshButtons(); });
    // The first call finds no analysis, so it hides the empty result area and sets the starting
    // button states. It has to come after the widgets above exist, because it uses them without a
    // null check.
    rebuildResults();
}

ClassGeneratorSheet::~ClassGeneratorSheet() = default;

// The lookup goes by the object name that rebuildResults builds from the row's index, so the
// prefix and the numbering have to stay the same in both places.
QCheckBox *ClassGeneratorSheet::recommendationBox(int position) const
{
    for (QCheckBox *box : m_results->findChildren<QCheckBox *>(u"ClassRecommendation_"_s + QString::number(position)))
        if (!box->isHidden())
            return box;
    return nullptr;
}

// Serves both the boxes' toggled signal and direct calls. A position outside the list is ignored,
// and ticking twice adds it once. The selection keeps the order of ticking: from 0, 1, 2, clearing
// 0 and ticking it again gives 1, 2, 0, which is also the order runGenerate sends.
void ClassGeneratorSheet::setTicked(int position, bool ticked)
{
    if (position < 0 || position >= m_recommendations.size())
        return;
    if (ticked && !m_selection.contains(position))
        m_selection.append(position);
    else if (!ticked)
        m_selection.removeAll(position);
    if (QCheckBox *box = recommendationBox(position)) {
        // Without the blocker, a direct call that changes the box would come back into this method
        // through toggled.
        const QSignalBlocker block(box);
        box->setChecked(ticked);
    }
    refreshButtons();
}

void ClassGeneratorSheet::rebuildResults()
{
    // Deleting a layout item does not delete its widget, so the two are released separately.
    // deleteLater waits for the event loop, and hiding the widget takes it off the screen until
    // then.
    while (QLayoutItem *item = m_resultsColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These point at widgets that are now due for deletion. refreshButtons and the accessors take
    // null to mean that the widget is not shown.
    m_summary = nullptr;
    m_noResults = nullptr;
    m_generate = nullptr;
    if (m_analysis) {
        m_summary = new ClassUiCallout(class_generator::summaryLine(*m_analysis), CalloutVariant::listTeal, m_results);
        m_summary->setObjectName(u"ClassGeneratorSummary"_s);
        m_resultsColumn->addWidget(m_summary);
        if (m_recommendations.isEmpty()) {
            // The default of -1 keeps a missing or non-numeric figure apart from a real 0. Only a
            // real 0 says that no child is left to place; otherwise the text suggests other
            // settings.
            const bool none = m_analysis->value(u"unassigned_children"_s).toDouble(-1) == 0;
            m_noResults = new QLabel(none ? u"אין ילדים לא משויכים — אין המלצות ליצירה."_s
                                          : u"לא הופקו המלצות. נסו לשנות סוג מעון או לאפשר כיתה מעורבת."_s,
                                     m_results);
            m_noResults->setObjectName(u"ClassGeneratorNoResults"_s);
            m_noResults->setWordWrap(true);
            AppTheme::setStyle(m_noResults, u"color: @secondaryText; font-size: @fs(14);"_s);
            m_resultsColumn->addWidget(m_noResults);
        }
    }
    if (!m_recommendations.isEmpty()) {
        auto *caption = new QLabel(u"בחרו המלצות ליצירה"_s, m_results);
        AppTheme::setStyle(caption, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
        m_resultsColumn->addWidget(caption);
        for (int i = 0; i < m_recommendations.size(); ++i) {
            const QJsonObject &rec = m_recommendations.at(i);
            auto *row = new QWidget(m_results);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *box = new QCheckBox(row);
            box->setObjectName(u"ClassRecommendation_"_s + QString::number(i));
            box->setChecked(m_selection.contains(i));
            box->setAccessibleName(class_generator::recommendationTitle(rec));
            line->addWidget(box, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto *title = new QLabel(class_generator::recommendationTitle(rec), row);
            title->setObjectName(u"ClassRecommendationTitle"_s);
            AppTheme::setStyle(title, u"color: @text; font-size: @fs(15); font-weight: 600;"_s);
            texts->addWidget(title);
            const QString subtitle = class_generator::recommendationSubtitle(rec);
            if (!subtitle.isEmpty()) {
                auto *sub = new QLabel(subtitle, row);
                sub->setObjectName(u"ClassRecommendationSubtitle"_s);
                AppTheme::setStyle(sub, u"color: @secondaryText; font-size: @fs(13);"_s);
                texts->addWidget(sub);
            }
            line->addLayout(texts, 1);
            // The index is captured by value and stays valid because the rows are built again
            // whenever runAnalyze replaces the list.
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { setTicked(i, on); });
            m_resultsColumn->addWidget(row);
            row->show();
        }
        m_generate = new CustomButton(u"צור כיתות נבחרות"_s, m_results);
        m_generate->setObjectName(u"ClassGeneratorGenerate"_s);
        m_generate->setFixedHeight(48);
        connect(m_generate, &QPushButton::clicked, this, [this] { runGenerate(); });
        m_resultsColumn->addWidget(m_generate);
    }
    m_results->setVisible(m_analysis || !m_recommendations.isEmpty());
    refreshButtons();
}

// Safe to repeat, as it only derives states from the current fields. It has to run after each
// change to the progress flags or the selection, neither of which announces itself.
void ClassGeneratorSheet::refreshButtons()
{
    const bool busy = m_owner && m_owner->isLoading();
    m_analyze->setLabel(m_analysing ? u"מנתח…"_s : u"הרץ ניתוח"_s);
    m_analyze->setLoading(m_analysing);
    m_analyze->setDisabledFlag(m_analysing || busy);
    // The button exists only while there are recommendations, and it needs at least one tick to be
    // usable.
    if (m_generate) {
        m_generate->setLoading(m_generating);
        m_generate->setDisabledFlag(m_generating || busy || m_selection.isEmpty());
    }
    for (int i = 0; i < m_recommendations.size(); ++i)
        if (QCheckBox *box = recommendationBox(i))
            box->setEnabled(!m_generating && !busy);
}

QCoro::Task<> ClassGeneratorSheet::runAnalyze()
{
    // The sheet may be destroyed while the request is under way, and the coroutine would then
    // resume with a dangling this. The guarded pointer lives in the coroutine's own frame, so it
    // can still be tested.
    const QPointer<ClassGeneratorSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // A call made while a request is running ends here without analyzeEnded, so a caller cannot
    // count on one signal per call.
    if (m_analysing || !owner || owner->isLoading())
        co_return;
    m_analysing = true;
    refreshButtons();
    const double area = class_generator::roomArea(m_area->text());
    const OwnerProvider::Reply reply =
        co_await owner->classGeneratorAnalyze(m_mixed->isChecked(), m_method, m_daycareType, area);
    // Nothing of the sheet may be touched before this test. A sheet that was closed but not yet
    // deleted also stops here, without a rebuild, a message or a signal.
    if (!self || !self->isOpen())
        co_return;
    // The flag has to be cleared before rebuildResults, which ends by refreshing the buttons from
    // it.
    m_analysing = false;
    // A failed reply empties the analysis, and the lists are cleared with it, so results from
    // earlier settings do not stay beside the new ones.
    m_analysis = reply;
    m_recommendations.clear();
    m_selection.clear();
    if (reply && reply->value(u"recommendations"_s).isArray()) {
        // Entries that are not objects are dropped before positions are given out: an object, a
        // null and an object become recommendations 0 and 1. All of them start ticked.
        for (const QJsonValue &value : reply->value(u"recommendations"_s).toArray())
            if (value.isObject())
                m_recommendations.append(value.toObject());
        for (int i = 0; i < m_recommendations.size(); ++i)
            m_selection.append(i);
    }
    rebuildResults();
    // The provider may have gone during the wait, so it is tested again before its error is read.
    if (!reply && owner && owner->error())
        UiBridge::snack(*owner->error(), SnackKind::info);
    Q_EMIT analyzeEnded();
}

QCoro::Task<> ClassGeneratorSheet::runGenerate()
{
    const QPointer<ClassGeneratorSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // The button is disabled without a selection, so this answers direct calls. Unlike the busy
    // case below, it still emits generateEnded.
    if (m_selection.isEmpty()) {
        UiBridge::snack(u"בחרו לפחות המלצה אחת"_s, SnackKind::info);
        Q_EMIT generateEnded();
        co_return;
    }
    if (m_generating || !owner || owner->isLoading())
        co_return;
    m_generating = true;
    refreshButtons();
    // The chosen objects are copied before the wait, so the request does not depend on later
    // changes to the ticks or the list. They go out unmodified, as the analysis returned them.
    QList<QJsonObject> chosen;
    for (const int position : std::as_const(m_selection))
        chosen.append(m_recommendations.at(position));
    const OwnerProvider::Reply reply = co_await owner->classGeneratorGenerate(m_daycareType, chosen);
    if (!self || !self->isOpen())
        co_return;
    // The ticks are left alone, so after a failure the same choice can be sent again.
    m_generating = false;
    refreshButtons();
    if (reply) {
        if (m_onSaved)
            m_onSaved();
    } else if (owner && owner->error()) {
        UiBridge::snack(*owner->error(), SnackKind::info);
    }
    // The callback belongs to the opener and may destroy the sheet, so the pointer is tested once
    // more before the signal is emitted.
    if (self)
        Q_EMIT self->generateEnded();
}

// m_closed is not set back to false anywhere, so a sheet hidden by the program counts as closed
// for good, and replies that arrive later are dropped. Showing the same object again would not
// revive its requests; a new sheet is needed.
void ClassGeneratorSheet::hideEvent(QHideEvent *event)
{
    BottomSheet::hideEvent(event);
    // The navigator hides a sheet as it closes it; a minimised window does not count.
    if (!event->spontaneous())
        m_closed = true;
}

} // namespace nuvela

#include "moc_class_generator_sheet.cpp"

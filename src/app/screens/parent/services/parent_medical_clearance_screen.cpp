/*
 * Shows a parent whether a child needs a medical clearance and lets them send a photo of the
 * doctor's note. load() fetches the status and, when a reason is given, matching illness guidance;
 * both land in members that render() turns into a freshly built column of cards. An upload runs
 * from showSourcePicker() through pickAndUpload(), which calls load() again at the end so that the
 * new document appears. These steps are coroutines that may outlive the page, so they check a
 * QPointer to it after a wait before touching members. Loading and uploading have separate flags,
 * since the cards can be rebuilt while an upload is under way.
 */
#include "screens/parent/services/parent_medical_clearance_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/parent/parent_self_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/image_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace pss = parent_self_service;

namespace {

using layouts::wrappedLabel;

// The fixed size equals the size asked of the pixmap, so a layout can't stretch the icon's cell
// and text beside it starts at a steady offset.
QLabel *clearanceIconLabel(const QString &icon, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(appIcon(icon, colour).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The rule is tied to one object name by the QFrame#name selector. QLabel derives from QFrame, so
// a plain QFrame selector would draw the same border and fill on each label inside the box.
// QColor::name() gives #rrggbb, which means an alpha in either colour is dropped.
QFrame *roundedBox(const QString &name, const QColor &fill, const QColor &border, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    AppTheme::setStyle(box,
                       u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
                           name, fill.name(), border.name()));
    return box;
}

} // namespace

ParentMedicalClearanceScreen::ParentMedicalClearanceScreen(AuthProvider *auth, Child child, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_child(std::move(child))
{
    setObjectName(u"ParentMedicalClearanceScreen"_s);
    const QString title = u"אישור רפואי — "_s + m_child.firstName;
    auto *outer = page_parts::pageColumn(this, title);
    auto *bar = new NuvelaAppBar(title, this);
    // The task that load() returns is dropped here. A QCoro coroutine starts at the call and goes
    // on without its task object, so nothing has to hold it.
    m_refresh = bar->addRefreshAction(u"ClearanceRefresh"_s, u"רענן"_s, [this] { load(); });
    outer->addWidget(bar);
    // Page 0 is the spinner and page 1 the scrolled content. render() picks them by these numbers,
    // so the order of the two addWidget() calls on the stack matters.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען"_s));
    QScrollArea *scroll = page_parts::scrollingList(u"ClearanceContent"_s, 720, &m_column);
    m_column->setSpacing(AppTheme::Space::m);
    // The cards need the widget that carries the column as their parent, and scrollingList() hands
    // back only the scroll area and the layout.
    m_content = m_column->parentWidget();
    m_stack->addWidget(scroll);
    outer->addWidget(m_stack, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    // m_loading starts as true, so this first pass only brings up the spinner and leaves the
    // column empty.
    render();
    // A zero timer fires from the event loop, after the constructor has returned, so whoever
    // creates the page can connect to loaded() before the first load emits it. With the page as
    // context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// An exit that finds the page alive clears m_loading, renders and emits loaded(); a destroyed page
// gets a bare return. The new status and guidance stay in locals until both requests are done, so
// m_status and m_matches change together, and a failed load leaves the former pair in place behind
// the error view.
QCoro::Task<> ParentMedicalClearanceScreen::load()
{
    // The page can be closed during either request. The coroutine still resumes then, with a
    // dangling "this", and only this pointer tells.
    QPointer<ParentMedicalClearanceScreen> self(this);
    if (m_notes)
        m_notesText = m_notes->toPlainText();
    m_loading = true;
    m_error.clear();
    render();
    // The provider is held by QPointer and may be gone, or there may be no token. Both end in the
    // same error, without a request being sent.
    if (!m_auth || !m_auth->token()) {
        m_loading = false;
        m_error = u"לא מחובר למערכת"_s;
        render();
        Q_EMIT loaded();
        co_return;
    }
    // A copy, so that a change of sign-in during the waits can't alter the token in use.
    const QString token = *m_auth->token();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject status = co_await api->getMedicalClearanceStatus(token, m_child.id);
        if (!self)
            co_return;
        // Starts empty, so a status without a reason, or a lookup that failed, also clears
        // guidance left from an earlier load.
        QList<QJsonObject> matches;
        // A reason made of blanks counts as none: "  " trims to an empty string and the lookup is
        // skipped.
        const QString reason = pss::jsonText(status.value(u"reason"_s)).trimmed();
        if (!reason.isEmpty()) {
            try {
                matches = co_await api->illnessMatrixLookup(token, reason);
            } catch (...) {
                // Without guidance the page still serves.
            }
            if (!self)
                co_return;
        }
        m_status = status;
        m_matches = matches;
    } catch (...) {
        if (!self)
            co_return;
        // A failed lookup doesn't get here, since the inner handler has already taken it. A failed
        // status request does, and its text fills the error view.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
    Q_EMIT loaded();
}

// Rebuilds the page from the members instead of patching single widgets. Loading wins over an
// error, and an error over the cards. While loading it returns before the column is touched, so
// the old cards, with the note field among them, stay alive behind the spinner.
void ParentMedicalClearanceScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    // The field is about to go with the other cards. Its content moves to m_notesText, from which
    // uploadCard() fills the next field, so a refresh keeps a half-written remark. The error view
    // has no field, and a retry from there leaves m_notesText as it was.
    if (m_notes)
        m_notesText = m_notes->toPlainText();
    page_parts::clearLayout(m_column);
    // Cleared by hand, so that the old button and field are out of use from this point even if the
    // widgets themselves live a little longer. Both stay null when no upload card is built below.
    m_upload = nullptr;
    m_notes = nullptr;
    if (!m_error.isEmpty()) {
        auto *error = new QWidget(m_content);
        error->setObjectName(u"ClearanceErrorView"_s);
        auto *column = new QVBoxLayout(error);
        column->setSpacing(AppTheme::Space::m);
        column->addWidget(clearanceIconLabel(u"warning_2"_s, QColor::fromRgb(AppTheme::kWarning), 64, error), 0,
                          Qt::AlignHCenter);
        QLabel *message = wrappedLabel(m_error, u"color: @errorText; font-size: @fs(15);"_s, error);
        message->setObjectName(u"ClearanceErrorText"_s);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        auto *retry = new CustomButton(u"נסה שוב"_s, error);
        retry->setObjectName(u"ClearanceRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        // One stretch above and one below keep the error view in the middle of the height.
        m_column->addStretch();
        m_column->addWidget(error);
        m_column->addStretch();
        return;
    }
    // An unset status reads as an empty object, so the code below needs no separate case for it.
    const QJsonObject status = m_status.value_or(QJsonObject());
    const bool required = pss::clearanceRequired(status);
    m_column->addWidget(statusBanner(m_content));
    // Only the first match is shown. toObject() gives an empty object when "illness" is missing or
    // of another type, so the card then finds no fields instead of failing.
    if (required && !m_matches.isEmpty())
        m_column->addWidget(guidanceCard(m_matches.constFirst().value(u"illness"_s).toObject(), m_content));
    // The upload card, and with it m_upload and m_notes, exists only while a clearance is
    // required. Documents sent earlier are listed either way.
    if (required)
        m_column->addWidget(uploadCard(m_content));
    m_column->addWidget(documentsSection(m_content));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    m_column->addStretch();
}

// One flag chooses the tint, the accent, the icon and the title: amber with a warning when a
// clearance is required, the success colour with a tick when not. The reason and the date are
// added only in the required case, and each only when it has text.
QWidget *ParentMedicalClearanceScreen::statusBanner(QWidget *parent) const
{
    const QJsonObject status = m_status.value_or(QJsonObject());
    const bool required = pss::clearanceRequired(status);
    const QColor accent = QColor::fromRgb(required ? AppTheme::kPendingAmber : AppTheme::kSuccess);
    QFrame *box =
        roundedBox(u"ClearanceBanner"_s, QColor::fromRgb(required ? AppTheme::kPendingTint : AppTheme::kSuccessTint),
                   accent, parent);
    box->setProperty("required", required);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(clearanceIconLabel(required ? u"warning_2"_s : u"tick_circle"_s, accent, 32, box), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    // darker(110) divides the colour's HSV value by 1.1 and darker(140) by 1.4, so the title keeps
    // the accent's hue but is deeper than the icon beside it. A value of 210 becomes about 191 or
    // 150.
    QLabel *title = wrappedLabel(
        required ? u"נדרש אישור רפואי לחזרה לגן"_s : u"אין דרישת אישור רפואי פעילה"_s,
        u"color: %1; font-weight: bold; font-size: @fs(16);"_s.arg(accent.darker(required ? 110 : 140).name()), box);
    title->setObjectName(u"ClearanceBannerTitle"_s);
    column->addWidget(title);
    if (required) {
        const QString reason = pss::jsonText(status.value(u"reason"_s));
        if (!reason.isEmpty())
            column->addWidget(wrappedLabel(u"סיבה: "_s + reason, u"color: @text; font-size: @fs(14);"_s, box));
        const QString setAt = pss::jsonText(status.value(u"set_at"_s));
        if (!setAt.isEmpty())
            column->addWidget(wrappedLabel(u"סומן ב: "_s + pss::clearanceDate(setAt),
                                           u"color: @secondaryText; font-size: @fs(12);"_s, box));
    }
    row->addLayout(column, 1);
    return box;
}

// Builds the card from one illness record. The heading and the exclusion rule are laid out in any
// case; the other parts leave out their row when the record has nothing for them, so a sparse
// record gives a short card.
QWidget *ParentMedicalClearanceScreen::guidanceCard(const QJsonObject &illness, QWidget *parent)
{
    QFrame *box = roundedBox(u"ClearanceGuidance"_s, QColor::fromRgb(AppTheme::kGuidanceTint),
                             QColor::fromRgb(AppTheme::kGuidanceBorder), parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(clearanceIconLabel(u"info_circle"_s, QColor::fromRgb(AppTheme::kGuidanceInk), 20, box));
    head->addWidget(wrappedLabel(u"תדריך משרד הבריאות — "_s + pss::jsonText(illness.value(u"illness_he"_s)),
                                 u"color: @guidanceInk; font-weight: bold; font-size: @fs(16);"_s, box),
                    1);
    column->addLayout(head);
    const QString english = pss::jsonText(illness.value(u"illness_en"_s));
    if (!english.isEmpty())
        column->addWidget(wrappedLabel(english, u"color: @secondaryText; font-size: @fs(12);"_s, box));

    auto *rule = new QFrame(box);
    rule->setObjectName(u"ClearanceRule"_s);
    AppTheme::setStyle(rule, u"QFrame#ClearanceRule { background: white; border-radius: 10px; }"_s);
    auto *ruleColumn = new QVBoxLayout(rule);
    ruleColumn->addWidget(wrappedLabel(u"כלל הרחקה מהמעון/גן:"_s, u"font-weight: bold; font-size: @fs(12);"_s, rule));
    ruleColumn->addWidget(
        wrappedLabel(pss::jsonText(illness.value(u"exclusion_rule_he"_s)), u"font-size: @fs(13);"_s, rule));
    // The raw JSON value is passed on, so quarantineLine() alone decides what counts as a number
    // of days. An empty answer leaves out the clock row.
    const QString quarantine = pss::quarantineLine(illness.value(u"quarantine_min_days"_s));
    if (!quarantine.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->addWidget(clearanceIconLabel(u"clock"_s, QColor::fromRgb(AppTheme::kMain), 16, rule));
        QLabel *days = wrappedLabel(quarantine, u"font-size: @fs(13);"_s, rule);
        days->setObjectName(u"ClearanceQuarantine"_s);
        line->addWidget(days, 1);
        ruleColumn->addLayout(line);
    }
    column->addWidget(rule);

    // One row for each advisory flag, in the order shown on the card. The key has to match the
    // record's field name exactly, as it is used for the lookup below.
    const struct {
        const char16_t *key;
        QRgb colour;
        const char16_t *icon;
        const char16_t *line;
    } flags[] = {
        {u"doctor_note_overrides", AppTheme::kSuccess, u"verified_user",
         u"אישור רופא גובר על הכלל. רופא מחליט מתי הילד/ה יכול/ה לחזור."},
        {u"requires_lab_clearance", AppTheme::kCounterLate, u"health", u"נדרשות בדיקות מעבדה לפני חזרה לגן."},
        {u"requires_health_dept_report", AppTheme::kErrorStrong, u"warning_2", u"נדרש דיווח ללשכת הבריאות."},
    };
    for (const auto &flag : flags) {
        if (!pss::isJsonTrue(illness.value(QString::fromUtf16(flag.key))))
            continue;
        auto *line = new QHBoxLayout;
        const QColor colour = QColor::fromRgb(flag.colour);
        line->addWidget(clearanceIconLabel(QString::fromUtf16(flag.icon), colour, 16, box));
        line->addWidget(
            wrappedLabel(QString::fromUtf16(flag.line),
                         u"color: %1; font-size: @fs(12); font-weight: 600;"_s.arg(colour.darker(115).name()), box),
            1);
        column->addLayout(line);
    }
    // The title comes first and the record's key second, which is the order the loop unpacks them
    // in. A section without text is left out.
    const std::pair<const char16_t *, const char16_t *> sections[] = {
        {u"סימני המחלה", u"symptoms"},
        {u"תקופת הדגירה", u"incubation_days"},
        {u"תקופת ההדבקה", u"contagion_period"},
        {u"מניעה / חיסון", u"prevention_he"},
    };
    for (const auto &[title, key] : sections) {
        const QString body = pss::jsonText(illness.value(QString::fromUtf16(key)));
        if (body.isEmpty())
            continue;
        auto *section = new ExpandableSection(QString::fromUtf16(title), QString(), box);
        section->body()->addWidget(wrappedLabel(body, u"font-size: @fs(12);"_s, section));
        column->addWidget(section);
    }
    const QString source = pss::jsonText(illness.value(u"source_url"_s));
    // Only a web address is opened; anything else gets no button.
    if (const std::optional<QUrl> url = pss::openableWebAddress(source)) {
        // With a page number the caption names it: "12" gives "(עמוד 12)". Without one the
        // brackets go as well.
        const QString page = pss::jsonText(illness.value(u"source_page"_s));
        auto *button = new QPushButton(
            appIcon(u"open_in_new"_s, QColor::fromRgb(AppTheme::kMain)),
            page.isEmpty() ? u"תדריך משרד הבריאות"_s : u"תדריך משרד הבריאות (עמוד "_s + page + u")"_s, box);
        button->setObjectName(u"ClearanceSource"_s);
        button->setProperty("buttonStyle", u"outlined"_s);
        // The optional ends with this block, so the click handler gets its own copy of the
        // address.
        const QUrl address = *url;
        connect(button, &QPushButton::clicked, this, [address] { UrlLauncher::instance().open(address); });
        column->addWidget(button, 0, Qt::AlignLeading);
    }
    return box;
}

// Creates the field and the button that m_notes and m_upload point to until the next render, so
// render() must have cleared both pointers before it calls this.
QWidget *ParentMedicalClearanceScreen::uploadCard(QWidget *parent)
{
    QFrame *box = roundedBox(u"ClearanceUpload"_s, Qt::white, QColor::fromRgb(AppTheme::kBorder), parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(wrappedLabel(u"העלאת אישור מרופא"_s, u"font-weight: bold; font-size: @fs(16);"_s, box));
    column->addWidget(wrappedLabel(u"צלם/י או בחר/י תמונה של אישור הרופא לחזרה לגן. הצוות יקבל הודעה לאישור."_s,
                                   u"color: @secondaryText; font-size: @fs(13);"_s, box));
    column->addWidget(wrappedLabel(u"הערה לצוות (אופציונלי)"_s, u"color: @secondaryText; font-size: @fs(12);"_s, box));
    m_notes = new QPlainTextEdit(m_notesText, box);
    m_notes->setObjectName(u"ClearanceNotes"_s);
    // The caption above is a separate label that isn't linked to the field, so the field carries
    // the same words as its accessible name for screen readers.
    m_notes->setAccessibleName(u"הערה לצוות (אופציונלי)"_s);
    m_notes->setPlaceholderText(u"לדוגמה: יום הראשון אחרי החלמה"_s);
    m_notes->setFixedHeight(64);
    column->addWidget(m_notes);
    m_upload = new CustomButton(u"העלה אישור רפואי"_s, box);
    m_upload->setObjectName(u"ClearanceUploadButton"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] { showSourcePicker(); });
    column->addWidget(m_upload);
    // The button is new, while an upload may still be running from before a refresh. Passing the
    // stored flag back in gives the new button the busy label and state.
    setUploading(m_uploading);
    return box;
}

// Reads the list straight from m_status, and an unset status counts as an empty list. The box for
// the empty case has a border in the colour of its fill, so no outline is seen.
QWidget *ParentMedicalClearanceScreen::documentsSection(QWidget *parent)
{
    const QList<QJsonObject> documents = safeObjectList(m_status.value_or(QJsonObject()).value(u"documents"_s));
    if (documents.isEmpty()) {
        QFrame *box = roundedBox(u"ClearanceNoDocuments"_s, QColor::fromRgb(AppTheme::kEmptyBox),
                                 QColor::fromRgb(AppTheme::kEmptyBox), parent);
        auto *column = new QVBoxLayout(box);
        column->addWidget(wrappedLabel(u"לא הועלו מסמכים עדיין"_s, u"color: @secondaryText;"_s, box));
        return box;
    }
    QFrame *box = roundedBox(u"ClearanceDocuments"_s, Qt::white, QColor::fromRgb(AppTheme::kBorder), parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(wrappedLabel(u"מסמכים אחרונים"_s, u"font-weight: bold; font-size: @fs(15);"_s, box));
    auto *divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @border;"_s);
    column->addWidget(divider);
    for (const QJsonObject &document : documents) {
        // The flag picks the tick or the clock. The wording of the state comes from
        // documentStatusLine(), which reads the document itself.
        const bool verified = pss::documentVerified(document.value(u"is_verified"_s));
        auto *row = new QWidget(box);
        row->setObjectName(u"ClearanceDocument"_s);
        row->setProperty("verified", verified);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->addWidget(clearanceIconLabel(verified ? u"tick_circle"_s : u"clock"_s,
                                           QColor::fromRgb(verified ? AppTheme::kSuccess : AppTheme::kPendingAmber), 24,
                                           row),
                        0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString title = pss::jsonText(document.value(u"title"_s));
        texts->addWidget(
            wrappedLabel(title.isEmpty() ? u"אישור"_s : title, u"font-weight: 600; font-size: @fs(14);"_s, row));
        texts->addWidget(
            wrappedLabel(pss::documentUploadLine(document), u"color: @secondaryText; font-size: @fs(12);"_s, row));
        QLabel *state =
            wrappedLabel(pss::documentStatusLine(document), u"color: @secondaryText; font-size: @fs(12);"_s, row);
        state->setObjectName(u"ClearanceDocumentState"_s);
        texts->addWidget(state);
        line->addLayout(texts, 1);
        const QString file = pss::jsonText(document.value(u"file_url"_s));
        // A document whose address can't be opened as a web address is still listed, just without
        // the button.
        if (pss::openableWebAddress(file)) {
            auto *view = new QToolButton(row);
            view->setObjectName(u"ClearanceView"_s);
            view->setToolTip(u"צפה"_s);
            view->setAccessibleName(u"צפה"_s);
            view->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgb(AppTheme::kMain)));
            view->setAutoRaise(true);
            // The address is captured by value, since "document" refers into a list that is gone
            // once this function returns.
            connect(view, &QToolButton::clicked, this, [this, file] { launchDocument(file); });
            line->addWidget(view, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
    return box;
}

// Checks the address again although the rows have done so, because the method is public and can be
// called with other text. A bad address, a refused open and a thrown error each end in a message
// to the parent.
void ParentMedicalClearanceScreen::launchDocument(const QString &address)
{
    const std::optional<QUrl> url = pss::openableWebAddress(address);
    if (!url) {
        UiBridge::snack(u"הקישור למסמך אינו תקין"_s);
        return;
    }
    try {
        if (!UrlLauncher::instance().open(*url))
            UiBridge::snack(u"לא ניתן לפתוח את המסמך — ייתכן שאינו זמין"_s);
    } catch (...) {
        UiBridge::snack(u"שגיאה בפתיחת המסמך: "_s + friendlyErrorMessage(std::current_exception()));
    }
}

// The flag is stored even without a button, because an upload can end while the error view, or a
// page that needs no clearance, is up. uploadCard() reads it back when it next builds a button.
void ParentMedicalClearanceScreen::setUploading(bool uploading)
{
    m_uploading = uploading;
    if (m_upload) {
        m_upload->setLabel(uploading ? u"מעלה..."_s : u"העלה אישור רפואי"_s);
        m_upload->setLoading(uploading);
    }
}

QCoro::Task<> ParentMedicalClearanceScreen::showSourcePicker()
{
    QPointer<ParentMedicalClearanceScreen> self(this);
    // Keeps a second upload from being started while one is running. pickAndUpload() checks the
    // same flag, as it can also be called directly.
    if (m_uploading)
        co_return;
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ClearanceSourceSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    const std::pair<ImageSource, std::pair<const char16_t *, const char16_t *>> rows[] = {
        {ImageSource::camera, {u"camera", u"צלם/י את האישור"}},
        {ImageSource::gallery, {u"gallery", u"בחר/י תמונה מהגלריה"}},
    };
    for (const auto &[source, look] : rows) {
        SheetListRow::Options options;
        options.icon = appIcon(QString::fromUtf16(look.first), QColor::fromRgb(AppTheme::kMain));
        options.title = QString::fromUtf16(look.second);
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(u"ClearanceSource_"_s + imageSourceName(source));
        const int value = int(source);
        // The choice travels as a plain int and is cast back to ImageSource after the wait. The
        // sheet is the connection's context, so the handler goes away with it.
        connect(row, &QPushButton::clicked, sheet, [sheet, value] { sheet->finish(value); });
        sheet->content()->addWidget(row);
    }
    // The coroutine rests here until the sheet gives its answer. An invalid variant carries no
    // choice, and the flow ends without a message.
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/parent/clearance-source"_s);
    if (!self || !answer.isValid())
        co_return;
    // Awaited rather than dropped, so the task returned to the caller covers the whole course from
    // the choice to the end of the upload.
    co_await pickAndUpload(ImageSource(answer.toInt()));
}

// Ends silently when an upload is already running, nobody is signed in or nothing was picked.
// Otherwise it ends with a success message and a reload, or with a failure message, and then emits
// uploadEnded(), provided the page still exists.
QCoro::Task<> ParentMedicalClearanceScreen::pickAndUpload(ImageSource source)
{
    QPointer<ParentMedicalClearanceScreen> self(this);
    if (m_uploading || !m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    // The camera choice is refused by throwing into the handler below, so it is reported like a
    // failed upload, and the reset and uploadEnded() at the end run for it too.
    try {
        // This desktop takes no picture with a camera here.
        if (source == ImageSource::camera)
            throw AppException(noCameraMessage());
        ImagePickLimits limits;
        limits.maxWidth = 2400;
        limits.quality = 88;
        const std::optional<PickedImage> picked = co_await ImagePicker::instance().pick(this, source, limits);
        if (!picked || picked->path.isEmpty() || !self)
            co_return;
        // Set only once a picture is at hand, so closing the picker leaves the button as it was.
        setUploading(true);
        // Read after the picker has closed, so the latest text is sent. A blank remark goes out as
        // no note at all: "  " trims to an empty string and becomes nullopt.
        const QString note = m_notes ? m_notes->toPlainText().trimmed() : QString();
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->parentUploadMedicalClearanceFile(token, m_child.id, picked->path,
                                                       note.isEmpty() ? std::nullopt : std::optional<QString>(note));
        if (!self)
            co_return;
        // Both copies of the remark have to go. load() and render() copy the field's text back
        // into m_notesText, so clearing the string alone would bring the sent remark back.
        if (m_notes)
            m_notes->clear();
        m_notesText.clear();
        UiBridge::snack(u"האישור הועלה. ממתין לאישור הצוות."_s, SnackKind::success, 4s);
        // Comes before load(), whose render() builds a new button from this flag. Otherwise that
        // button would come up busy, and loaded() would be emitted while isUploading() is still
        // true.
        setUploading(false);
        co_await load();
    } catch (...) {
        // The remark isn't cleared on this path, so the parent can try again with the same text.
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure, 4s);
    }
    if (!self)
        co_return;
    // Needed for the failure path, which skips the reset above; after a success it repeats it.
    // uploadEnded() comes after the reload, so a listener finds its result already in place.
    setUploading(false);
    Q_EMIT uploadEnded();
}

} // namespace nuvela

#include "moc_parent_medical_clearance_screen.cpp"

/*
 * Shows the document tags as cards and never edits the list in place: a successful add, edit or
 * delete starts load() again, which replaces m_tags and redraws. render() picks a page from
 * m_loading, m_error and m_tags, so these must be set before it is called. The editor widget only
 * holds the fields and emits signals; openEditor() puts it in a dialog, and saveTagFields() sends
 * the request. These steps are coroutines, and they test QPointers after a wait because the
 * widgets can be destroyed before the reply comes.
 */
#include "screens/owner/finance/documents/finance_document_tags_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/finance_connections_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace links = finance_links;

namespace {

// Keeps the alpha byte, which the plain QColor(QRgb) constructor would drop: 0xFF1976D2 becomes
// "#ff1976d2", in lower case and with the alpha first.
QString tagHex(QRgb color)
{
    return QColor::fromRgba(color).name(QColor::HexArgb);
}

QLineEdit *tagField(const QString &placeholder, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    // The @ marks are filled in by AppTheme::setStyle; Qt's own style sheet parser does not know
    // them, so this text can't go to setStyleSheet directly.
    AppTheme::setStyle(field,
                       u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 8px;"
                       u" font-size: @fs(14); }"_s);
    return field;
}

// The tab's save of the editor's fields: false when the dialog stays open.
QCoro::Task<bool> saveTagFields(QPointer<FinanceTagEditor> editor, QPointer<AuthProvider> auth,
                                std::shared_ptr<ApiService> api, std::optional<QJsonObject> existing)
{
    // The fields are read before the first wait, while the editor is known to exist. A name of
    // blanks trims to empty, so the owner gets a message and the dialog stays open with her input.
    const QString name = editor->nameField()->text().trimmed();
    if (name.isEmpty()) {
        UiBridge::snack(u"שם תגית נדרש"_s);
        co_return false;
    }
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    // Without a session nothing is sent, yet the dialog may close; the caller tells this case from
    // a real save by looking at the token itself.
    if (!token)
        co_return true;
    const QString description = editor->descriptionField()->text().trimmed();
    const QString color = editor->chosenColor();
    editor->setBusy(true);
    try {
        // Colour, description and name are all QString, so a swapped order would still compile;
        // both calls take them in this order, the update with the tag's id in front.
        if (existing)
            co_await api->ownerUpdateDocumentTag(*token, links::tagId(*existing), color, description, name);
        else
            co_await api->ownerCreateDocumentTag(*token, color, description, name);
    } catch (...) {
        // The dialog may have been closed during the request, so the editor is tested before its
        // buttons come back to life for another try. When it is gone, the error isn't shown
        // either.
        if (editor) {
            editor->setBusy(false);
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()));
        }
        co_return false;
    }
    // The buttons stay disabled on success, since the caller closes the dialog next.
    co_return true;
}

} // namespace

FinanceTagEditor::FinanceTagEditor(const std::optional<QJsonObject> &existing, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FinanceTagEditor"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    m_name = tagField(u"שם תגית *"_s, u"FinanceTagName"_s, this);
    m_description = tagField(u"תיאור (אופציונלי)"_s, u"FinanceTagDescription"_s, this);
    if (existing) {
        m_name->setText(links::tagName(*existing));
        m_description->setText(links::tagDescription(*existing));
    }
    // A new tag starts with this blue, so there is a colour to save even when no swatch is
    // clicked.
    m_color = existing ? links::tagColor(*existing, u"#1976D2"_s) : u"#1976D2"_s;
    column->addWidget(m_name);
    column->addWidget(m_description);
    auto *label = new QLabel(u"צבע:"_s, this);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    column->addWidget(label);
    auto *swatches = new QWidget(this);
    auto *flow = new FlowLayout(swatches, AppTheme::Space::s);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &color : links::tagPalette()) {
        auto *swatch = new QToolButton(swatches);
        swatch->setObjectName(u"FinanceTagSwatch"_s);
        // markSwatches() and markedSwatch() read the colour back from this property, so the
        // buttons need no parallel list of colours.
        swatch->setProperty("swatchColor", color);
        swatch->setToolTip(color);
        swatch->setAccessibleName(color);
        swatch->setFixedSize(36, 36);
        connect(swatch, &QToolButton::clicked, this, [this, color] { chooseColor(color); });
        flow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    column->addWidget(swatches);
    m_cancel = new QPushButton(u"ביטול"_s, this);
    m_cancel->setObjectName(u"FinanceTagCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_save = new QPushButton(existing ? u"עדכון"_s : u"הוספה"_s, this);
    m_save->setObjectName(u"FinanceTagSave"_s);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 20px; } QPushButton:disabled { background: #BDBDBD; }"_s);
    // The editor makes no request and closes nothing; whoever hosts it must connect these two
    // signals.
    connect(m_save, &QPushButton::clicked, this, &FinanceTagEditor::saveRequested);
    connect(m_cancel, &QPushButton::clicked, this, &FinanceTagEditor::cancelRequested);
    // Runs last because it needs both m_color and the finished list of swatches.
    markSwatches();
}

void FinanceTagEditor::chooseColor(const QString &color)
{
    m_color = color;
    markSwatches();
}

// Returns the swatch's own spelling of the colour, which can differ in case from chosenColor(). It
// is empty when the tag carries a colour that no swatch has; chosenColor() still returns that
// colour, and a save keeps it.
QString FinanceTagEditor::markedSwatch() const
{
    for (const QToolButton *swatch : m_swatches)
        if (swatch->property("chosen").toBool())
            return swatch->property("swatchColor").toString();
    return {};
}

void FinanceTagEditor::markSwatches()
{
    for (QToolButton *swatch : m_swatches) {
        const QString color = swatch->property("swatchColor").toString();
        // Stored colours may be written in either case, so "#1976d2" must still mark the swatch
        // "#1976D2".
        const bool chosen = color.toUpper() == m_color.toUpper();
        swatch->setProperty("chosen", chosen);
        swatch->setStyleSheet(u"QToolButton { background: %1; border: %2; border-radius: 4px; }"_s.arg(
            color, chosen ? u"3px solid black"_s : u"1px solid #E0E0E0"_s));
    }
}

// Disabling both buttons keeps a second save or a cancel by button from starting while a request
// runs. The text fields stay editable, but the values being sent were already read.
void FinanceTagEditor::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

FinanceDocumentTagsTab::FinanceDocumentTagsTab(std::function<void()> onChanged, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_onChanged(std::move(onChanged))
{
    setObjectName(u"FinanceDocumentTagsTab"_s);
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    // The order in which the pages are added matters: spinner 0, error 1, list 2. render() selects
    // the list by its number.
    m_views->addWidget(list_parts::spinnerPage(m_views));

    auto *errorPage = new QWidget(m_views);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch(1);
    m_errorText = new QLabel(errorPage);
    m_errorText->setObjectName(u"FinanceTagsError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @errorStrong; font-size: @fs(15);"_s);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorPage);
    retry->setObjectName(u"FinanceTagsRetry"_s);
    retry->setProperty("buttonStyle", u"outlined"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(2);
    m_views->addWidget(errorPage);

    m_views->addWidget(finance_parts::scrollingColumn(m_views, u"FinanceTagsList"_s, &m_rows));
    outer->addWidget(m_views);

    // The add button is a child of the tab but in no layout, so it floats over the pages;
    // resizeEvent() gives it its size and place.
    m_add = new QToolButton(this);
    m_add->setObjectName(u"FinanceTagsAdd"_s);
    m_add->setText(u"תגית חדשה"_s);
    m_add->setIcon(appIcon(u"add_circle"_s, Qt::white));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AppTheme::setStyle(m_add,
                       u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                       u" padding: 10px 18px; font-weight: 600; font-size: @fs(14); }"_s);
    connect(m_add, &QToolButton::clicked, this, [this] { openEditor(); });
    page_parts::onRefreshKey(this, [this] { load(); });
    // m_loading starts as true, so this first call shows the spinner before any request is made.
    render();
}

void FinanceDocumentTagsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first load hangs on the tab being shown, not on its construction. Show events repeat as
    // the owner moves between tabs, and m_started is what carries over from one to the next.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void FinanceDocumentTagsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the bottom's end, above the finance screen's own add button.
    m_add->adjustSize();
    const int margin = AppTheme::Space::l;
    // The end side is the left edge in a right-to-left layout and the right edge otherwise. For
    // the height, a tab of 600 with a button of 40 puts the button's top at 600 - 40 - 96 = 464.
    const int x = isRightToLeft() ? margin : width() - m_add->width() - margin;
    m_add->move(x, height() - m_add->height() - 96);
    // Without this the stacked pages could cover the button, as they are its siblings.
    m_add->raise();
}

std::optional<QString> FinanceDocumentTagsTab::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// Loading wins over an error, and an error over the tags: after a failed reload the state is
// "error" even though m_tags still holds the earlier list.
QString FinanceDocumentTagsTab::state() const
{
    if (m_loading)
        return u"loading"_s;
    if (m_error)
        return u"error"_s;
    return m_tags.isEmpty() ? u"empty"_s : u"list"_s;
}

// Can be called again at any time for a retry or a refresh. Both a missing session and a failed
// request end as error text on the error page, and loadEnded() is emitted in these cases too, but
// not when the tab was destroyed during the wait.
QCoro::Task<> FinanceDocumentTagsTab::load()
{
    const QPointer<FinanceDocumentTagsTab> self(this);
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> session = token();
    if (!session) {
        m_error = u"לא מחובר"_s;
    } else {
        try {
            // The shared pointer lives in the coroutine's frame, which keeps the service alive
            // until the reply is here.
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            const QJsonObject reply = co_await api->ownerListDocumentTags(*session);
            if (!self)
                co_return;
            m_tags = links::readTags(reply);
        } catch (...) {
            if (!self)
                co_return;
            m_error = friendlyErrorMessage(std::current_exception());
        }
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void FinanceDocumentTagsTab::render()
{
    if (list_parts::showLoadOrError(m_views, m_loading, m_error, m_errorText))
        return;
    // The cards are rebuilt from m_tags on each pass, so the old ones and the closing stretch have
    // to go first. The empty note uses this same page; "empty" has no page of its own.
    page_parts::clearLayout(m_rows);
    QWidget *page = m_rows->parentWidget();
    if (m_tags.isEmpty()) {
        QLabel *none = finance_parts::note(u"אין תגיות מוגדרות"_s, page, u"FinanceTagsEmpty"_s);
        AppTheme::setStyle(none, u"color: @secondaryText; font-size: @fs(15);"_s);
        m_rows->addWidget(none);
    }
    for (const QJsonObject &tag : m_tags)
        m_rows->addWidget(tagCard(tag, page));
    m_rows->addStretch(1);
    m_views->setCurrentIndex(2);
}

QWidget *FinanceDocumentTagsTab::tagCard(const QJsonObject &tag, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = finance_parts::card(u"FinanceTagCard"_s, parent, &column);
    auto *row = new QHBoxLayout;
    auto *strip = new QFrame(card);
    strip->setObjectName(u"FinanceTagStrip"_s);
    // A tag without a usable colour is offered grey here, while the editor offers its blue.
    const QRgb color = links::parseHexColor(links::tagColor(tag, u"#999999"_s));
    strip->setProperty("shownColor", tagHex(color));
    strip->setFixedSize(6, 40);
    strip->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    row->addWidget(strip);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = finance_parts::coloured(links::tagName(tag), u"@text"_s, true, card, 15);
    name->setObjectName(u"FinanceTagTitle"_s);
    texts->addWidget(name);
    const QString subtitle = links::tagSubtitle(tag);
    if (!subtitle.isEmpty())
        texts->addWidget(finance_parts::note(subtitle, card, u"FinanceTagSubtitle"_s));
    row->addLayout(texts, 1);
    QToolButton *edit =
        finance_parts::cardAction(u"FinanceTagEdit"_s, u"עריכה"_s, u"edit"_s, AppTheme::kMainDeep, card);
    QToolButton *remove =
        finance_parts::cardAction(u"FinanceTagDelete"_s, u"מחיקה"_s, u"delete"_s, AppTheme::kErrorStrong, card);
    // Each handler owns a copy of the tag, because a reload replaces m_tags. The returned task may
    // be dropped: a QCoro task starts at once and runs on without its handle.
    connect(edit, &QToolButton::clicked, this, [this, tag] { openEditor(tag); });
    connect(remove, &QToolButton::clicked, this, [this, tag] { deleteTag(tag); });
    row->addWidget(edit);
    row->addWidget(remove);
    column->addLayout(row);
    return card;
}

QCoro::Task<> FinanceDocumentTagsTab::openEditor(std::optional<QJsonObject> existing)
{
    const QPointer<FinanceDocumentTagsTab> self(this);
    auto *dialog = new DismissibleModalCard(existing ? u"עריכת תגית"_s : u"תגית חדשה"_s, QString());
    dialog->setObjectName(u"FinanceTagDialog"_s);
    auto *editor = new FinanceTagEditor(existing, dialog->box());
    dialog->body()->addWidget(editor);
    // Adding the buttons to the dialog's action row moves them out of the editor's own widget, but
    // the editor keeps its pointers and setBusy() still reaches them.
    dialog->actions()->addWidget(editor->cancelButton());
    dialog->actions()->addWidget(editor->saveButton());
    const QPointer<DismissibleModalCard> card(dialog);
    const QPointer<FinanceTagEditor> fields(editor);
    connect(editor, &FinanceTagEditor::cancelRequested, dialog, [card] {
        if (card)
            card->finish();
    });
    const QPointer<AuthProvider> auth = m_auth;
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    connect(editor, &FinanceTagEditor::saveRequested, dialog, [card, fields, auth, api, existing] {
        // The values are passed as parameters because a coroutine copies those into its frame.
        // Captures would stay in the lambda object, which is gone by the time the reply arrives.
        [](QPointer<DismissibleModalCard> card, QPointer<FinanceTagEditor> fields, QPointer<AuthProvider> auth,
           std::shared_ptr<ApiService> api, std::optional<QJsonObject> existing) -> QCoro::Task<> {
            const std::optional<QString> token = auth ? auth->token() : std::nullopt;
            const bool close = co_await saveTagFields(fields, auth, api, existing);
            // Answers true only if there was a session, so a dialog closed without a request
            // doesn't cause a reload.
            if (close && card)
                card->finish(bool(token));
        }(card, fields, auth, api, existing);
    });
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/finance/tags/edit"_s);
    if (!self || !answer.toBool())
        co_return;
    // load() isn't awaited, so the callback runs without waiting for the new list.
    load();
    if (m_onChanged)
        m_onChanged();
}

// Takes the tag by value, since it has to survive the wait for the dialog and the request.
// m_deleting is true only from the confirmation to the reply, and a call in that time returns at
// once.
QCoro::Task<> FinanceDocumentTagsTab::deleteTag(QJsonObject tag)
{
    const QPointer<FinanceDocumentTagsTab> self(this);
    if (m_deleting)
        co_return;
    auto *dialog = new ConfirmDialog(u"מחיקת תגית"_s, links::deleteQuestion(tag), u"ביטול"_s, u"מחיקה"_s, true);
    dialog->setObjectName(u"FinanceTagDeleteDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/finance/tags/delete"_s);
    if (!self || !answer.toBool())
        co_return;
    // The session is read after the confirmation, because it may have ended while the dialog was
    // open.
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    m_deleting = true;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->ownerDeleteDocumentTag(*session, links::tagId(tag));
    } catch (...) {
        // m_deleting is a member, so it may be reset only if the tab still exists; left at true it
        // would block later deletes.
        if (self) {
            m_deleting = false;
            UiBridge::snack(u"שגיאה במחיקה: "_s + friendlyErrorMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_deleting = false;
    load();
    if (m_onChanged)
        m_onChanged();
}

} // namespace nuvela

#include "moc_finance_document_tags_tab.cpp"

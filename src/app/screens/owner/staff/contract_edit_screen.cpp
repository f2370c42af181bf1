/*
 * Shows one contract and, while it is a draft, lets its title and rich text be edited, previewed
 * and saved. load() fetches the contract, fills the fields and creates the editor for a draft;
 * showState() then turns those fields into what is visible and enabled. m_content is the HTML
 * shared by the editor, the preview and save(), so it is brought up to date from the editor before
 * either of the other two reads it. A contract that is no draft gets the preview only, without
 * tabs or a save button.
 */
#include "screens/owner/staff/contract_edit_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/staff/form_builder_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/json_readers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

Q_LOGGING_CATEGORY(lcContractEdit, "nuvela.owner.contracts")

QPushButton *contractSegment(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { padding: 8px 16px; border: 1px solid @main; background: white;"
                       u" color: @main; font-size: @fs(14); }"
                       u" QPushButton:checked { background: @main; color: white; font-weight: 600; }"_s);
    return button;
}

} // namespace

// A status missing from the table is returned unchanged: "signed" gives its Hebrew label, while an
// unknown "archived" would be shown as "archived".
QString ContractEditScreen::statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{{u"draft"_s, u"טיוטה"_s},     {u"sent"_s, u"נשלח"_s},
                                                {u"viewed"_s, u"נצפה"_s},     {u"signed"_s, u"חתום"_s},
                                                {u"expired"_s, u"פג תוקף"_s}, {u"cancelled"_s, u"בוטל"_s}};
    return labels.value(status, status);
}

// Builds all three pages of the stack, loading, error and body, up front. The rich text editor is
// not among them, since load() creates it once the contract turns out to be a draft.
ContractEditScreen::ContractEditScreen(qint64 contractId, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_id(contractId),
      m_owner(owner)
{
    setObjectName(u"ContractEditScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"צפייה בחוזה"_s, this);
    if (m_bar->backButton())
        m_bar->backButton()->setToolTip(u"חזרה"_s);
    m_builder = new QToolButton(m_bar);
    m_builder->setObjectName(u"ContractBuilderAction"_s);
    m_builder->setText(u"🧩"_s);
    m_builder->setAutoRaise(true);
    // The builder button, the ring and the save button start hidden; showState() reveals them once
    // the loaded contract calls for them.
    m_builder->hide();
    m_bar->addAction(m_builder);
    m_saveRing = new ProgressRing(18, 2, m_bar);
    m_saveRing->setColor(QColor::fromRgba(AppTheme::kMain));
    m_saveRing->hide();
    m_bar->addAction(m_saveRing);
    m_save = new QToolButton(m_bar);
    m_save->setObjectName(u"ContractSaveAction"_s);
    m_save->setText(u"שמור"_s);
    m_save->setAutoRaise(true);
    m_save->hide();
    AppTheme::setStyle(m_save,
                       u"QToolButton { color: @main; font-size: @fs(16); font-weight: 600; padding: 4px 10px; }"_s);
    m_bar->addAction(m_save);
    column->addWidget(m_bar);

    m_states = new QStackedWidget(this);
    column->addWidget(ScreenA11y::body(m_states, u"צפייה בחוזה"_s), 1);
    m_loadingView = new QWidget(m_states);
    {
        auto *box = new QVBoxLayout(m_loadingView);
        auto *ring = new ProgressRing(36, 3, m_loadingView);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring, u"טוען חוזה"_s), 0, Qt::AlignCenter);
    }
    m_error = new QLabel(m_states);
    m_error->setObjectName(u"ContractEditError"_s);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    AppTheme::setStyle(m_error, u"color: @text; font-size: @fs(16); padding: 24px;"_s);

    m_body = new QWidget(m_states);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    body->setSpacing(AppTheme::Space::s);
    m_statusLine = new QLabel(m_body);
    m_statusLine->setObjectName(u"ContractStatusLine"_s);
    AppTheme::setStyle(m_statusLine, u"color: @secondaryText; font-size: @fs(14);"_s);
    body->addWidget(m_statusLine);
    m_tabs = new QWidget(m_body);
    m_tabs->setObjectName(u"ContractEditTabs"_s);
    {
        auto *tabsColumn = new QVBoxLayout(m_tabs);
        tabsColumn->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *group = new QButtonGroup(m_tabs);
        auto *editorTab = contractSegment(u"עורך עשיר"_s, u"ContractEditorTab"_s, m_tabs);
        auto *previewTab = contractSegment(u"תצוגה מקדימה"_s, u"ContractPreviewTab"_s, m_tabs);
        m_editorTab = editorTab;
        m_previewTab = previewTab;
        // The ids 0 and 1 are the values of m_tab that selectTab() and showState() compare
        // against.
        group->addButton(editorTab, 0);
        group->addButton(previewTab, 1);
        group->setExclusive(true);
        row->addStretch();
        row->addWidget(editorTab);
        row->addWidget(previewTab);
        row->addStretch();
        tabsColumn->addLayout(row);
        m_note = new QLabel(u"עורך ויזואלי (Summernote) — מקביל לעורך באתר (TinyMCE): עיצוב, צבעים, רשימות, טבלאות, "
                            u"קישורים ותמונות. ללא צורך בעריכת קוד גולמי."_s,
                            m_tabs);
        m_note->setWordWrap(true);
        AppTheme::setStyle(m_note, u"color: @secondaryText; font-size: @fs(12);"_s);
        tabsColumn->addWidget(m_note);
        // idClicked answers to clicks only, so the setChecked() calls in showState() do not lead
        // back into selectTab().
        connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTab(id); });
    }
    body->addWidget(m_tabs);

    m_editBody = new QScrollArea(m_body);
    m_editBody->setObjectName(u"ContractEditBody"_s);
    {
        // The cast is valid because the scroll area was created just above; it gives access to the
        // scroll settings through the more general member.
        auto *scroll = static_cast<QScrollArea *>(m_editBody);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(AppTheme::Space::s);
        auto *caption = new QLabel(u"כותרת"_s, page);
        box->addWidget(caption);
        m_title = new QLineEdit(page);
        m_title->setObjectName(u"ContractTitleInput"_s);
        m_title->setAccessibleName(u"כותרת"_s);
        box->addWidget(m_title);
        m_contentHeading = new QLabel(u"תוכן ההסכם"_s, page);
        AppTheme::setStyle(m_contentHeading, u"color: @heading; font-size: @fs(16); font-weight: 600;"_s);
        box->addWidget(m_contentHeading);
        // Stays an empty frame until load() puts an editor into its layout. Its height is set by
        // fitEditor().
        m_editorFrame = new QFrame(page);
        m_editorFrame->setObjectName(u"ContractEditorFrame"_s);
        AppTheme::setStyle(m_editorFrame,
                           u"#ContractEditorFrame { border: 1px solid @avatarBackground; border-radius: 4px; }"_s);
        m_editorBox = new QVBoxLayout(m_editorFrame);
        // One pixel on each side keeps the editor from covering the frame's border.
        m_editorBox->setContentsMargins(1, 1, 1, 1);
        box->addWidget(m_editorFrame);
        box->addStretch();
        scroll->setWidget(page);
    }
    // The edit page and the preview have the same stretch and are never shown together, so
    // whichever is visible takes the whole remaining height.
    body->addWidget(m_editBody, 1);
    m_preview = new SafeHtmlView(m_body);
    m_preview->setObjectName(u"ContractPreview"_s);
    body->addWidget(m_preview, 1);

    m_states->addWidget(m_loadingView);
    m_states->addWidget(m_error);
    m_states->addWidget(m_body);

    connect(m_save, &QToolButton::clicked, this, [this] { save(); });
    connect(m_builder, &QToolButton::clicked, this, [this] { openBuilder(); });
    // Comes last because it touches nearly every widget created above.
    showState();
}

ContractEditScreen::~ContractEditScreen() = default;

// Only the first show loads; coming back to the page, for instance from the form builder, keeps
// unsaved edits instead of fetching over them.
void ContractEditScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    const QPointer<ContractEditScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

// The editor's height is derived from the window or the edit area, so it is worked out again on
// each resize.
void ContractEditScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitEditor();
}

// In full screen the frame takes the height of the edit area less 8, but at least 360. Otherwise
// it takes 38% of the window height, held between 260 and 460, plus 100. A window 800 high gives
// 304 + 100 = 404, one 600 high gives 228, raised to 260, so 360, and one 1500 high gives 570, cut
// to 460, so 560.
void ContractEditScreen::fitEditor()
{
    if (!m_editorFrame)
        return;
    if (m_editor && m_editor->isFullScreen()) {
        m_editorFrame->setFixedHeight(std::max(360, m_editBody->height() - 8));
        return;
    }
    const int screenHeight = window() ? window()->height() : height();
    m_editorFrame->setFixedHeight(std::clamp(int(screenHeight * 0.38), 260, 460) + 100);
}

// Derives the visible page from the fields and changes none of them, so it can be called after any
// change. Loading is tested before the error, and the body's widgets are updated only when neither
// applies.
void ContractEditScreen::showState()
{
    const bool draft = isDraft();
    m_bar->titleLabel()->setText(draft ? u"עריכת טיוטה"_s : u"צפייה בחוזה"_s);
    m_states->setAccessibleName(m_bar->titleLabel()->text());
    const bool loaded = !m_loading && !m_errorText;
    // A missing template id counts as 0 here, so the builder is offered only for a positive id.
    m_builder->setVisible(loaded && m_templateId.value_or(0) > 0);
    if (m_templateId) {
        const QString tip = u"בונה טפסים (Form Builder) — תבנית מס' "_s + QString::number(*m_templateId);
        m_builder->setToolTip(tip);
        m_builder->setAccessibleName(tip);
    }
    m_save->setVisible(loaded && draft);
    // Disabled while a save runs, with the ring beside it as the sign of progress.
    m_save->setEnabled(!m_saving);
    m_saveRing->setVisible(loaded && draft && m_saving);
    if (m_loading) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_errorText) {
        m_error->setText(*m_errorText);
        m_states->setCurrentWidget(m_error);
        return;
    }
    m_states->setCurrentWidget(m_body);
    m_statusLine->setVisible(m_status.has_value());
    m_statusLine->setText(u"סטטוס: "_s + statusLabel(m_status.value_or(QString())));
    m_tabs->setVisible(draft);
    m_editorTab->setChecked(m_tab == 0);
    m_previewTab->setChecked(m_tab == 1);
    m_title->setEnabled(draft);
    // Outside a draft this is false whatever the tab, so such a contract always lands on the
    // preview.
    const bool editing = draft && m_tab == 0;
    m_editBody->setVisible(editing);
    m_preview->setVisible(!editing);
    // The preview is filled only when it is about to be shown. Blank content is replaced by an
    // empty paragraph, so the view always receives some markup.
    if (!editing)
        m_preview->showHtml(m_content.trimmed().isEmpty() ? u"<p></p>"_s : m_content);
}

// Replaces title, content, status and tab with the stored contract, so edits not yet saved are
// lost when it succeeds. Without a provider the reply stays empty and ends in the general load
// error.
QCoro::Task<> ContractEditScreen::load()
{
    const QPointer<ContractEditScreen> self(this);
    // A separate guarded copy, because the provider can disappear during the wait independently of
    // the screen; it is tested again before its error text is read.
    QPointer<OwnerProvider> owner = m_owner;
    m_loading = true;
    m_errorText.reset();
    showState();
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->getContractDetail(m_id);
    if (!self)
        co_return;
    m_loading = false;
    if (!reply) {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        m_errorText = error && !error->isEmpty() ? *error : u"שגיאה בטעינה"_s;
    } else if (!reply->value(u"contract").isObject()) {
        // A reply that arrived but holds no contract object gets its own message, apart from a
        // failed request.
        m_errorText = u"מבנה לא צפוי"_s;
    } else {
        const QJsonObject contract = reply->value(u"contract").toObject();
        m_title->setText(safeString(contract.value(u"title")).value_or(QString()));
        m_content = safeString(contract.value(u"filled_content")).value_or(QString());
        const QJsonValue status = contract.value(u"status");
        // A missing or null status stays unset, which hides the status line, rather than becoming
        // an empty text.
        m_status = status.isUndefined() || status.isNull() ? std::nullopt : safeString(status);
        m_templateId = OwnerProvider::integerFromText(contract.value(u"template_id"));
        // A draft opens on the editor, any other contract on the preview.
        m_tab = isDraft() ? 0 : 1;
        ++m_generation;
        if (isDraft()) {
            // A repeated load would otherwise stack a second editor in the frame. Deleting a
            // widget also takes it out of its layout.
            delete m_editor;
            m_editor = new RichHtmlEditor(m_content, m_editorFrame);
            m_editorBox->addWidget(m_editor);
            // Keeps m_content in step with typing. The editor already received the loaded text in
            // its constructor.
            connect(m_editor, &RichHtmlEditor::contentChanged, this, [this](const QString &html) { m_content = html; });
            // Only a diagnostic: it reads the direction of the first block once the editor is
            // ready and logs a warning if it is not right to left. The text itself is left as it
            // is.
            connect(m_editor, &RichHtmlEditor::ready, this, [this] {
                const QTextBlockFormat first = m_editor->textEdit()->document()->firstBlock().blockFormat();
                if (first.layoutDirection() != Qt::RightToLeft)
                    qCWarning(lcContractEdit).noquote()
                        << u"[contractEdit/editorInit] the right-to-left setup failed — the editor may show left to "
                           u"right: the first block kept direction %1"_s.arg(int(first.layoutDirection()));
            });
            // Full screen hides everything around the editor and then measures again, since
            // fitEditor() uses another rule in that mode. On the way back the status line returns
            // only if there is a status to show.
            connect(m_editor, &RichHtmlEditor::fullScreenChanged, this, [this](bool on) {
                m_title->setVisible(!on);
                m_contentHeading->setVisible(!on);
                m_statusLine->setVisible(!on && m_status.has_value());
                m_tabs->setVisible(!on);
                fitEditor();
            });
            // Gives the new editor its height now, as no resize need follow the load.
            fitEditor();
        }
    }
    showState();
    Q_EMIT loadEnded();
}

// Reads the HTML directly from the editor instead of relying on the last change signal. It does
// nothing without a draft or an editor, so the loaded content cannot be overwritten by an absent
// one.
void ContractEditScreen::syncFromEditor()
{
    if (!isDraft() || !m_editor)
        return;
    m_content = m_editor->html();
}

// The test needs the old tab, so it comes before m_tab changes, and the content must be current
// before showState() renders the preview. Nothing is copied on the way back, because the editor
// still holds its own text.
void ContractEditScreen::selectTab(int tab)
{
    if (m_tab == 0 && tab == 1)
        syncFromEditor();
    m_tab = tab;
    showState();
}

// Sends the title and the content of a draft, and leaves the fields as they are whether or not it
// succeeds, so a failed save can be repeated. A call for a contract that is no draft, or during a
// running save, returns without emitting saveEnded().
QCoro::Task<> ContractEditScreen::save()
{
    const QPointer<ContractEditScreen> self(this);
    if (!isDraft() || m_saving)
        co_return;
    const QString title = m_title->text().trimmed();
    // A title of spaces only counts as empty after trimming. Nothing is sent, but saveEnded() is
    // still emitted for whoever waits on it.
    if (title.isEmpty()) {
        UiBridge::snack(u"נא להזין כותרת"_s, SnackKind::failure);
        Q_EMIT saveEnded();
        co_return;
    }
    // On the preview tab m_content is already current, because selectTab() read the editor when
    // leaving it.
    if (m_tab == 0)
        syncFromEditor();
    QPointer<OwnerProvider> owner = m_owner;
    // Set before the wait, so a second click during the request is turned away at the top.
    m_saving = true;
    showState();
    QJsonObject body;
    body.insert(u"title"_s, title);
    body.insert(u"content"_s, m_content);
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->updateContract(m_id, body);
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the message, so the save button is usable again
    // when the user reads it.
    m_saving = false;
    showState();
    if (reply) {
        UiBridge::snack(u"נשמר"_s, SnackKind::success);
    } else {
        // The provider's own error is preferred; the general text covers an empty error and a
        // provider that no longer exists.
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        UiBridge::snack(error && !error->isEmpty() ? *error : u"שמירה נכשלה"_s, SnackKind::failure);
    }
    Q_EMIT saveEnded();
}

// Repeats the test for a positive id that controls the button, because the id is dereferenced
// below. The id goes both to the new screen and into the route's arguments. Outside a navigator
// the call has no effect.
void ContractEditScreen::openBuilder()
{
    if (!m_templateId || *m_templateId <= 0)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new FormBuilderScreen(*m_templateId, m_owner),
                        RouteSettings(u"FormBuilderScreen"_s, QVariantMap{{u"template_id"_s, *m_templateId}}));
}

} // namespace nuvela

#include "moc_contract_edit_screen.cpp"

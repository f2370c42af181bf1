/*
 * Builds a modal dialog for editing the title and body of a notification template and hands the
 * outcome back through the navigator. The constructor lays out the fields, a chip for each
 * placeholder and the default texts. The event filter learns which field the person chose, which
 * enables the chips and directs insertPlaceholder(). Two caret flags record whether a field's
 * caret is a position worth using; without that, a placeholder goes to the end of the text. Save,
 * cancel and the close button leave through finish(), and only save passes a result.
 */
#include "screens/owner/notifications/edit_template_dialog.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *dialogCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"QLabel { color: @heading; font-size: @fs(13); font-weight: bold; }"_s);
    return label;
}

// Returns the panel and hands its layout back through `column`, which must not be null. The object
// name doubles as the style selector, so the background applies to this panel alone. A plain
// QFrame selector would also match the labels inside, since QLabel derives from QFrame.
QFrame *dialogPanel(const QString &name, QWidget *parent, QVBoxLayout **column)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    AppTheme::setStyle(panel, u"#%1 { background: #F3F6F8; border-radius: 10px; }"_s.arg(name));
    *column = new QVBoxLayout(panel);
    (*column)->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    (*column)->setSpacing(AppTheme::Space::xs);
    return panel;
}

// Whether a field that takes the focus for `reason` was chosen by the person.
bool choosesField(Qt::FocusReason reason)
{
    // Any other reason gives false, for example ActiveWindowFocusReason when the window is
    // activated again or OtherFocusReason after a setFocus() call without a reason.
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

// The base card gets empty texts because this dialog builds its own header. Widgets are added from
// top to bottom: header, scrolling content, then the action buttons.
EditTemplateDialog::EditTemplateDialog(const NotificationTemplate &tmpl, QWidget *parent)
    : ModalCard(QString(), QString(), parent),
      m_template(tmpl)
{
    setObjectName(u"EditTemplateDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    box()->setMaximumSize(kMaxWidth, kMaxHeight);
    // The header below carries the title with its own close button.
    if (auto *cardTitle = box()->findChild<QLabel *>(u"ModalCardTitle"_s))
        cardTitle->hide();

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(box());
    icon->setPixmap(appIcon(u"edit"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    header->addWidget(icon);
    auto *title = new QLabel(u"עריכת "_s + tmpl.label, box());
    title->setObjectName(u"EditTemplateTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"QLabel { color: @heading; font-size: @fs(17); font-weight: bold; }"_s);
    header->addWidget(title, 1);
    m_close = new QToolButton(box());
    m_close->setObjectName(u"EditTemplateClose"_s);
    m_close->setIcon(appIcon(u"close"_s));
    m_close->setAutoRaise(true);
    m_close->setToolTip(u"סגור"_s);
    m_close->setAccessibleName(u"סגור"_s);
    // The empty braces make an invalid QVariant, the same value that cancel passes, so leaving
    // without saving can be told from a save.
    connect(m_close, &QToolButton::clicked, this, [this] { finish({}); });
    header->addWidget(m_close);
    body()->addLayout(header);

    // The fields and panels scroll when the window is low.
    auto *scroll = new QScrollArea(box());
    // The content follows the width of the viewport. With the horizontal bar switched off, wider
    // content would be cut off with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    const QString fieldStyle = u"border: 1px solid @border; border-radius: 8px; padding: 6px; background: white;"
                               " color: @text; font-size: @fs(14);"_s;

    // An empty saved title is replaced by the default as real text, not just as a placeholder
    // hint. Saving without a change therefore passes the default title on to result(). The body
    // works the same way.
    m_title = new QLineEdit(tmpl.title.isEmpty() ? tmpl.defaultTitle : tmpl.title, content);
    m_title->setObjectName(u"EditTemplateTitleField"_s);
    m_title->setPlaceholderText(tmpl.defaultTitle);
    AppTheme::setStyle(m_title, u"QLineEdit { "_s + fieldStyle + u" }"_s);
    m_title->installEventFilter(this);
    m_body = new QPlainTextEdit(tmpl.body.isEmpty() ? tmpl.defaultBody : tmpl.body, content);
    m_body->setObjectName(u"EditTemplateBodyField"_s);
    m_body->setPlaceholderText(tmpl.defaultBody);
    AppTheme::setStyle(m_body, u"QPlainTextEdit { "_s + fieldStyle + u" }"_s);
    // The height limits follow the font: with a line spacing of 20 the field may be from 96 to 216
    // pixels high, and longer text scrolls inside it.
    const int line = QFontMetrics(m_body->font()).lineSpacing();
    m_body->setMinimumHeight(4 * line + 16);
    m_body->setMaximumHeight(10 * line + 16);
    m_body->installEventFilter(this);
    // Mouse presses in a QPlainTextEdit arrive at its viewport, while focus and key events go to
    // the edit itself, so both need the filter.
    m_body->viewport()->installEventFilter(this);
    // Both fields exist even when only one may be edited, because saving, copying the defaults and
    // inserting use them without a null check.
    if (tmpl.editable.contains(u"title"_s)) {
        column->addWidget(dialogCaption(u"כותרת"_s, content));
        column->addWidget(m_title);
    } else {
        // The field is a child of the content but in no layout. Unless hidden, it would appear on
        // top of the other widgets when the dialog is shown.
        m_title->hide();
    }
    if (tmpl.editable.contains(u"body"_s)) {
        column->addWidget(dialogCaption(u"גוף ההודעה"_s, content));
        column->addWidget(m_body);
    } else {
        m_body->hide();
    }

    // Without placeholders the target line is not created and m_chips stays empty;
    // updateTargetLine() allows for both.
    if (!tmpl.placeholders.isEmpty()) {
        QVBoxLayout *panelColumn = nullptr;
        QFrame *panel = dialogPanel(u"EditTemplatePlaceholders"_s, content, &panelColumn);
        panelColumn->addWidget(dialogCaption(u"משתנים שניתן להוסיף"_s, panel));
        m_targetLine = new QLabel(panel);
        m_targetLine->setObjectName(u"EditTemplateTargetLine"_s);
        m_targetLine->setWordWrap(true);
        AppTheme::setStyle(m_targetLine, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s);
        panelColumn->addWidget(m_targetLine);
        auto *chips = new QVBoxLayout;
        chips->setSpacing(AppTheme::Space::xs);
        for (const auto &placeholder : tmpl.placeholders) {
            const QString name = placeholder.first;
            const QString description = placeholder.second;
            // A description "Child name" with the name "child" reads "Child name  {child}". Only
            // the part in braces is inserted into the text.
            auto *chip = new QPushButton(description + u"  {"_s + name + u'}', panel);
            chip->setObjectName(u"EditTemplatePlaceholder"_s);
            chip->setProperty("placeholder", name);
            // The field keeps its caret while a chip is pressed.
            chip->setFocusPolicy(Qt::NoFocus);
            AppTheme::setStyle(chip,
                               u"QPushButton { background: white; color: @mainDeep; border: 1px solid @main;"
                               " border-radius: 14px; padding: 4px 10px; text-align: @leading; }"
                               " QPushButton:disabled { color: @muted; border-color: @border; }"_s);
            // The name is captured by value, since the loop variable is gone by the time the chip
            // is clicked.
            connect(chip, &QPushButton::clicked, this, [this, name] { insertPlaceholder(name); });
            chips->addWidget(chip);
            m_chips.append(chip);
        }
        panelColumn->addLayout(chips);
        column->addWidget(panel);
    }

    QVBoxLayout *defaultsColumn = nullptr;
    QFrame *defaults = dialogPanel(u"EditTemplateDefaults"_s, content, &defaultsColumn);
    defaultsColumn->addWidget(dialogCaption(u"ברירת מחדל"_s, defaults));
    // Both defaults are listed whichever fields are editable, so the person sees what the copy
    // button will fill in.
    for (const QString &text : {tmpl.defaultTitle, tmpl.defaultBody}) {
        auto *label = new QLabel(text, defaults);
        label->setObjectName(u"EditTemplateDefaultText"_s);
        label->setWordWrap(true);
        AppTheme::setStyle(label, u"QLabel { color: @text; font-size: @fs(13); }"_s);
        defaultsColumn->addWidget(label);
    }
    m_copyDefaults =
        new QPushButton(appIcon(u"copy"_s, QColor::fromRgba(AppTheme::kMain)), u"העתק את ברירת המחדל"_s, defaults);
    m_copyDefaults->setObjectName(u"EditTemplateCopyDefaults"_s);
    AppTheme::setStyle(m_copyDefaults, u"QPushButton { color: @main; border: none; padding: 4px; }"_s);
    connect(m_copyDefaults, &QPushButton::clicked, this, [this] { copyDefaults(); });
    defaultsColumn->addWidget(m_copyDefaults, 0, Qt::AlignLeading);
    column->addWidget(defaults);
    column->addStretch(1);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);

    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"EditTemplateCancel"_s);
    AppTheme::setStyle(m_cancel, u"QPushButton { color: @secondaryText; border: none; padding: 8px 14px; }"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish({}); });
    m_save = new QPushButton(u"שמור"_s, box());
    m_save->setObjectName(u"EditTemplateSave"_s);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       " padding: 8px 18px; font-weight: bold; }"_s);
    // Spaces and line breaks at both ends are cut before result() sees the texts, so a field with
    // only blanks counts as empty. Line breaks inside the body stay.
    connect(m_save, &QPushButton::clicked, this,
            [this] { finish(result(m_title->text().trimmed(), m_body->toPlainText().trimmed())); });
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);
    // Has to come after the chips and the target line are built, as it sets their first text and
    // enabled state.
    updateTargetLine();
}

// Observes the two fields without consuming anything itself. The return value is the base class's,
// so presses and keys still reach the field unless ModalCard stops them.
bool EditTemplateDialog::eventFilter(QObject *watched, QEvent *event)
{
    const bool title = watched == m_title;
    const bool bodyField = watched == m_body || watched == m_body->viewport();
    if (title || bodyField) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Reached by the keyboard or a click it is chosen; the focus the
            // dialog is handed as it opens (or back with the window) chooses
            // nothing.
            if (choosesField(static_cast<QFocusEvent *>(event)->reason()))
                setInsertionTarget(title ? u"title"_s : u"body"_s);
            break;
        // A press or a key also marks the caret as placed by the person, which focus alone does
        // not. Someone who tabs into the title and then clicks a chip gets the placeholder at the
        // end; after an arrow key it goes to the caret.
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            (title ? m_titleCaret : m_bodyCaret) = true;
            setInsertionTarget(title ? u"title"_s : u"body"_s);
            break;
        default:
            break;
        }
    }
    return ModalCard::eventFilter(watched, event);
}

void EditTemplateDialog::resizeEvent(QResizeEvent *event)
{
    ModalCard::resizeEvent(event);
    const int available = width() - 48;
    // The lower bound shrinks with the window, so the box is never forced wider than the space
    // left. A width of 300 leaves 252, the bound becomes 252 and so does the box; a width of 30
    // leaves -18 and gives 0. std::clamp needs the lower bound not to exceed the upper, so
    // kMaxWidth must not drop below 300.
    box()->setFixedWidth(std::clamp(available, std::min(300, std::max(available, 0)), kMaxWidth));
    // A window 600 high allows 552, or kMaxHeight if that is less. At 220 the remaining 172 is
    // raised to 200.
    box()->setMaximumHeight(std::min(kMaxHeight, std::max(height() - 48, 200)));
}

// The single place where the target changes after construction, so the hint and the chips stay in
// step with it. A repeated event for the same field returns early, which matters because each key
// press comes through here.
void EditTemplateDialog::setInsertionTarget(const QString &target)
{
    if (m_target == target)
        return;
    m_target = target;
    updateTargetLine();
}

void EditTemplateDialog::updateTargetLine()
{
    // Any value other than the two field names counts as no choice and disables the chips.
    const bool chosen = m_target == u"title"_s || m_target == u"body"_s;
    if (m_targetLine)
        m_targetLine->setText(chosen ? u"לחיצה תוסיף ב-"_s + (m_target == u"title"_s ? u"כותרת"_s : u"גוף ההודעה"_s)
                                     : u"לחיצה תוסיף אוטומטית — בחרי קודם שדה לעריכה"_s);
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setEnabled(chosen);
}

// Inserts the name in braces into the chosen field and leaves the caret behind it. With "Hi" in an
// untouched title, chips a and b give "Hi{a}" and then "Hi{a}{b}". Without a target nothing
// happens.
void EditTemplateDialog::insertPlaceholder(const QString &name)
{
    const QString braced = u'{' + name + u'}';
    if (m_target == u"title"_s) {
        QString text = m_title->text();
        // Selected text is kept, not replaced: with "Dana" selected in "Hello Dana", x is inserted
        // at 6, giving "Hello {x}Dana" with the caret at 9.
        const int at = m_titleCaret
            ? (m_title->hasSelectedText() ? m_title->selectionStart() : m_title->cursorPosition())
            : int(text.size());
        text.insert(at, braced);
        m_title->setText(text);
        // setText() moves the caret to the end, so the position has to be set afterwards.
        m_title->setCursorPosition(at + int(braced.size()));
        m_titleCaret = true;
    } else if (m_target == u"body"_s) {
        QTextCursor cursor = m_body->textCursor();
        // selectionStart() equals the caret position when nothing is selected. Document positions
        // match indexes into the plain text because a line break counts as one character in both.
        const int at = m_bodyCaret ? cursor.selectionStart() : int(m_body->toPlainText().size());
        QString text = m_body->toPlainText();
        text.insert(at, braced);
        m_body->setPlainText(text);
        // setPlainText() replaces the document's content and resets the caret, so the cursor is
        // fetched again before it is placed.
        cursor = m_body->textCursor();
        cursor.setPosition(at + int(braced.size()));
        m_body->setTextCursor(cursor);
        m_bodyCaret = true;
    }
}

// Replaces what was typed in both fields but saves nothing yet. The chosen target stays as it is.
void EditTemplateDialog::copyDefaults()
{
    m_title->setText(m_template.defaultTitle);
    m_body->setPlainText(m_template.defaultBody);
    // The old caret positions mean nothing in the new text. setPlainText() leaves the body's caret
    // at the start, so without this reset the next placeholder would land before the default body
    // instead of after it.
    m_titleCaret = false;
    m_bodyCaret = false;
}

// Pops this dialog with `value` as its result. If no navigator is found, nothing happens and the
// dialog stays open.
void EditTemplateDialog::finish(const QVariant &value)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, value);
}

} // namespace nuvela

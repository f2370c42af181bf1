/*
 * Shows and edits right-to-left HTML, with pictures and other resources decided by one loader. The
 * read-only view and the editor's text box each hold such a loader and pass their documents'
 * resource requests to it; it answers at once and puts a fetched picture into the document later.
 * The editor wraps the text box with a toolbar whose actions merge formats into the text at the
 * cursor, and it reports changes as body HTML. Link, picture and help cards run as coroutines that
 * wait for a popup to close, so the editor may be gone when they resume.
 */
#include "widgets/base/safe_rich_text.h"

#include "services/api/secure_reply_address.h"
#include "services/shell/safe_html_resources.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Answers while the document is being laid out, so it cannot wait for the network. A web picture
// is first answered with the refused picture and replaced when the fetch ends.
QVariant SafeImageLoader::load(int type, const QUrl &url)
{
    // A null answer lets the document look for the resource itself (a local
    // file, among others); a refusal is a non-null value instead. For a
    // picture that value is a picture too: an empty one would have the
    // engine read the address as a file of this machine.
    const safe_html::ResourceUse use = safe_html::resourceUse(type, url);
    if (use == safe_html::ResourceUse::embedded)
        return QVariant(safe_html::embeddedPicture(url)); // the picture's own bytes
    // Style sheets and other kinds of resource get an empty text, which is still a valid answer
    // and ends the lookup.
    if (type != QTextDocument::ImageResource)
        return QVariant(QString());
    const QString address = url.toString();
    if (use == safe_html::ResourceUse::refuse) {
        // A document may ask for the same address many times; it is listed once.
        if (!m_refused.contains(address))
            m_refused.append(address);
        return QVariant(safe_html::refusedPicture());
    }
    const QPixmap held = NetworkImageCache::cached(address);
    if (!held.isNull())
        return held;
    // Until it is here, the picture shows what a refused one shows.
    if (m_requested.contains(address))
        return QVariant(safe_html::refusedPicture());
    // Noted before the fetch starts, since each new layout may ask again. The address stays listed
    // after a failure, so this loader does not send a second request for it.
    m_requested.append(address);
    // The document can be replaced or deleted while the fetch runs, so the callback holds it
    // through a QPointer.
    QPointer<QTextDocument> document(m_document);
    NetworkImageCache::fetch(address, m_context, [document, url](const QPixmap &picture) {
        if (!document || picture.isNull())
            return;
        // Stored under the same address the document asked for, so its next lookup finds the
        // picture without coming back to this loader.
        document->addResource(QTextDocument::ImageResource, url, picture);
        // The picture may differ in size from the one shown until now, so the whole text is laid
        // out again and not just repainted.
        document->markContentsDirty(0, document->characterCount());
    });
    return QVariant(safe_html::refusedPicture());
}

// ---- the view ----

SafeHtmlView::SafeHtmlView(QWidget *parent) : QTextBrowser(parent), m_images(document(), this)
{
    // With links not opened by the widget, a click only emits anchorClicked and the shown page
    // stays; whoever owns the view decides what to do with the address.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setDirection(this, Direction::rightToLeft);
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    document()->setDefaultTextOption(option);
    // A default style sheet affects only HTML set after it, so it has to be in place before
    // showHtml is called.
    document()->setDefaultStyleSheet(
        AppTheme::css(u"body { margin: 0; font-size: @fs(15); line-height: 150%; } p { margin-bottom: 8px; }"));
    setFrameShape(QFrame::NoFrame);
}

// Replaces the content, then adjusts its paragraphs. This has to follow setHtml, which builds new
// blocks that know nothing of an earlier merge.
void SafeHtmlView::showHtml(const QString &html)
{
    setHtml(html);
    // Each block right to left, as the page is.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLayoutDirection(Qt::RightToLeft);
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // Merging touches only the two properties set above; alignment, margins and heading levels
    // from the HTML remain.
    cursor.mergeBlockFormat(format);
}

// Called when the document needs a resource it does not hold. Going to the base class instead
// would bypass the loader's decisions.
QVariant SafeHtmlView::loadResource(int type, const QUrl &name)
{
    return m_images.load(type, name);
}

// ---- the editor ----

SafeTextEdit::SafeTextEdit(QWidget *parent) : QTextEdit(parent), m_images(document(), this)
{
    setAcceptRichText(true);
}

QVariant SafeTextEdit::loadResource(int type, const QUrl &name)
{
    return m_images.load(type, name);
}

// HTML is tried first because a clipboard often carries plain text as well, and taking that would
// lose the formatting. Content with neither inserts nothing. Pictures named in pasted HTML are
// then requested through loadResource.
void SafeTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Pasted HTML goes through the same engine; pasted image bytes are not
    // taken (a picture is added by its address).
    if (source && source->hasHtml()) {
        textCursor().insertHtml(source->html());
        return;
    }
    if (source && source->hasText())
        textCursor().insertText(source->text());
}

namespace {

// Both colour menus list these in this order. The values are read with their alpha byte, so an
// entry needs a leading 0xFF to be opaque.
const QList<QPair<QString, QRgb>> kColors{
    {u"שחור"_s, 0xFF000000},
    {u"אפור"_s, AppTheme::kSecondaryText},
    {u"אדום"_s, AppTheme::kEmergencyTab},
    {u"כתום"_s, AppTheme::kDialFire},
    {u"צהוב"_s, 0xFFF9A825},
    {u"ירוק"_s, AppTheme::kSuccessDark},
    {u"כחול"_s, AppTheme::kChannelBlue},
    {u"סגול"_s, AppTheme::kSickText},
};

QIcon swatch(QRgb color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgba(color));
    return QIcon(pixmap);
}

// A small card with one or two inputs; closes with their texts or nothing.
class InputCard : public DismissibleModalCard {
public:
    // Makes one caption and one input per label, from top to bottom. The texts come back in the
    // same order, so callers read them by the label's position.
    InputCard(const QString &title, const QStringList &labels, QWidget *parent = nullptr)
        : DismissibleModalCard(title, QString(), parent)
    {
        for (const QString &label : labels) {
            auto *caption = new QLabel(label, box());
            body()->addWidget(caption);
            auto *input = new QLineEdit(box());
            input->setObjectName(u"EditorInput"_s);
            body()->addWidget(input);
            m_inputs.append(input);
        }
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *ok = new QPushButton(u"הוסף"_s, box());
        ok->setObjectName(u"EditorInputOk"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(ok);
        // Closing without texts leaves the caller with an invalid answer, which it takes as a
        // cancel.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        connect(ok, &QPushButton::clicked, this, [this] {
            QStringList texts;
            // Empty inputs are passed on too; leaving them out would shift the positions of the
            // later texts.
            for (QLineEdit *input : m_inputs)
                texts << input->text().trimmed();
            finish(texts);
        });
    }

private:
    // In label order. The inputs belong to the card's box, so the list does not delete them.
    QList<QLineEdit *> m_inputs;
};

} // namespace

// The order of steps matters. The text box must exist before buildToolbar, which connects to it,
// and the toolbar's scroll area is then found by its object name among the direct children, so
// that name has to match in both places.
RichHtmlEditor::RichHtmlEditor(const QString &html, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"RichHtmlEditor"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_edit = new SafeTextEdit(this);
    m_edit->setObjectName(u"RichHtmlEditorText"_s);
    buildToolbar();
    column->addWidget(findChild<QScrollArea *>(u"RichHtmlEditorToolbarScroll"_s, Qt::FindDirectChildrenOnly));
    column->addWidget(m_edit, 1);

    setDirection(m_edit, Direction::rightToLeft);
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    m_edit->document()->setDefaultTextOption(option);
    m_edit->setHtml(html);
    // Connected after setHtml, so loading the initial text is not reported as a change.
    connect(m_edit, &QTextEdit::textChanged, this, [this] { Q_EMIT contentChanged(this->html()); });
    // Ready once shown: the editable text is made right to left, right
    // aligned, with its line height.
    QTimer::singleShot(0, this, [this] {
        // Merging the formats would emit textChanged and look like an edit. The blocker silences
        // the text box only, so the editor's own ready signal still goes out.
        const QSignalBlocker quiet(m_edit);
        makeRightToLeft();
        // The formatting above marks the document as modified; clearing the flag makes the opened
        // text count as untouched.
        m_edit->document()->setModified(false);
        Q_EMIT ready();
    });
}

void RichHtmlEditor::makeRightToLeft()
{
    QTextCursor cursor(m_edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLayoutDirection(Qt::RightToLeft);
    // In a right-to-left paragraph Qt mirrors plain left and right alignment; AlignAbsolute keeps
    // this one on the right-hand edge.
    format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    format.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

QString RichHtmlEditor::bodyOf(const QString &documentHtml)
{
    return safe_html::bodyOf(documentHtml);
}

// toHtml returns a complete document even when there is no text, so an empty editor is answered
// with an empty string and otherwise only the body is kept.
QString RichHtmlEditor::html() const
{
    if (m_edit->document()->isEmpty())
        return QString();
    return bodyOf(m_edit->toHtml());
}

// Appends the button to the toolbar's row, so the order of calls is the order on screen. The row's
// layout must already be set.
QToolButton *RichHtmlEditor::tool(const QString &text, const QString &tip, const QString &name, bool checkable)
{
    auto *button = new QToolButton(m_toolbar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the text, so the person can go on typing after choosing
    // a format.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(30, 30);
    m_toolbar->layout()->addWidget(button);
    return button;
}

// Applies only the properties set in the format, to the selection or else to the word at the
// cursor. The word is selected on a copy of the cursor, so the person sees no selection appear.
void RichHtmlEditor::mergeChar(const QTextCharFormat &format)
{
    QTextCursor cursor = m_edit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Also updates the text box's own typing format, so what is typed next looks the same even
    // where there is no word to format.
    m_edit->mergeCurrentCharFormat(format);
}

void RichHtmlEditor::mergeBlock(const QTextBlockFormat &format)
{
    m_edit->textCursor().mergeBlockFormat(format);
}

void RichHtmlEditor::setParagraphStyle(int index)
{
    // 0 normal, 1 quote, 2 code, 3… headings 1 to 6.
    QTextCursor cursor = m_edit->textCursor();
    // Groups the paragraph and character changes so that one undo takes both back.
    cursor.beginEditBlock();
    // Starting from the present format keeps direction, alignment and line height, since
    // setBlockFormat replaces everything.
    QTextBlockFormat block = cursor.blockFormat();
    // Entries 3 to 8 become levels 1 to 6; level 0 means no heading and clears an earlier one.
    const int heading = index >= 3 ? index - 2 : 0;
    block.setHeadingLevel(heading);
    block.setLeftMargin(index == 1 ? 24 : 0);
    block.setRightMargin(index == 1 ? 24 : 0);
    cursor.setBlockFormat(block);
    // The copy selects the block for the character format while the cursor itself keeps its
    // position.
    QTextCursor whole = cursor;
    whole.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat chars;
    chars.setFontWeight(heading > 0 ? QFont::Bold : QFont::Normal);
    // Steps relative to the normal size: heading 1 gets 3, heading 4 gets 0, and headings 5 and 6
    // both get -1 because of the lower bound.
    chars.setProperty(QTextFormat::FontSizeAdjustment, heading > 0 ? std::max(-1, 4 - heading) : 0);
    chars.setFontFixedPitch(index == 2);
    if (index == 2)
        chars.setFontFamilies({u"monospace"_s});
    whole.mergeCharFormat(chars);
    cursor.endEditBlock();
}

// Fills one row with tools and connects them to m_edit, which must already exist. The row sits in
// a scroll area of fixed height, so tools that do not fit the width are reached by scrolling
// sideways.
void RichHtmlEditor::buildToolbar()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"RichHtmlEditorToolbarScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(48);
    m_toolbar = new QWidget(scroll);
    m_toolbar->setObjectName(u"RichHtmlEditorToolbar"_s);
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    scroll->setWidget(m_toolbar);

    m_style = new QComboBox(m_toolbar);
    m_style->setObjectName(u"EditorParagraphStyle"_s);
    m_style->setToolTip(u"סגנון פסקה"_s);
    m_style->addItems({u"רגיל"_s, u"ציטוט"_s, u"קוד"_s, u"כותרת 1"_s, u"כותרת 2"_s, u"כותרת 3"_s, u"כותרת 4"_s,
                       u"כותרת 5"_s, u"כותרת 6"_s});
    row->addWidget(m_style);
    connect(m_style, &QComboBox::activated, this, [this](int index) { setParagraphStyle(index); });

    m_font = new QFontComboBox(m_toolbar);
    m_font->setObjectName(u"EditorFontName"_s);
    m_font->setToolTip(u"גופן"_s);
    m_font->setMaximumWidth(160);
    row->addWidget(m_font);
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        mergeChar(format);
    });
    m_size = new QComboBox(m_toolbar);
    m_size->setObjectName(u"EditorFontSize"_s);
    m_size->setToolTip(u"גודל גופן"_s);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 24, 36})
        m_size->addItem(QString::number(size), size);
    // Sets only what the box shows. The activated signal comes from a person's choice and not from
    // code, so no text is resized by this.
    m_size->setCurrentText(u"14"_s);
    row->addWidget(m_size);
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        QTextCharFormat format;
        format.setFontPointSize(m_size->itemData(index).toInt());
        mergeChar(format);
    });

    QToolButton *bold = tool(u"B"_s, u"מודגש"_s, u"EditorBold"_s, true);
    // clicked and not toggled: the cursor handler at the end calls setChecked, which emits
    // toggled, and listening to that would reformat text whenever the cursor moves.
    connect(bold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeChar(format);
    });
    QToolButton *italic = tool(u"I"_s, u"נטוי"_s, u"EditorItalic"_s, true);
    connect(italic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeChar(format);
    });
    QToolButton *underline = tool(u"U"_s, u"קו תחתון"_s, u"EditorUnderline"_s, true);
    connect(underline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeChar(format);
    });
    QToolButton *clear = tool(u"⌫"_s, u"ניקוי עיצוב"_s, u"EditorClearFormat"_s);
    connect(clear, &QToolButton::clicked, this, [this] {
        QTextCursor cursor = m_edit->textCursor();
        if (!cursor.hasSelection())
            cursor.select(QTextCursor::WordUnderCursor);
        // setCharFormat replaces the whole character format, where a merge with an empty one would
        // change nothing.
        cursor.setCharFormat(QTextCharFormat());
    });
    QToolButton *strike = tool(u"S̶"_s, u"קו חוצה"_s, u"EditorStrike"_s, true);
    connect(strike, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontStrikeOut(on);
        mergeChar(format);
    });
    QToolButton *sup = tool(u"x²"_s, u"כתב עילי"_s, u"EditorSuperscript"_s, true);
    QToolButton *sub = tool(u"x₂"_s, u"כתב תחתי"_s, u"EditorSubscript"_s, true);
    // Text cannot be raised and lowered at once, so each of the two buttons releases the other.
    // setChecked emits no clicked, so the other's handler does not run and undo this choice.
    connect(sup, &QToolButton::clicked, this, [this, sub](bool on) {
        sub->setChecked(false);
        QTextCharFormat format;
        format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        mergeChar(format);
    });
    connect(sub, &QToolButton::clicked, this, [this, sup](bool on) {
        sup->setChecked(false);
        QTextCharFormat format;
        format.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        mergeChar(format);
    });

    // Gives a button a menu of the listed colours that opens on a plain click. Used for both text
    // and highlight colour; only the highlight menu has an entry that removes the colour.
    const auto colorMenu = [this](QToolButton *button, bool background) {
        auto *menu = new QMenu(button);
        if (background)
            menu->addAction(u"ללא"_s, this, [this] {
                QTextCharFormat format;
                format.setBackground(Qt::transparent);
                mergeChar(format);
            });
        for (const auto &[name, rgb] : kColors)
            menu->addAction(swatch(rgb), name, this, [this, rgb = rgb, background] {
                QTextCharFormat format;
                // A highlight uses the colour lightened by a factor of 1.7, while text takes it as
                // listed.
                if (background)
                    format.setBackground(QColor::fromRgba(rgb).lighter(background ? 170 : 100));
                else
                    format.setForeground(QColor::fromRgba(rgb));
                mergeChar(format);
            });
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    };
    colorMenu(tool(u"A"_s, u"צבע טקסט"_s, u"EditorTextColor"_s), false);
    colorMenu(tool(u"🖍"_s, u"צבע הדגשה"_s, u"EditorHighlight"_s), true);

    QToolButton *bullets = tool(u"•"_s, u"רשימת תבליטים"_s, u"EditorBulletList"_s);
    // createList turns the paragraphs in the selection, or the one at the cursor, into items of a
    // new list.
    connect(bullets, &QToolButton::clicked, this,
            [this] { m_edit->textCursor().createList(QTextListFormat::ListDisc); });
    QToolButton *numbers = tool(u"1."_s, u"רשימה ממוספרת"_s, u"EditorNumberedList"_s);
    connect(numbers, &QToolButton::clicked, this,
            [this] { m_edit->textCursor().createList(QTextListFormat::ListDecimal); });

    QToolButton *direction = tool(u"⇄"_s, u"כיוון טקסט"_s, u"EditorDirection"_s);
    {
        auto *menu = new QMenu(direction);
        menu->addAction(u"מימין לשמאל"_s, this, [this] {
            QTextBlockFormat format;
            // Merged as a block format, so a choice covers each paragraph the selection touches
            // and leaves its line height alone.
            format.setLayoutDirection(Qt::RightToLeft);
            mergeBlock(format);
        });
        menu->addAction(u"משמאל לימין"_s, this, [this] {
            QTextBlockFormat format;
            format.setLayoutDirection(Qt::LeftToRight);
            mergeBlock(format);
        });
        direction->setMenu(menu);
        direction->setPopupMode(QToolButton::InstantPopup);
    }
    QToolButton *lineHeight = tool(u"↕"_s, u"גובה שורה"_s, u"EditorLineHeight"_s);
    {
        auto *menu = new QMenu(lineHeight);
        for (const QString &value : {u"1.0"_s, u"1.2"_s, u"1.4"_s, u"1.5"_s, u"1.6"_s, u"1.8"_s, u"2.0"_s, u"3.0"_s})
            menu->addAction(value, this, [this, value] {
                QTextBlockFormat format;
                // Proportional heights are percentages: "1.5" becomes 150.
                format.setLineHeight(value.toDouble() * 100, QTextBlockFormat::ProportionalHeight);
                mergeBlock(format);
            });
        lineHeight->setMenu(menu);
        lineHeight->setPopupMode(QToolButton::InstantPopup);
    }

    connect(tool(u"🔗"_s, u"הוספת קישור"_s, u"EditorLink"_s), &QToolButton::clicked, this, [this] { askLink(); });
    connect(tool(u"🖼"_s, u"הוספת תמונה"_s, u"EditorPicture"_s), &QToolButton::clicked, this,
            [this] { askPicture(); });
    QToolButton *table = tool(u"▦"_s, u"הוספת טבלה"_s, u"EditorTable"_s);
    {
        auto *menu = new QMenu(table);
        // Rows come first, then columns, so the last entry makes five rows of three.
        for (const auto &[rows, columns] : QList<QPair<int, int>>{{2, 2}, {3, 3}, {4, 4}, {5, 3}})
            menu->addAction(u"%1 × %2"_s.arg(rows).arg(columns), this, [this, rows = rows, columns = columns] {
                QTextTableFormat format;
                format.setBorder(1);
                format.setCellPadding(4);
                format.setCellSpacing(0);
                // The table takes the full width of the text and follows it when the editor is
                // resized.
                format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
                m_edit->textCursor().insertTable(rows, columns, format);
            });
        table->setMenu(menu);
        table->setPopupMode(QToolButton::InstantPopup);
    }
    connect(tool(u"―"_s, u"קו אופקי"_s, u"EditorHorizontalLine"_s), &QToolButton::clicked, this,
            [this] { m_edit->textCursor().insertHtml(u"<hr/>"_s); });

    QToolButton *full = tool(u"⛶"_s, u"מסך מלא"_s, u"EditorFullScreen"_s, true);
    // The editor only records the state and announces it; making it larger is left to whoever
    // listens. toggled also reports a change made from code.
    connect(full, &QToolButton::toggled, this, [this](bool on) {
        m_fullScreen = on;
        Q_EMIT fullScreenChanged(on);
    });
    QToolButton *undo = tool(u"↶"_s, u"בטל"_s, u"EditorUndo"_s);
    connect(undo, &QToolButton::clicked, m_edit, &QTextEdit::undo);
    QToolButton *redo = tool(u"↷"_s, u"בצע שוב"_s, u"EditorRedo"_s);
    connect(redo, &QToolButton::clicked, m_edit, &QTextEdit::redo);
    connect(tool(u"?"_s, u"עזרה"_s, u"EditorHelp"_s), &QToolButton::clicked, this, [this] { showHelp(); });
    row->addStretch();

    // The buttons follow the text under the cursor.
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this,
            [bold, italic, underline, strike, sup, sub](const QTextCharFormat &format) {
                // Heavier weights than bold count as bold too. These calls emit no clicked, so
                // showing the state does not format the text again.
                bold->setChecked(format.fontWeight() >= QFont::Bold);
                italic->setChecked(format.fontItalic());
                underline->setChecked(format.fontUnderline());
                strike->setChecked(format.fontStrikeOut());
                sup->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
                sub->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
            });
}

void RichHtmlEditor::askLink()
{
    // The editor is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while the lambda object is gone after the first suspension.
    [](QPointer<RichHtmlEditor> self) -> QCoro::Task<> {
        // Read before the card opens, to serve as the link's text if none is typed.
        const QString selected = self->m_edit->textCursor().selectedText();
        auto *card = new InputCard(u"הוספת קישור"_s, {u"כתובת (https://…)"_s, u"טקסט לתצוגה"_s});
        // Control returns to the event loop here. The editor can be destroyed before the card
        // closes, so self is tested before any further use.
        const QVariant answer = co_await openPopup(self, card, u"/editor/link"_s);
        if (!self || !answer.isValid())
            co_return;
        const QStringList texts = answer.toStringList();
        // fromUserInput completes what was typed: a bare host name gets http, and a local path
        // becomes a file address. The scheme is therefore checked on the result, not on the typed
        // text.
        const QUrl url = QUrl::fromUserInput(texts.value(0));
        if (!url.isValid()
            || (url.scheme() != u"https"_s && url.scheme() != u"http"_s && url.scheme() != u"mailto"_s)) {
            UiBridge::snack(u"כתובת הקישור אינה תקינה"_s, SnackKind::failure);
            co_return;
        }
        // The typed text wins, then the selection, then the address itself, so the link always has
        // something to show.
        const QString text =
            texts.value(1).isEmpty() ? (selected.isEmpty() ? url.toString() : selected) : texts.value(1);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(url.toString());
        format.setForeground(QColor(AppTheme::kChannelBlue));
        format.setFontUnderline(true);
        // insertText replaces the current selection, so linking selected words does not leave them
        // in the text twice.
        self->m_edit->textCursor().insertText(text, format);
    }(this);
}

// Works like askLink, with a single input and a stricter test of the address, which is not
// completed for the person.
void RichHtmlEditor::askPicture()
{
    [](QPointer<RichHtmlEditor> self) -> QCoro::Task<> {
        auto *card = new InputCard(u"הוספת תמונה"_s, {u"כתובת התמונה (https://…)"_s});
        const QVariant answer = co_await openPopup(self, card, u"/editor/picture"_s);
        if (!self || !answer.isValid())
            co_return;
        const QString address = answer.toStringList().value(0);
        if (!isSecureReplyAddress(address)) {
            UiBridge::snack(u"ניתן להוסיף תמונה רק מכתובת https"_s, SnackKind::failure);
            co_return;
        }
        QTextImageFormat image;
        // The name is the key under which the document asks for the picture, so inserting it leads
        // to a request through loadResource.
        image.setName(address);
        // Only the width is given; the height is left for the layout to work out from the picture.
        image.setWidth(200);
        self->m_edit->textCursor().insertImage(image);
    }(this);
}

// Nothing is read from the answer and the editor is not used after the wait, so unlike the other
// two cards this one needs no test of self afterwards.
void RichHtmlEditor::showHelp()
{
    [](QPointer<RichHtmlEditor> self) -> QCoro::Task<> {
        auto *card = new DismissibleModalCard(u"עזרה בעורך"_s, u"info"_s);
        auto *text = new QLabel(u"Ctrl+Z בטל • Ctrl+Y בצע שוב • Ctrl+A בחירת הכל\n"
                                u"הדבקה מעבירה טקסט ועיצוב; תמונות מוסיפים לפי כתובת https."_s,
                                card->box());
        text->setWordWrap(true);
        card->body()->addWidget(text);
        auto *close = new QPushButton(u"סגור"_s, card->box());
        card->actions()->addWidget(close);
        // The card is the context of the connection, so the handler cannot run after the card is
        // deleted.
        QObject::connect(close, &QPushButton::clicked, card, [card] { card->finish(); });
        co_await openPopup(self, card, u"/editor/help"_s);
    }(this);
}

} // namespace nuvela

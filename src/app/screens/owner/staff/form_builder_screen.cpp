/*
 * Edits the fields of one contract template. The first show loads the field catalogue and the
 * template's schema from the owner provider into members, and m_fields becomes the working list.
 * Cards, the palette, the properties sheet and the import from old HTML all change that list in
 * memory and then call refresh(), which redraws the visible tab; only save() sends the list to the
 * server, whereas logo changes are sent at once. The server calls are coroutines that check a
 * QPointer to the screen after each wait, since the page may be gone by then. The properties sheet
 * works on its own copy of a field and hands it back through callbacks.
 */
#include "screens/owner/staff/form_builder_screen.h"

#include "providers/owner_provider.h"
#include "services/api/secure_reply_address.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/platform/image_picker.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace cs = contract_schema;

namespace {

using layouts::wrappedLabel;

// Empties a layout for a rebuild. Widgets are hidden now and deleted by the event loop, because
// the rebuild is often started from a handler of one of them. Until then they are still children
// of the page, so a search by name must skip hidden ones. Nested layouts are emptied first and
// then deleted as the item they are; stretches have nothing but the item.
void clearBuilderLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearBuilderLayout(inner);
        }
        delete item;
    }
}

// Adds a caption and a line under it to the column. The caption is also the accessible name, since
// the label is a separate widget. The returned line belongs to the parent.
QLineEdit *input(const QString &caption, const QString &value, const QString &name, QWidget *parent,
                 QVBoxLayout *column)
{
    column->addWidget(wrappedLabel(caption, u"color: @secondaryText; font-size: @fs(13);"_s, parent));
    auto *line = new QLineEdit(value, parent);
    line->setObjectName(name);
    line->setAccessibleName(caption);
    column->addWidget(line);
    return line;
}

// A click flips the button by itself; the handler calls selectTab(), and refresh() then sets both
// tabs from m_tab, so pressing the open tab leaves it checked.
QPushButton *builderSegment(const QString &label, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { padding: 8px 20px; border: 1px solid @main; background: white;"
                       u" color: @main; font-size: @fs(14); }"
                       u" QPushButton:checked { background: @main; color: white; font-weight: 600; }"_s);
    return button;
}

// The handle at a card's start: a press and a release elsewhere in the
// list move the field to where it was let go.
class DragHandle : public QLabel {
public:
    DragHandle(std::function<void(QPoint)> dropped, QWidget *parent) : QLabel(parent), m_dropped(std::move(dropped))
    {
        setPixmap(appIcon(u"drag_handle"_s, QColor(AppTheme::kPlaceholderText)).pixmap(22, 22));
        setCursor(Qt::OpenHandCursor);
        setToolTip(u"גרירה לשינוי הסדר"_s);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button starts a drag; pressing another one clears the mark.
        m_pressed = event->button() == Qt::LeftButton;
        setCursor(Qt::ClosedHandCursor);
        // Accepting the event keeps it from going on to the card underneath, which reacts to taps.
        // Qt then sends the following moves and the release to this handle, even when the pointer
        // has left it.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        setCursor(Qt::OpenHandCursor);
        event->accept();
        // The mark is read and cleared in one step. A release inside the handle is a plain click
        // and moves nothing. The point goes out in global coordinates, because the receiver
        // measures it against the list and not against the handle.
        if (std::exchange(m_pressed, false) && !rect().contains(event->position().toPoint()))
            m_dropped(event->globalPosition().toPoint());
    }

private:
    std::function<void(QPoint)> m_dropped;
    bool m_pressed = false;
};

} // namespace

// ---- properties sheet ----

FieldPropertiesSheet::FieldPropertiesSheet(QJsonObject field, QList<cs::AutoPlaceholder> autoPlaceholders,
                                           IdCheck idCheck, std::function<void(QJsonObject)> onSave,
                                           std::function<void()> onDelete, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_f(std::move(field)),
      m_autos(std::move(autoPlaceholders)),
      m_idCheck(std::move(idCheck)),
      m_onSave(std::move(onSave)),
      m_onDelete(std::move(onDelete))
{
    // The sheet edits m_f, its own copy of the field. The selectors and the required box write
    // into the copy as they change; the text inputs are read only in submit(). Closing without
    // saving therefore leaves the screen's field as it was.
    setObjectName(u"FieldPropertiesSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(420);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::xs);
    scroll->setWidget(page);
    content()->addWidget(scroll);

    // The type is fixed for the life of the sheet and decides which inputs are made. Pointers of
    // inputs that were not made are tested for null in submit() and rebuildOptions().
    const QString type = m_f.value(u"type").toString();
    column->addWidget(wrappedLabel(u"עריכת שדה ("_s + type + u')',
                                   u"color: @heading; font-size: @fs(18); font-weight: bold;"_s, page));
    m_label = input(u"תווית מוצגת"_s, m_f.value(u"label").toString(), u"FieldLabelInput"_s, page, column);
    m_id = input(u"מזהה (id)"_s, m_f.value(u"id").toString(), u"FieldIdInput"_s, page, column);
    column->addWidget(
        wrappedLabel(u"אנגלית/מספרים/קו תחתון בלבד"_s, u"color: @secondaryText; font-size: @fs(12);"_s, page));
    m_idError = wrappedLabel(QString(), u"color: @destructive; font-size: @fs(12);"_s, page);
    m_idError->setObjectName(u"FieldIdError"_s);
    m_idError->hide();
    column->addWidget(m_idError);
    // Content and automatic fields have nothing to type into, so these two inputs are left out.
    // submit() carries their stored values over instead.
    if (!cs::hasHtml(type) && !cs::isAuto(type)) {
        m_placeholder = input(u"placeholder (טקסט בתוך השדה)"_s, m_f.value(u"placeholder").toString(),
                              u"FieldPlaceholderInput"_s, page, column);
        m_help = input(u"הסבר (יוצג מתחת לשדה)"_s, m_f.value(u"help").toString(), u"FieldHelpInput"_s, page, column);
    }
    if (cs::hasHtml(type)) {
        column->addWidget(wrappedLabel(u"HTML / תוכן"_s, u"color: @secondaryText; font-size: @fs(13);"_s, page));
        m_html = new QPlainTextEdit(m_f.value(u"html").toString(), page);
        m_html->setObjectName(u"FieldHtmlInput"_s);
        // Room for four lines of the current font plus 16 pixels for the frame and margins.
        m_html->setFixedHeight(m_html->fontMetrics().lineSpacing() * 4 + 16);
        column->addWidget(m_html);
    }
    if (cs::isAuto(type)) {
        column->addWidget(
            wrappedLabel(u"בחר placeholder אוטומטי"_s, u"color: @secondaryText; font-size: @fs(13);"_s, page));
        m_auto = new QComboBox(page);
        m_auto->setObjectName(u"FieldAutoChoice"_s);
        // The entries are added in the order of m_autos, so a row number in the box is also an
        // index into that list. The key is kept as item data.
        for (const cs::AutoPlaceholder &autoPlaceholder : m_autos)
            m_auto->addItem(autoPlaceholder.second.value(u"label").toString() + u" ("_s + autoPlaceholder.first + u')',
                            autoPlaceholder.first);
        // A key that is not in the catalogue gives -1, and the box then shows no choice instead of
        // a wrong one.
        m_auto->setCurrentIndex(m_auto->findData(m_f.value(u"auto_placeholder").toString()));
        // activated fires for a choice by the user and not for setCurrentIndex, so opening the
        // sheet alone changes nothing. A new choice also replaces the text in the label input with
        // the label of the placeholder.
        connect(m_auto, &QComboBox::activated, this, [this](int index) {
            m_f.insert(u"auto_placeholder"_s, m_auto->itemData(index).toString());
            m_label->setText(m_autos.value(index).second.value(u"label").toString());
        });
        column->addWidget(m_auto);
    }
    column->addWidget(wrappedLabel(u"רוחב"_s, u"color: @secondaryText; font-size: @fs(13);"_s, page));
    m_width = new QComboBox(page);
    m_width->setObjectName(u"FieldWidthChoice"_s);
    for (const QString &value : cs::widthValues())
        m_width->addItem(cs::widthLabel(value), value);
    const QString width = m_f.value(u"width").toString();
    // A field without a width is shown as full. A width that is not in the list gives -1 and is
    // shown as the first entry. Either way the stored value stays until the user picks one.
    m_width->setCurrentIndex(std::max(0, m_width->findData(width.isEmpty() ? u"full"_s : width)));
    connect(m_width, &QComboBox::activated, this,
            [this](int index) { m_f.insert(u"width"_s, m_width->itemData(index).toString()); });
    column->addWidget(m_width);
    m_required = new QCheckBox(u"שדה חובה"_s, page);
    m_required->setObjectName(u"FieldRequiredSwitch"_s);
    // Set before the connection, so a field that has no required key does not gain one just by
    // being opened.
    m_required->setChecked(m_f.value(u"required").toBool());
    connect(m_required, &QCheckBox::toggled, this, [this](bool on) { m_f.insert(u"required"_s, on); });
    column->addWidget(m_required);
    if (cs::hasOptions(type)) {
        auto *line = new QFrame(page);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
        auto *row = new QHBoxLayout;
        row->addWidget(wrappedLabel(u"אופציות"_s, u"color: @heading; font-weight: 600;"_s, page), 1);
        m_addOption = new QPushButton(u"הוסף"_s, page);
        m_addOption->setObjectName(u"FieldAddOption"_s);
        connect(m_addOption, &QPushButton::clicked, this, [this] { addOption(); });
        row->addWidget(m_addOption);
        column->addLayout(row);
        m_optionRows = new QVBoxLayout;
        column->addLayout(m_optionRows);
        // Needs both m_addOption and m_optionRows, so it runs after the two have been made.
        rebuildOptions();
    }
    auto *buttons = new QHBoxLayout;
    m_deleteButton = new QPushButton(u"מחק שדה"_s, page);
    m_deleteButton->setObjectName(u"FieldDeleteButton"_s);
    AppTheme::setStyle(m_deleteButton, u"QPushButton { color: @emergencyTab; padding: 8px 16px; }"_s);
    m_saveButton = new QPushButton(u"שמור"_s, page);
    m_saveButton->setObjectName(u"FieldSaveButton"_s);
    AppTheme::setStyle(m_saveButton,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 24px; }"_s);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);
    // There is no question first: the callback removes the field from the screen's list and closes
    // the sheet.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { submit(); });
}

void FieldPropertiesSheet::setOptions(const QJsonArray &options)
{
    // A fresh list in the working copy; the field outside stays as it was.
    m_f.insert(u"options"_s, options);
}

void FieldPropertiesSheet::addOption()
{
    // toArray() returns a copy, so the longer list has to be written back through setOptions().
    // The new option gets the current count as its number: with two options present, newOption(2)
    // is called.
    QJsonArray options = m_f.value(u"options").toArray();
    options.append(cs::newOption(options.size()));
    setOptions(options);
    rebuildOptions();
}

void FieldPropertiesSheet::removeOption(int index)
{
    QJsonArray options = m_f.value(u"options").toArray();
    // An index outside the list is ignored. The call comes from the event loop after the click,
    // when the list may already be shorter.
    if (index < 0 || index >= options.size())
        return;
    options.removeAt(index);
    setOptions(options);
    rebuildOptions();
}

void FieldPropertiesSheet::rebuildOptions()
{
    // Types without options have no rows to build.
    if (!m_optionRows)
        return;
    clearBuilderLayout(m_optionRows);
    const QJsonArray options = m_f.value(u"options").toArray();
    QWidget *page = m_addOption->parentWidget();
    // The handlers of a row keep its index. That holds because adding and removing both rebuild
    // all rows; a change of order would have to do the same.
    for (int i = 0; i < options.size(); ++i) {
        const QJsonObject option = options.at(i).toObject();
        auto *row = new QWidget(page);
        row->setObjectName(u"FieldOptionRow"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *value = new QLineEdit(option.value(u"value").toString(), row);
        value->setPlaceholderText(u"ערך"_s);
        value->setAccessibleName(u"ערך"_s);
        auto *label = new QLineEdit(option.value(u"label").toString(), row);
        label->setPlaceholderText(u"תווית"_s);
        label->setAccessibleName(u"תווית"_s);
        auto *remove = new QToolButton(row);
        remove->setIcon(appIcon(u"delete"_s, QColor(AppTheme::kEmergencyTab)));
        remove->setToolTip(u"הסר אופציה"_s);
        remove->setAutoRaise(true);
        line->addWidget(value, 1);
        line->addWidget(label, 1);
        line->addWidget(remove);
        // Reads the current list at each keystroke, changes one key of one option and writes the
        // list back; other keys of the option are kept. The rows are not rebuilt, so the cursor
        // stays where the user types.
        const auto edit = [this, i](const QString &key, const QString &typed) {
            QJsonArray current = m_f.value(u"options").toArray();
            QJsonObject changed = current.at(i).toObject();
            changed.insert(key, typed);
            current.replace(i, changed);
            setOptions(current);
        };
        connect(value, &QLineEdit::textEdited, this, [edit](const QString &typed) { edit(u"value"_s, typed); });
        connect(label, &QLineEdit::textEdited, this, [edit](const QString &typed) { edit(u"label"_s, typed); });
        // Removal waits for the event loop, so the button's click is finished before its own row
        // is taken down.
        connect(remove, &QToolButton::clicked, this,
                [this, i] { QTimer::singleShot(0, this, [this, i] { removeOption(i); }); });
        m_optionRows->addWidget(row);
    }
    // The number of rows has changed, so the sheet is asked to fit its size to the content again.
    refit();
}

void FieldPropertiesSheet::submit()
{
    // Gathers the text inputs and merges them into a copy of m_f that already holds the choices
    // from the selectors. The result goes out only if the id passes the check.
    cs::FieldProperties properties;
    properties.label = m_label->text();
    properties.placeholder = m_placeholder ? m_placeholder->text() : QString();
    properties.help = m_help ? m_help->text() : QString();
    properties.html = m_html ? m_html->toPlainText() : QString();
    properties.id = m_id->text();
    // Fields without these inputs keep what they had.
    if (!m_placeholder)
        properties.placeholder = m_f.value(u"placeholder").toString();
    if (!m_help)
        properties.help = m_f.value(u"help").toString();
    const QJsonObject edited = cs::withProperties(m_f, properties);
    // The check looks at the id in the merged field, which is what would be stored, and not at the
    // raw text of the input. A problem is shown under the id and the sheet stays open with
    // everything typed. Without a check function any id passes.
    if (const std::optional<QString> problem = m_idCheck ? m_idCheck(edited.value(u"id").toString()) : std::nullopt) {
        m_idError->setText(*problem);
        m_idError->show();
        return;
    }
    if (m_onSave)
        m_onSave(edited);
}

// ---- the screen ----

FormBuilderScreen::FormBuilderScreen(qint64 templateId, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_templateId(templateId),
      m_owner(owner)
{
    // Builds all parts once; refresh() only shows, hides and fills them. It touches nearly every
    // member made here, so it has to stay the last call. Nothing is loaded yet: that waits for the
    // first show.
    setObjectName(u"FormBuilderScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"בונה הסכם"_s, this);
    m_saveRing = new ProgressRing(18, 2, m_bar);
    m_saveRing->setColor(QColor::fromRgba(AppTheme::kMain));
    m_saveRing->hide();
    m_bar->addAction(m_saveRing);
    m_save = new QToolButton(m_bar);
    m_save->setObjectName(u"FormBuilderSaveAction"_s);
    m_save->setText(u"שמור"_s);
    m_save->setAutoRaise(true);
    AppTheme::setStyle(m_save,
                       u"QToolButton { color: @main; font-size: @fs(16); font-weight: 600; padding: 4px 10px; }"_s);
    m_bar->addAction(m_save);
    column->addWidget(m_bar);

    m_states = new QStackedWidget(this);
    column->addWidget(m_states, 1);
    m_loadingView = new QWidget(m_states);
    {
        auto *box = new QVBoxLayout(m_loadingView);
        auto *ring = new ProgressRing(36, 3, m_loadingView);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    }
    m_error = new QLabel(m_states);
    m_error->setObjectName(u"FormBuilderError"_s);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    AppTheme::setStyle(m_error, u"color: @text; font-size: @fs(16); padding: 24px;"_s);

    m_body = new QWidget(m_states);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, 0);
    body->setSpacing(AppTheme::Space::s);
    m_logoCard = new QFrame(m_body);
    m_logoCard->setObjectName(u"TemplateLogoCard"_s);
    AppTheme::setStyle(m_logoCard,
                       u"#TemplateLogoCard { background: white; border: 1px solid @border; border-radius: 12px; }"_s);
    // The empty layout is attached to the card and fetched again by rebuildLogo(), which relies on
    // it being a QHBoxLayout.
    new QHBoxLayout(m_logoCard);
    body->addWidget(m_logoCard);
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        m_builderTab = builderSegment(u"בונה"_s, u"FormBuilderTab"_s, m_body);
        m_previewTab = builderSegment(u"תצוגה"_s, u"FormPreviewTab"_s, m_body);
        row->addStretch();
        row->addWidget(m_builderTab);
        row->addWidget(m_previewTab);
        row->addStretch();
        body->addLayout(row);
        connect(m_builderTab, &QPushButton::clicked, this, [this] { selectTab(0); });
        connect(m_previewTab, &QPushButton::clicked, this, [this] { selectTab(1); });
    }
    m_banner = new QFrame(m_body);
    m_banner->setObjectName(u"LegacyHtmlBanner"_s);
    AppTheme::setStyle(
        m_banner,
        u"#LegacyHtmlBanner { background: @pendingTint; border: 1px solid @pendingBox; border-radius: 8px; }"_s);
    {
        auto *row = new QHBoxLayout(m_banner);
        row->addWidget(wrappedLabel(u"התבנית במצב «html_legacy». שמירת שדות תעביר ל־form_builder."_s,
                                    u"color: @impersonationInk; font-size: @fs(13);"_s, m_banner),
                       1);
        auto *suggest = new QPushButton(u"הצע מ־HTML"_s, m_banner);
        suggest->setObjectName(u"LegacySuggestButton"_s);
        connect(suggest, &QPushButton::clicked, this, [this] { suggestFromLegacy(); });
        row->addWidget(suggest);
    }
    body->addWidget(m_banner);
    m_tabs = new QStackedWidget(m_body);
    auto *listScroll = new QScrollArea(m_tabs);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    m_listPage = new QWidget;
    m_listPage->setObjectName(u"FormBuilderList"_s);
    m_list = new QVBoxLayout(m_listPage);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(AppTheme::Space::s);
    listScroll->setWidget(m_listPage);
    auto *previewScroll = new QScrollArea(m_tabs);
    previewScroll->setWidgetResizable(true);
    previewScroll->setFrameShape(QFrame::NoFrame);
    m_previewPage = new QWidget;
    m_previewPage->setObjectName(u"FormBuilderPreview"_s);
    m_previewColumn = new QVBoxLayout(m_previewPage);
    m_previewColumn->setContentsMargins(0, 0, 0, AppTheme::Space::l);
    m_previewColumn->setSpacing(AppTheme::Space::s);
    previewScroll->setWidget(m_previewPage);
    // The order of these two pages is the meaning of m_tab: 0 is the list and 1 the preview.
    m_tabs->addWidget(listScroll);
    m_tabs->addWidget(previewScroll);
    body->addWidget(m_tabs, 1);

    m_states->addWidget(m_loadingView);
    m_states->addWidget(m_error);
    m_states->addWidget(m_body);

    // A child of the screen itself and in no layout, so it floats over the body. placeFab() has to
    // position it whenever the size or the text changes.
    m_fab = new QToolButton(this);
    m_fab->setObjectName(u"FormBuilderAddField"_s);
    m_fab->setText(u"+ שדה חדש"_s);
    m_fab->setAccessibleName(u"שדה חדש"_s);
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setFixedHeight(48);
    AppTheme::setStyle(m_fab,
                       u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                       u" font-size: @fs(15); font-weight: 600; padding: 0 18px; }"_s);
    connect(m_fab, &QToolButton::clicked, this, [this] { openPalette(); });
    connect(m_save, &QToolButton::clicked, this, [this] { save(); });
    refresh();
}

FormBuilderScreen::~FormBuilderScreen() = default;

void FormBuilderScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    // The page is shown again each time the user comes back to it. Loading once keeps unsaved
    // changes from being replaced by the stored schema.
    if (m_started)
        return;
    m_started = true;
    const QPointer<FormBuilderScreen> self(this);
    // The load starts after this event, so the page is on screen before the first request goes
    // out.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadAll();
    });
}

void FormBuilderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void FormBuilderScreen::placeFab()
{
    // The button is in no layout, so it must take its own size before its width can be used.
    m_fab->adjustSize();
    const int margin = AppTheme::Space::l;
    // The button sits at the end side, which is the left edge in a right-to-left layout. From left
    // to right, a page 400 wide with a margin of 16 and a button 120 wide gives x = 264.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - m_fab->width();
    m_fab->move(x, height() - margin - m_fab->height());
    // Keeps the button above the body, which covers the same area.
    m_fab->raise();
}

// Redraws the screen from its members and can be called at any time after the constructor. Loading
// comes before an error and an error before the body. Only the open tab is rebuilt; the other one
// is built when it is selected. Call it after any change of m_fields, since the cards keep field
// indexes.
void FormBuilderScreen::refresh()
{
    m_bar->titleLabel()->setText(m_name.isEmpty() ? u"בונה הסכם"_s : m_name);
    // Saving is offered only once a schema has arrived. Otherwise a failed load could end in an
    // empty list being stored over the template.
    m_save->setVisible(m_schemaLoaded);
    m_save->setEnabled(!m_busy);
    m_saveRing->setVisible(m_schemaLoaded && m_busy);
    // Adding fields belongs to the list, so the button is away in the preview and while the page
    // is loading or shows an error.
    m_fab->setVisible(m_schemaLoaded && !m_loading && !m_errorText && m_tab == 0);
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
    m_body->setAccessibleName(u"עורך שדות הסכם — "_s + (m_name.isEmpty() ? u"תבנית"_s : m_name));
    m_builderTab->setChecked(m_tab == 0);
    m_previewTab->setChecked(m_tab == 1);
    // Shown only for a template still in the old mode that has HTML to read and no fields yet. The
    // first field added, or a successful save, takes the banner away.
    m_banner->setVisible(m_editorMode == u"html_legacy" && m_hasLegacyHtml && m_fields.isEmpty());
    m_tabs->setCurrentIndex(m_tab);
    rebuildLogo();
    if (m_tab == 0)
        rebuildList();
    else
        rebuildPreview();
    placeFab();
}

void FormBuilderScreen::rebuildLogo()
{
    auto *row = static_cast<QHBoxLayout *>(m_logoCard->layout());
    // The whole row is rebuilt, because the texts, the button caption and the remove button all
    // depend on whether a logo is set.
    clearBuilderLayout(row);
    auto *picture = new QLabel(m_logoCard);
    picture->setObjectName(u"TemplateLogoPicture"_s);
    picture->setFixedSize(60, 60);
    picture->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(picture, u"background: @greyTint; border-radius: 6px; border: none;"_s);
    // The icon stands in until a picture arrives, and stays if there is no logo, the address is
    // refused or the picture is empty.
    picture->setPixmap(appIcon(u"image"_s, QColor(AppTheme::kPlaceholderText)).pixmap(28, 28));
    if (m_logoUrl && isSecureReplyAddress(*m_logoUrl)) {
        // A refresh can replace this label while the picture is still on its way; the guarded
        // pointer is then null and the late picture is dropped.
        const QPointer<QLabel> target(picture);
        const auto show = [target](const QPixmap &pixmap) {
            if (target && !pixmap.isNull())
                target->setPixmap(pixmap.scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        };
        // A picture already held is set at once, so the frequent rebuilds do not flash the icon or
        // ask for it again.
        const QPixmap held = NetworkImageCache::cached(*m_logoUrl);
        if (!held.isNull())
            show(held);
        else
            NetworkImageCache::fetch(*m_logoUrl, picture, show);
    }
    row->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->addWidget(wrappedLabel(u"לוגו לתבנית"_s, u"color: @heading; font-weight: 600; border: none;"_s, m_logoCard));
    texts->addWidget(wrappedLabel(m_logoUrl ? u"מוגדר • לחץ \"החלף\" לעדכון"_s
                                            : u"אין לוגו ייעודי. אם הוגדר לוגו של המעון — יוצג. אחרת — ריק."_s,
                                  u"color: @secondaryText; font-size: @fs(12); border: none;"_s, m_logoCard));
    row->addLayout(texts, 1);
    auto *upload = new QPushButton(m_logoUrl ? u"החלף"_s : u"העלה"_s, m_logoCard);
    upload->setObjectName(u"TemplateLogoUpload"_s);
    // While a save or an upload is running, the logo buttons are off, so a second request cannot
    // start from here.
    upload->setEnabled(!m_busy);
    connect(upload, &QPushButton::clicked, this, [this] { uploadLogo(); });
    row->addWidget(upload);
    if (m_logoUrl) {
        auto *remove = new QToolButton(m_logoCard);
        remove->setObjectName(u"TemplateLogoDelete"_s);
        remove->setIcon(appIcon(u"delete"_s, QColor(AppTheme::kEmergencyTab)));
        remove->setToolTip(u"הסר לוגו ייעודי"_s);
        remove->setAccessibleName(u"הסר לוגו ייעודי"_s);
        remove->setAutoRaise(true);
        remove->setEnabled(!m_busy);
        connect(remove, &QToolButton::clicked, this, [this] { deleteLogo(); });
        row->addWidget(remove);
    }
}

void FormBuilderScreen::rebuildList()
{
    clearBuilderLayout(m_list);
    // The empty state stands between two stretches, which centre it in the height.
    if (m_fields.isEmpty()) {
        m_list->addStretch();
        auto *icon = new QLabel(m_listPage);
        icon->setPixmap(appIcon(u"document_text"_s, QColor(AppTheme::kPlaceholderText)).pixmap(56, 56));
        icon->setAlignment(Qt::AlignCenter);
        m_list->addWidget(icon);
        QLabel *empty =
            wrappedLabel(u"אין שדות עדיין"_s, u"color: @text; font-size: @fs(17); font-weight: 600;"_s, m_listPage);
        empty->setObjectName(u"FormBuilderEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        m_list->addWidget(empty);
        QLabel *hint = wrappedLabel(u"לחץ + שדה כדי להתחיל"_s, u"color: @secondaryText;"_s, m_listPage);
        hint->setAlignment(Qt::AlignCenter);
        m_list->addWidget(hint);
        // Offered whenever old HTML exists, whatever the editor mode; the banner above asks for
        // the old mode as well.
        if (m_hasLegacyHtml) {
            auto *suggest = new QPushButton(u"הצע סכמה מ־HTML הקיים"_s, m_listPage);
            suggest->setObjectName(u"EmptySuggestButton"_s);
            connect(suggest, &QPushButton::clicked, this, [this] { suggestFromLegacy(); });
            m_list->addWidget(suggest, 0, Qt::AlignCenter);
        }
        m_list->addStretch();
        return;
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_list->addWidget(fieldCard(i));
    auto *room = new QWidget(m_listPage);
    // Free space after the last card, so that it can be scrolled clear of the floating button,
    // which is 48 high plus its margin.
    room->setFixedHeight(80);
    m_list->addWidget(room);
    m_list->addStretch();
}

// Builds one card. Its handlers keep the index of the field and not the field itself, which is
// right only as long as each change of m_fields is followed by a rebuild of the list.
QWidget *FormBuilderScreen::fieldCard(qsizetype index)
{
    const QJsonObject field = m_fields.at(index);
    auto *card = new TapFrame([this, index] { editField(index); }, m_listPage);
    const QString id = field.value(u"id").toString();
    card->setObjectName(u"FieldCard"_s);
    card->setProperty("fieldId", id);
    AppTheme::setStyle(card, u"#FieldCard { background: white; border: 1px solid @border; border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    auto *handle = new DragHandle(
        [this, index](QPoint global) {
            // The place let go at: before the first card whose middle lies below it.
            const QPoint at = m_listPage->mapFromGlobal(global);
            // Starts at the end of the list, which is where a release below the last card's middle
            // puts the field.
            qsizetype target = m_fields.size();
            qsizetype position = 0;
            // The cards were made in field order, so position counts along m_fields. Cards from an
            // earlier build may still be waiting for deletion; they are hidden and skipped, or
            // they would push the count too high.
            for (QWidget *other : m_listPage->findChildren<QWidget *>(u"FieldCard"_s, Qt::FindDirectChildrenOnly)) {
                if (other->isHidden())
                    continue;
                // With middles at 30, 90 and 150, a release at 100 gives target 2 and one at 200
                // gives 3, the end. The dragged card is counted too, so the target is a place in
                // the list as it was before the move.
                if (at.y() < other->geometry().center().y()) {
                    target = position;
                    break;
                }
                ++position;
            }
            // The move rebuilds the list and removes the card whose handle is still handling the
            // release, so it waits until that event is over.
            QTimer::singleShot(0, this, [this, index, target] { moveField(index, target); });
        },
        card);
    row->addWidget(handle);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    QLabel *title = wrappedLabel(cs::fieldTitle(field), u"color: @heading; font-weight: 600; border: none;"_s, card);
    title->setObjectName(u"FieldCardTitle"_s);
    titleRow->addWidget(title, 1);
    if (field.value(u"required").toBool())
        titleRow->addWidget(wrappedLabel(u"*"_s, u"color: @emergencyTab; font-weight: bold; border: none;"_s, card));
    texts->addLayout(titleRow);
    QLabel *subtitle = wrappedLabel(cs::fieldSubtitle(field, m_catalog.fieldTypes),
                                    u"color: @secondaryText; font-size: @fs(12); border: none;"_s, card);
    subtitle->setObjectName(u"FieldCardSubtitle"_s);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *edit = new QToolButton(card);
    edit->setObjectName(u"FieldEditButton"_s);
    edit->setIcon(appIcon(u"edit"_s, QColor::fromRgba(AppTheme::kMain)));
    edit->setToolTip(u"ערוך"_s);
    edit->setAccessibleName(u"ערוך"_s);
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [this, index] { editField(index); });
    row->addWidget(edit);
    return card;
}

// Draws one field roughly as the contract will show it, without taking input. Each kind either
// adds its widgets directly or leaves one label in shown, which the end of the method names, sets
// to plain text and adds.
QWidget *FormBuilderScreen::fieldPreview(const QJsonObject &field, QWidget *parent)
{
    const QString type = field.value(u"type").toString();
    // An empty label is kept as it is; only a label that is missing or not text is replaced by the
    // id.
    const QString label =
        field.value(u"label").isString() ? field.value(u"label").toString() : field.value(u"id").toString();
    const QString star = field.value(u"required").toBool() ? u"* "_s : QString();
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"FieldPreview"_s);
    frame->setProperty("fieldType", type);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 4, 0, 4);
    QLabel *shown = nullptr;
    if (type == u"header") {
        shown = wrappedLabel(label, u"color: @heading; font-size: @fs(18); font-weight: bold;"_s, frame);
    } else if (type == u"paragraph" || type == u"html") {
        const QString html = field.value(u"html").toString();
        // Content is shown without its tags and as plain text, so the label does not interpret
        // markup from the template. With no content the field's label stands in.
        shown = wrappedLabel(html.isEmpty() ? label : cs::withoutTags(html),
                             u"color: @avatarInk; font-size: @fs(14);"_s, frame);
        // Without this, QLabel decides by itself whether a text looks like rich text and may
        // render it.
        shown->setTextFormat(Qt::PlainText);
    } else if (type == u"divider") {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        AppTheme::setStyle(line, u"color: @placeholderIcon;"_s);
        // Added directly, so shown stays null and the end of the method is skipped.
        column->addWidget(line);
    } else if (type == u"signature") {
        shown =
            wrappedLabel(star + label + u" (חתימה)"_s,
                         u"color: @placeholderText; border: 1px solid @placeholderIcon; border-radius: 6px;"_s, frame);
        shown->setAlignment(Qt::AlignCenter);
        shown->setFixedHeight(80);
    } else if (type == u"auto") {
        column->addWidget(wrappedLabel(u"⚙ "_s + label, u"color: @sickText; font-size: @fs(12);"_s, frame));
        const QString key = field.value(u"auto_placeholder").toString();
        const QJsonValue value = m_values.value(key);
        // Null and a missing key both count as unknown and give the grey note. An empty string or
        // 0 is a value and is shown as such.
        const bool known = !value.isUndefined() && !value.isNull();
        shown = wrappedLabel(
            known ? value.toVariant().toString() : u"(ימולא אוטומטית)"_s,
            known ? u"color: black; border: 1px solid @placeholderIcon; border-radius: 6px; padding: 8px;"_s
                  : u"color: @placeholderText; border: 1px solid @placeholderIcon; border-radius: 6px; padding: 8px;"_s,
            frame);
    } else {
        // All remaining types share this form: caption, a disabled line with the placeholder, and
        // the help text if there is one. Lists and check boxes are drawn this way as well.
        column->addWidget(wrappedLabel(star + label, u"color: @secondaryText; font-size: @fs(12);"_s, frame));
        auto *line = new QLineEdit(frame);
        line->setEnabled(false);
        line->setPlaceholderText(field.value(u"placeholder").toString());
        column->addWidget(line);
        const QString help = field.value(u"help").toString();
        if (!help.isEmpty())
            column->addWidget(wrappedLabel(help, u"color: @secondaryText; font-size: @fs(11);"_s, frame));
    }
    if (shown) {
        shown->setObjectName(u"FieldPreviewText"_s);
        if (shown->textFormat() != Qt::PlainText)
            shown->setTextFormat(Qt::PlainText);
        column->addWidget(shown);
    }
    return frame;
}

void FormBuilderScreen::rebuildPreview()
{
    // Built from the working list, so unsaved changes are visible here. The placeholder values
    // come from the server's last answer.
    clearBuilderLayout(m_previewColumn);
    if (m_logoUrl && isSecureReplyAddress(*m_logoUrl)) {
        auto *logo = new QLabel(m_previewPage);
        logo->setObjectName(u"PreviewLogo"_s);
        logo->setAlignment(Qt::AlignCenter);
        logo->setFixedHeight(80);
        const QPointer<QLabel> target(logo);
        const auto show = [target](const QPixmap &pixmap) {
            // The guarded pointer covers a refresh or a closed page while the picture is being
            // fetched; an empty picture leaves the label blank.
            if (target && !pixmap.isNull())
                target->setPixmap(pixmap.scaledToHeight(80, Qt::SmoothTransformation));
        };
        const QPixmap held = NetworkImageCache::cached(*m_logoUrl);
        if (!held.isNull())
            show(held);
        else
            NetworkImageCache::fetch(*m_logoUrl, logo, show);
        m_previewColumn->addWidget(logo);
    }
    QLabel *name = wrappedLabel(m_name, u"color: @heading; font-size: @fs(20); font-weight: bold;"_s, m_previewPage);
    name->setAlignment(Qt::AlignCenter);
    m_previewColumn->addWidget(name);
    // The card appears only after loadPreview() has brought values. A QJsonObject runs through its
    // keys in sorted order, so the lines keep their places from one refresh to the next.
    if (!m_values.isEmpty()) {
        auto *card = new QFrame(m_previewPage);
        card->setObjectName(u"PlaceholderValuesCard"_s);
        AppTheme::setStyle(card, u"#PlaceholderValuesCard { background: @offlineTint; border-radius: 8px; }"_s);
        auto *column = new QVBoxLayout(card);
        column->addWidget(
            wrappedLabel(u"ערכי placeholders שהשרת ייצור עבור החוזה הסופי:"_s, u"font-weight: 600;"_s, card));
        for (auto it = m_values.begin(); it != m_values.end(); ++it)
            column->addWidget(
                wrappedLabel(it.key() + u": "_s + it.value().toVariant().toString(), u"font-size: @fs(13);"_s, card));
        m_previewColumn->addWidget(card);
    }
    for (const QJsonObject &field : m_fields)
        m_previewColumn->addWidget(fieldPreview(field, m_previewPage));
    m_previewColumn->addStretch();
}

// Loads the catalogue, then the schema. A missing catalogue is no error: the fields can still be
// shown, but the palette is empty. A missing schema is one, and its message takes the place of the
// body. loadEnded is emitted on each path on which the screen still exists.
QCoro::Task<> FormBuilderScreen::loadAll()
{
    // The screen may be destroyed during a wait; self is then null and the coroutine must end
    // without touching a member.
    const QPointer<FormBuilderScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    m_loading = true;
    m_errorText.reset();
    refresh();
    if (!owner) {
        m_loading = false;
        m_errorText = u"טעינת סכמה נכשלה"_s;
        refresh();
        Q_EMIT loadEnded();
        co_return;
    }
    const OwnerProvider::Reply catalog = co_await owner->formBuilderCatalog();
    if (!self)
        co_return;
    // Reset first, so a failed request leaves an empty catalogue and not an earlier one.
    m_catalog = cs::Catalog();
    if (catalog)
        m_catalog = cs::Catalog::fromReply(*catalog);
    OwnerProvider::Reply reply;
    // The provider is tested again, because it too may have gone during the first wait.
    if (owner)
        reply = co_await owner->getTemplateSchema(m_templateId);
    if (!self)
        co_return;
    std::optional<cs::TemplateSchema> schema;
    if (reply)
        schema = cs::TemplateSchema::fromReply(*reply, m_name);
    if (!schema) {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        // The provider's own message is used when it has one, and the general text when it is
        // empty or the provider is gone.
        m_errorText = error && !error->isEmpty() ? *error : u"טעינת סכמה נכשלה"_s;
    } else {
        m_name = schema->name;
        m_editorMode = schema->editorMode;
        m_logoUrl = schema->logoUrl;
        m_hasLegacyHtml = schema->hasLegacyHtml;
        m_fields = schema->fields;
        // From here on saving, adding fields and the palette are possible; each of them tests this
        // flag.
        m_schemaLoaded = true;
    }
    m_loading = false;
    refresh();
    Q_EMIT loadEnded();
}

void FormBuilderScreen::selectTab(int tab)
{
    // The tab is drawn at once with the values already held, and the request for fresh ones starts
    // after that. Each visit to the preview asks again.
    m_tab = tab;
    refresh();
    if (tab != 1)
        return;
    loadPreview();
    // Shown while the values are still empty: asked once more after this frame.
    const QPointer<FormBuilderScreen> self(this);
    // The tab is tested again because the user may have gone back to the list before this runs.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_tab == 1 && self->m_values.isEmpty())
            self->loadPreview();
    });
}

// Fetches the placeholder values for the template as the server has it; only the template id is
// sent, not the working list. A failure changes nothing on the page, and previewEnded is emitted
// all the same.
QCoro::Task<> FormBuilderScreen::loadPreview()
{
    const QPointer<FormBuilderScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->previewTemplate(m_templateId);
    if (!self)
        co_return;
    // Success must be the JSON value true. A missing key, the number 1 or the text "true" counts
    // as failure. The other replies on this screen are read the same way.
    if (reply && reply->value(u"success") == QJsonValue(true)) {
        m_values = reply->value(u"placeholder_values").toObject();
        // A reply without a logo address keeps the one already known and does not clear it.
        if (const QJsonValue logo = reply->value(u"logo_url"); logo.isString() && !logo.toString().isEmpty())
            m_logoUrl = logo.toString();
        refresh();
    }
    Q_EMIT previewEnded();
}

void FormBuilderScreen::addField(const QString &type, const QString &paletteLabel)
{
    // A new field needs the loaded list, since the existing fields are passed in when it is made.
    if (!m_schemaLoaded)
        return;
    m_fields.append(cs::newField(m_fields, type, paletteLabel, m_catalog.autoPlaceholders));
    refresh();
}

void FormBuilderScreen::moveField(qsizetype from, qsizetype to)
{
    // Both numbers refer to the list before the move, and to may equal its size, meaning the end.
    cs::moveField(m_fields, from, to);
    refresh();
}

// Opens the properties sheet on a copy of the field and applies its answer to the list. The
// callbacks may run long after this method started to wait, so they look up both the screen and
// the field again each time.
QCoro::Task<> FormBuilderScreen::editField(qsizetype index)
{
    if (index < 0 || index >= m_fields.size())
        co_return;
    const QPointer<FormBuilderScreen> self(this);
    const QString originalId = m_fields.at(index).value(u"id").toString();
    // The callbacks are made before the sheet they have to close. They share this holder, which is
    // filled once the sheet exists and turns null when the sheet is deleted.
    auto sheetRef = std::make_shared<QPointer<FieldPropertiesSheet>>();
    // The field is found again by its id: the list may have changed meanwhile.
    const auto position = [self, originalId]() -> qsizetype {
        if (!self)
            return -1;
        for (qsizetype i = 0; i < self->m_fields.size(); ++i)
            if (self->m_fields.at(i).value(u"id").toString() == originalId)
                return i;
        return -1;
    };
    auto idCheck = [self, position](const QString &cleanId) -> std::optional<QString> {
        // The field's own position goes along with the list, so the check knows which entry is the
        // one being edited.
        return self ? cs::idProblem(cleanId, self->m_fields, position()) : std::nullopt;
    };
    auto onSave = [self, sheetRef, position](QJsonObject edited) {
        const qsizetype at = position();
        // If the field has been removed meanwhile, the edit is dropped, but the sheet is closed
        // all the same.
        if (self && at >= 0) {
            self->m_fields[at] = edited;
            self->refresh();
        }
        if (*sheetRef)
            (*sheetRef)->finish(true);
    };
    auto onDelete = [self, sheetRef, position] {
        const qsizetype at = position();
        if (self && at >= 0) {
            self->m_fields.removeAt(at);
            self->refresh();
        }
        if (*sheetRef)
            (*sheetRef)->finish(true);
    };
    auto *sheet = new FieldPropertiesSheet(m_fields.at(index), m_catalog.autoPlaceholders, idCheck, onSave, onDelete);
    *sheetRef = sheet;
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/owner/contracts/field"_s);
    // Opening starts at once and the wait comes later, so the signal is sent while the sheet is
    // open. The test covers a sheet that is already gone.
    if (*sheetRef)
        Q_EMIT sheetOpened(sheet);
    co_await std::move(closed);
}

// Shows the catalogue's field types in groups and adds the chosen one at the end of the list. The
// sheet answers with the type and its label; nothing is changed before it has closed.
QCoro::Task<> FormBuilderScreen::openPalette()
{
    if (!m_schemaLoaded)
        co_return;
    const QPointer<FormBuilderScreen> self(this);
    auto *sheet = new BottomSheet(0.7);
    sheet->setObjectName(u"FieldPaletteSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    sheet->setContentFills(true);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(sheet->panel());
    icon->setPixmap(appIcon(u"category"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    header->addWidget(icon);
    QLabel *title = wrappedLabel(u"פלטת שדות ("_s + QString::number(m_catalog.fieldTypes.size()) + u')',
                                 u"color: @heading; font-size: @fs(17); font-weight: bold;"_s, sheet->panel());
    title->setObjectName(u"PaletteTitle"_s);
    header->addWidget(title, 1);
    auto *close = new QToolButton(sheet->panel());
    close->setIcon(appIcon(u"close"_s));
    close->setToolTip(u"סגור"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->finish(); });
    header->addWidget(close);
    sheet->content()->addLayout(header);
    auto *scroll = new QScrollArea(sheet->panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    for (const cs::PaletteGroup &group : cs::paletteGroups(m_catalog.fieldTypes)) {
        column->addWidget(wrappedLabel(group.heading, u"color: @main; font-weight: bold; font-size: @fs(14);"_s, page));
        for (const QJsonObject &entry : group.entries) {
            const QString type = entry.value(u"type").toString();
            const QString label = entry.value(u"label_he").toString();
            // The handler copies type and label, since the entry belongs to a temporary list. The
            // label is passed on as it is, even when it is empty and the row shows the type in its
            // place.
            auto *row = new TapFrame([sheet, type, label] { sheet->finish(QStringList{type, label}); }, page);
            row->setObjectName(u"PaletteEntry"_s);
            row->setProperty("fieldType", type);
            auto *rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(8, 4, 8, 4);
            rowColumn->addWidget(
                wrappedLabel(label.isEmpty() ? type : label, u"color: @heading; font-size: @fs(15);"_s, row));
            rowColumn->addWidget(
                wrappedLabel(entry.value(u"desc").toString(), u"color: @secondaryText; font-size: @fs(12);"_s, row));
            column->addWidget(row);
        }
    }
    column->addStretch();
    scroll->setWidget(page);
    sheet->content()->addWidget(scroll, 1);
    // The task is kept so the signal can go out between the opening and the wait.
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/owner/contracts/palette"_s);
    Q_EMIT sheetOpened(sheet);
    const QVariant chosen = co_await std::move(closed);
    // Closed without a choice, the answer is not valid and no field is added.
    if (!self || !chosen.isValid())
        co_return;
    const QStringList picked = chosen.toStringList();
    addField(picked.value(0), picked.value(1));
}

// Asks the server for fields derived from the template's old HTML and replaces the working list
// with them. Both buttons for it are offered only while the list is empty. The result is stored
// only by a later save().
QCoro::Task<> FormBuilderScreen::suggestFromLegacy()
{
    const QPointer<FormBuilderScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->suggestSchemaFromLegacy(m_templateId);
    if (!self)
        co_return;
    if (!reply || reply->value(u"success") != QJsonValue(true)) {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        UiBridge::snack(error && !error->isEmpty() ? *error : u"הצעה נכשלה"_s, SnackKind::failure);
    } else {
        // Cleared only after a successful reply, so a failure leaves the list as it was.
        m_fields.clear();
        for (const QJsonValue &value : reply->value(u"suggested_fields").toArray())
            if (value.isObject())
                m_fields.append(value.toObject());
        UiBridge::snack(u"יובאו "_s + QString::number(m_fields.size()) + u" שדות התחלתיים מ־HTML הקיים"_s,
                        SnackKind::success);
        refresh();
    }
    Q_EMIT suggestEnded();
}

QCoro::Task<> FormBuilderScreen::save()
{
    // One save at a time. A call that stops here does not emit saveEnded.
    if (m_busy || !m_schemaLoaded)
        co_return;
    const QPointer<FormBuilderScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // Set before the refresh, which turns off the save and logo buttons and shows the ring. It
    // must be cleared on every way out on which the screen still exists.
    m_busy = true;
    refresh();
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->updateTemplateSchema(m_templateId, m_fields);
    if (!self)
        co_return;
    if (reply && reply->value(u"success") == QJsonValue(true)) {
        const QJsonValue count = reply->value(u"fields_count");
        // Shows the server's count if it sent a number, and otherwise the size of the list here.
        const QString shown = count.isDouble() ? QString::number(count.toInteger()) : QString::number(m_fields.size());
        UiBridge::snack(u"נשמר • "_s + shown + u" שדות"_s, SnackKind::success);
        // Set here without loading the schema again, so that the banner about the old mode does
        // not come back after a save.
        m_editorMode = u"form_builder"_s;
    } else {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        UiBridge::snack(error && !error->isEmpty() ? *error : u"שמירה נכשלה"_s, SnackKind::failure);
    }
    m_busy = false;
    refresh();
    Q_EMIT saveEnded();
}

// Picks an image, brings it to a PNG of limited width and sends it as base64 text. Up to the point
// where m_busy is set, the method may simply return; after it, the flag has to be cleared.
QCoro::Task<> FormBuilderScreen::uploadLogo()
{
    const QPointer<FormBuilderScreen> self(this);
    std::optional<PickedImage> picked;
    try {
        ImagePickLimits limits;
        limits.maxWidth = 800;
        picked = co_await ImagePicker::instance().pick(this, ImageSource::gallery, limits);
    } catch (...) {
        // An error from the picker is treated like a cancelled choice: no message and no upload.
        picked.reset();
    }
    if (!self || !picked)
        co_return;
    // At most 800 pixels wide, whatever the file was.
    QImageReader reader(picked->path);
    // Applies the rotation stored in the photo before the width is measured. A picture stored as
    // 1200 by 600 and marked as turned by 90 degrees is read as 600 by 1200 and needs no scaling.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        UiBridge::snack(u"העלאת לוגו נכשלה"_s, SnackKind::failure);
        co_return;
    }
    // Smaller pictures are not enlarged. The height follows the width: 1600 by 400 becomes 800 by
    // 200.
    if (image.width() > 800)
        image = image.scaledToWidth(800, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The data is PNG whatever was picked, so the ending is replaced and the rest of the name
    // kept: logo.new.jpg becomes logo.new.png.
    const QString fileName = QFileInfo(picked->path).completeBaseName() + u".png"_s;
    QPointer<OwnerProvider> owner = m_owner;
    m_busy = true;
    refresh();
    const QString encoded = QString::fromLatin1(bytes.toBase64());
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->uploadTemplateLogo(m_templateId, fileName, encoded);
    if (!self)
        co_return;
    // Cleared before the reply is judged, so success and failure both end with the buttons usable
    // after the refresh below.
    m_busy = false;
    if (reply && reply->value(u"success") == QJsonValue(true)) {
        const QJsonValue url = reply->value(u"logo_url");
        // A success without an address clears the logo, and the card returns to its state without
        // one.
        m_logoUrl = url.isString() && !url.toString().isEmpty() ? std::optional<QString>(url.toString()) : std::nullopt;
        UiBridge::snack(u"לוגו לתבנית הועלה"_s, SnackKind::success);
    } else {
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        UiBridge::snack(error && !error->isEmpty() ? *error : u"העלאת לוגו נכשלה"_s, SnackKind::failure);
    }
    refresh();
}

// Removes the template's own logo after a question. The reply may name another logo to show in its
// place, and the page takes that over without a new load.
QCoro::Task<> FormBuilderScreen::deleteLogo()
{
    const QPointer<FormBuilderScreen> self(this);
    auto *dialog = new ConfirmDialog(
        u"הסר לוגו ייעודי?"_s,
        u"אם הוגדר לוגו של המעון — הוא יופיע במקום. אחרת — המסמך יוצג בלי לוגו (לעולם לא לוגו הQuorvel)."_s, u"בטל"_s,
        u"הסר"_s, true);
    dialog->setObjectName(u"TemplateLogoDeleteDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/contracts/logo-delete"_s);
    // Closing the dialog without an answer gives an invalid QVariant, which reads as false and so
    // counts as no.
    if (!self || !answer.toBool())
        co_return;
    QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->deleteTemplateLogo(m_templateId);
    // Without a confirmed removal the shown logo stays as it is.
    if (!self || !reply || reply->value(u"success") != QJsonValue(true))
        co_return;
    const QJsonValue fallback = reply->value(u"fallback_logo_url");
    // An empty or missing address means there is nothing to fall back on, and the card shows that
    // no logo is set.
    m_logoUrl = fallback.isString() && !fallback.toString().isEmpty() ? std::optional<QString>(fallback.toString())
                                                                      : std::nullopt;
    UiBridge::snack(u"הלוגו הייעודי הוסר"_s, SnackKind::success);
    refresh();
}

} // namespace nuvela

#include "moc_form_builder_screen.cpp"

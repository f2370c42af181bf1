/*
 * Builds what ledger tabs and their forms have in common: a tab base that loads its own list, a
 * modal form dialog, and helpers for buttons, badges and the delete question. The tab is a stack
 * of three pages (spinner, error, scrolling column), and the page on top is the only record of its
 * state. The first show, the refresh key and the retry button all call the subclass's load(),
 * which moves between the pages with showLoading(), showError() and showList() or showColumn().
 * The dialog stacks labelled fields in its body and leaves checking, saving and closing to the
 * callback set on it.
 */
#include "screens/owner/finance/ledgers/finance_ledger_parts.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/page_drop_down.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceOwnListTab::FinanceOwnListTab(FinanceScreen *screen, const QString &objectName, const QString &listName)
    : m_screen(screen)
{
    setObjectName(objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    m_spinner = finance_parts::spinner(m_views);

    m_errorPage = new QWidget(m_views);
    m_errorPage->setObjectName(u"LedgerErrorPage"_s);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"LedgerErrorText"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_errorText, u"color: @errorStrong; font-size: @fs(15);"_s);
    errorColumn->addWidget(m_errorText);
    m_retry = new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMain)), u"נסה שוב"_s, m_errorPage);
    m_retry->setObjectName(u"LedgerRetry"_s);
    m_retry->setProperty("buttonStyle", u"outlined"_s);
    // load() is pure virtual here, so the constructor can only wire it up for later and must not
    // call it. The task it returns is dropped; a QCoro task starts at once and keeps running
    // without its handle, so load() has to deal with its own failures.
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);

    m_scroll = finance_parts::scrollingColumn(m_views, listName, &m_rows);
    // QStackedWidget makes the first page added the current one. With the spinner first, state()
    // already says "loading" before load() has run.
    m_views->addWidget(m_spinner);
    m_views->addWidget(m_errorPage);
    m_views->addWidget(m_scroll);
    outer->addWidget(m_views);
    page_parts::onRefreshKey(this, [this] { load(); });
}

QString FinanceOwnListTab::state() const
{
    // The answer comes from the page on top, so there is no separate flag to keep in step.
    // Whatever is neither spinner nor error counts as "list", even a column without rows.
    if (m_views->currentWidget() == m_spinner)
        return u"loading"_s;
    return m_views->currentWidget() == m_errorPage ? u"error"_s : u"list"_s;
}

void FinanceOwnListTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the tab is switched back to, so m_started is handed over to
    // keep the load to the first one.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

FinanceScreen *FinanceOwnListTab::screen() const
{
    return m_screen;
}

std::optional<QString> FinanceOwnListTab::token() const
{
    // m_screen is a QPointer and turns null when the screen is destroyed. A missing screen and a
    // missing owner both end as "no token", so a caller needs only one check.
    if (m_screen && m_screen->owner())
        return m_screen->owner()->token();
    return std::nullopt;
}

std::shared_ptr<ApiService> FinanceOwnListTab::api() const
{
    return AppScope::apiFor(this);
}

void FinanceOwnListTab::showLoading()
{
    m_views->setCurrentWidget(m_spinner);
}

void FinanceOwnListTab::showError(const QString &text)
{
    m_errorText->setText(text);
    m_views->setCurrentWidget(m_errorPage);
}

QVBoxLayout *FinanceOwnListTab::showList()
{
    // The old rows go before the page is shown, and the caller adds the new ones to the returned
    // layout, which still belongs to the tab. To bring back rows already built, use showColumn(),
    // since this call would drop them.
    finance_parts::clear(m_rows);
    m_views->setCurrentWidget(m_scroll);
    return m_rows;
}

void FinanceOwnListTab::showColumn()
{
    m_views->setCurrentWidget(m_scroll);
}

QPushButton *FinanceOwnListTab::addFloatingButton(const QString &text, const QString &objectName)
{
    // The button is a child of the tab but sits in no layout, so resizeEvent() has to place it,
    // and raise() keeps it above the page stack that covers the same area.
    m_floating = new QPushButton(appIcon(u"add_circle"_s, Qt::white), text, this);
    m_floating->setObjectName(objectName);
    m_floating->setCursor(Qt::PointingHandCursor);
    m_floating->setMinimumHeight(AppTheme::scaledPx(48));
    AppTheme::setStyle(m_floating,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 24px;"
                       u" padding: 8px 20px; font-weight: 600; font-size: @fs(15); }"_s);
    m_floating->adjustSize();
    m_floating->raise();
    return m_floating;
}

void FinanceOwnListTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resize events also reach tabs that never asked for a floating button.
    if (!m_floating)
        return;
    // The size is settled first because both coordinates below are worked out from it. For
    // instance, in a tab 400 wide with a button 120 wide and a margin of 16, x is 400 - 120 - 16 =
    // 264 right to left, and 16 left to right.
    m_floating->adjustSize();
    const int margin = AppTheme::Space::l;
    const int y = height() - m_floating->height() - margin;
    // The start corner: the screen's own add button holds the end one.
    const int x = isRightToLeft() ? width() - m_floating->width() - margin : margin;
    m_floating->move(x, y);
    m_floating->raise();
}

QWidget *FinanceOwnListTab::listBody() const
{
    // A layout's parentWidget() is the widget it is installed on, here the one inside the scroll
    // area that row widgets need as their parent.
    return m_rows->parentWidget();
}

QList<QWidget *> FinanceOwnListTab::shownInList(const QString &name) const
{
    return list_parts::shownChildren(m_scroll, name);
}

FinanceFormDialog::FinanceFormDialog(const QString &title, const QString &confirmLabel, const QString &objectName,
                                     QWidget *parent)
    : DismissibleModalCard(title, QString(), parent)
{
    setObjectName(objectName);
    setLayoutDirection(Qt::RightToLeft);
    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"LedgerFormCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_confirm = ledger_parts::filledButton(confirmLabel, u"LedgerFormConfirm"_s, box());
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    // Cancelling closes without a true answer, whereas a completed save calls finish(true).
    // Callers that test the answer for true therefore take a cancel as "nothing changed".
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    // Confirming does not close the dialog by itself: a callback that finds a bad field can simply
    // return and leave the typed values in place. Without a callback the click does nothing.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_onConfirm)
            m_onConfirm();
    });
}

QLineEdit *FinanceFormDialog::addLine(const QString &label, const QString &objectName, const QString &text,
                                      const QString &hint, bool numeric)
{
    auto *field = new QLineEdit(text, box());
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setMaxLength(200);
    if (numeric) {
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        // QRegularExpressionValidator matches the whole text, so digits, spaces and hyphens are
        // accepted in any order and an empty field is too. "050-123 4567" can be typed, while the
        // "+" of "+972" is refused. The field is the validator's parent and deletes it.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9 -]*"_s), field));
    }
    body()->addWidget(labelledField(label, field, box()));
    return field;
}

QComboBox *FinanceFormDialog::addChoice(const QString &label, const QString &objectName,
                                        const QList<QPair<QString, QString>> &choices, const QString &current)
{
    auto *picker = new PageDropDown(box());
    picker->setObjectName(objectName);
    page_parts::styleDropDown(picker);
    for (const auto &choice : choices)
        picker->addItem(choice.second, choice.first);
    // findData() returns -1 when no choice has this value; the string match is exact, so "Bit"
    // does not find "bit". With two choices and a current value of "xyz", "xyz" is appended as
    // index 2 and selected. An empty value adds nothing, and the max() below turns its -1 into the
    // first choice.
    int index = picker->findData(current);
    if (index < 0 && !current.isEmpty()) {
        // A stored value the form does not offer goes back as it is.
        picker->addItem(current, current);
        index = picker->count() - 1;
    }
    picker->setCurrentIndex(std::max(index, 0));
    body()->addWidget(labelledField(label, picker, box()));
    return picker;
}

void FinanceFormDialog::addRow(QWidget *widget)
{
    // The widget may have been made under another parent; from here on the dialog's box owns it.
    widget->setParent(box());
    body()->addWidget(widget);
}

namespace ledger_parts {

QString choiceOf(const QComboBox *box)
{
    return box ? box->currentData().toString() : QString();
}

// The strings are taken by value because a coroutine outlives the call that started it: references
// to a caller's temporaries would dangle once the dialog is being waited for.
QCoro::Task<bool> confirmDelete(QWidget *context, QString title, QString question, QString objectName)
{
    auto *dialog = new ConfirmDialog(title, question, u"ביטול"_s, u"מחיקה"_s, true);
    dialog->setObjectName(objectName);
    // A dialog closed without an answer yields an invalid QVariant, which counts as "no", so only
    // an explicit true lets a deletion go on.
    const QVariant answer = co_await openPopup(context, dialog, u"/owner/finance/ledger-delete"_s);
    co_return answer.isValid() && answer.toBool();
}

QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent, bool danger)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    if (danger)
        AppTheme::setStyle(button,
                           u"QPushButton { background: transparent; color: @errorStrong; border: 1px solid"
                           u" @errorStrong; border-radius: 16px; padding: 6px 14px; }"_s);
    else
        button->setProperty("buttonStyle", u"outlined"_s);
    return button;
}

QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // The disabled rule is needed because a background set by a style sheet does not grey out on
    // its own. The save buttons of both editors are disabled during a request and would otherwise
    // still look clickable.
    AppTheme::setStyle(button,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 8px 20px; font-weight: 600; } QPushButton:disabled { background: @border;"
                       u" color: @secondaryText; }"_s);
    return button;
}

QLabel *badge(const QString &text, quint32 color, const QString &objectName, QWidget *parent)
{
    // fromRgba() keeps the alpha byte of the ARGB value, while constructing a QColor straight from
    // the number would make it opaque.
    return list_parts::statusBadge(text, QColor::fromRgba(color), objectName, parent);
}

} // namespace ledger_parts

} // namespace nuvela

#include "moc_finance_ledger_parts.cpp"

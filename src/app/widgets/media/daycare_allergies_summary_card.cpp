/*
 * Turns a list of children into a row of allergy chips and handles the path from a chip to one
 * child. setChildren() stores the list and rebuild() makes the chips from its summary, hiding the
 * whole card when the summary is empty. A click starts showLabel(), a coroutine that waits on a
 * modal list of names and then hands the picked child to the callback. The dialog returns a row
 * index, so that index and the list it refers to must stay together until the end.
 */
#include "widgets/media/daycare_allergies_summary_card.h"

#include "services/children/daycare_allergies_summary.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kRowHeight = 44;
constexpr int kMaxListHeight = 360;

} // namespace

DaycareAllergiesSummaryCard::DaycareAllergiesSummaryCard(QList<Child> children, ChildTap onChildTap, QWidget *parent)
    : QFrame(parent),
      m_onChildTap(std::move(onChildTap))
{
    setObjectName(u"DaycareAllergiesSummaryCard"_s);
    AppTheme::setStyle(this,
                       u"#DaycareAllergiesSummaryCard { background: @allergySurface;"
                       u" border: 1px solid @allergyBorder; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *headingRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kAllergyText)).pixmap(20, 20));
    headingRow->addWidget(icon, 0, Qt::AlignTop);
    auto *heading = new WrappedLabel(u"סוגי אלרגיות בגן (לפי רישום) — לחיצה לרשימת ילדים"_s, this);
    heading->setObjectName(u"AllergiesSummaryHeading"_s);
    AppTheme::setStyle(heading, u"color: @allergyText; font-weight: bold; font-size: @fs(13);"_s);
    headingRow->addWidget(heading, 1);
    column->addLayout(headingRow);
    auto *chipHost = new QWidget(this);
    m_chips = new FlowLayout(chipHost, AppTheme::Space::s);
    column->addWidget(chipHost);
    // This comes last because rebuild() fills m_chips, which must exist by then, and also decides
    // whether the finished card is visible.
    setChildren(std::move(children));
}

void DaycareAllergiesSummaryCard::setChildren(QList<Child> children)
{
    m_children = std::move(children);
    rebuild();
}

QList<QAbstractButton *> DaycareAllergiesSummaryCard::chips() const
{
    QList<QAbstractButton *> out;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto *chip = qobject_cast<QAbstractButton *>(m_chips->itemAt(i)->widget()))
            out.append(chip);
    }
    return out;
}

void DaycareAllergiesSummaryCard::rebuild()
{
    // Deleting a layout item leaves its widget alive, so the chip is deleted first, while the item
    // can still name it. The loop ends when takeAt() returns null on an empty layout.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<allergy_summary::Label> labels = allergy_summary::summarize(m_children);
    setVisible(!labels.isEmpty());
    for (const allergy_summary::Label &label : labels) {
        // Made in its place: a chip put in later is styled twice.
        auto *chip = new QPushButton(allergy_summary::chipText(label), m_chips->parentWidget());
        chip->setObjectName(u"AllergyChip"_s);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: @surface; color: @allergyText; border: 1px solid"
                           u" @allergyBorder; border-radius: 14px; padding: 4px 12px; font-size: @fs(13); }"_s);
        // The lambda keeps its own copy of the label and its children. With the card as the
        // context object, the connection ends when the card is destroyed.
        connect(chip, &QPushButton::clicked, this, [this, label] { showLabel(label.label, label.children); });
        m_chips->addWidget(chip);
    }
}

// Both parameters are taken by value because the coroutine is suspended while the dialog is open.
// setChildren() may meanwhile delete the chip whose lambda held the originals.
QCoro::Task<> DaycareAllergiesSummaryCard::showLabel(QString label, QList<Child> children)
{
    QPointer<DaycareAllergiesSummaryCard> self(this);
    Navigator *navigator = Navigator::of(this);
    // Without a navigator nothing can show the dialog, so the call ends before any widget is made.
    if (!navigator)
        co_return;
    auto *dialog = new DismissibleModalCard(label, QString());
    dialog->setObjectName(u"AllergyChildrenDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *scroll = new QScrollArea(dialog->box());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < children.size(); ++i) {
        auto *name = new QPushButton(list);
        name->setObjectName(u"AllergyChildRow"_s);
        name->setAccessibleName(children.at(i).fullName());
        name->setCursor(Qt::PointingHandCursor);
        name->setMinimumHeight(kRowHeight);
        AppTheme::setStyle(name,
                           u"QPushButton { border: none; border-bottom: 1px solid @divider; padding: 0;"
                           u" background: transparent; }"_s);
        // The name from the start side, as a label (a button's own text is centred).
        auto *row = new QHBoxLayout(name);
        row->setContentsMargins(AppTheme::Space::xs, 0, AppTheme::Space::xs, 0);
        auto *text = new QLabel(children.at(i).fullName(), name);
        // The label covers the button, so it lets mouse events through; otherwise a click on the
        // name itself would not reach the row.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppTheme::setStyle(text, u"color: @text; font-size: @fs(15); background: transparent;"_s);
        row->addWidget(text, 1, Qt::AlignLeading | Qt::AlignVCenter);
        // The row number is the dialog's result. The close button below finishes without one,
        // which is treated as no choice.
        connect(name, &QPushButton::clicked, dialog, [dialog, i] { dialog->finish(i); });
        rows->addWidget(name);
    }
    rows->addStretch();
    scroll->setWidget(list);
    // The list grows with its rows up to the limit and scrolls beyond it. Three children give 3 *
    // 44 + 2 = 134 pixels and eight give 354, while nine would need 398 and are held at 360.
    scroll->setFixedHeight(std::min(kMaxListHeight, int(children.size()) * kRowHeight + 2));
    dialog->body()->addWidget(scroll);
    auto *close = new QPushButton(u"סגור"_s, dialog->box());
    close->setObjectName(u"AllergyDialogClose"_s);
    close->setProperty("buttonStyle", u"text"_s);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    dialog->actions()->addWidget(close);
    // The card may be destroyed during this wait, so self is tested first in the condition below,
    // before the member m_onChildTap is read.
    const QVariant picked = co_await navigator->push(dialog, RouteSettings::popup(u"/allergy-children"_s));
    // The dialog is closed by now; the action runs after it.
    if (!self || !picked.isValid() || !m_onChildTap)
        co_return;
    // The index counts into this coroutine's own copy of the list, so a setChildren() call made
    // while the dialog was open cannot make it point at another child.
    const int index = picked.toInt();
    if (index >= 0 && index < children.size())
        m_onChildTap(children.at(index));
}

} // namespace nuvela

#include "moc_daycare_allergies_summary_card.cpp"

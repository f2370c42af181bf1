/*
 * Lets the owner browse ready-made weekly menus and hands the chosen one back to the caller. The
 * constructor builds the fixed frame once, and render() refills the variant chips, the week chips
 * and the day cards from two values, m_variant and m_week. A click on a chip changes one of those
 * values and calls render() again, so the widgets hold no state of their own. The copy button
 * closes the sheet with both values in a map; writing the meals into a menu is left to whoever
 * opened the sheet.
 */
#include "screens/owner/planning/menu_presets_sheet.h"

#include "services/calendars/weekly_menu_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace wm = weekly_menu;

namespace {

// The button is checkable only so that the :checked style applies. A click flips that mark by
// itself, but the render() that follows builds new chips from the stored choice, so clicking the
// selected chip leaves it selected.
QPushButton *chip(const QString &text, const QString &name, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
                       u" border-radius: 16px; padding: 6px 14px; }"
                       u" QPushButton:checked { background: @chipSelected; color: @heading; border-color: @main;"
                       u" font-weight: 600; }"_s);
    return button;
}

// Empties a layout so it can be refilled. Widgets go through deleteLater() because this runs
// inside the clicked signal of a chip that sits in the very row being emptied; deleting it at once
// would destroy the sender mid-signal. Nested layouts are not descended into, which is enough here
// as the three layouts hold just widgets and stretches.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old widget could still be
            // painted beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

MenuPresetsSheet::MenuPresetsSheet(QWidget *parent) : BottomSheet(0.85, parent)
{
    setObjectName(u"MenuPresetsSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);
    QWidget *host = panel();
    auto *title = new QLabel(u"תפריטים מומלצים — Quorvel"_s, host);
    title->setObjectName(u"MenuPresetsTitle"_s);
    AppTheme::setStyle(title, u"color: @heading; font-weight: bold; font-size: @fs(17);"_s);
    content()->addWidget(title);
    auto *variants = new QScrollArea(host);
    variants->setWidgetResizable(true);
    variants->setFrameShape(QFrame::NoFrame);
    // The strip has a fixed height, so it should scroll sideways only when the chips don't fit.
    variants->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    variants->setFixedHeight(50);
    auto *variantPage = new QWidget;
    m_variantRow = new QHBoxLayout(variantPage);
    m_variantRow->setContentsMargins(0, 4, 0, 4);
    variants->setWidget(variantPage);
    content()->addWidget(variants);
    m_weekRow = new QHBoxLayout;
    content()->addLayout(m_weekRow);
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    m_days = new QVBoxLayout(page);
    m_days->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(page);
    content()->addWidget(scroll, 1);
    m_copy = new QPushButton(host);
    m_copy->setObjectName(u"MenuPresetsCopy"_s);
    m_copy->setIcon(appIcon(u"clipboard_text"_s, Qt::white));
    AppTheme::setStyle(m_copy,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 10px; font-weight: bold; text-align: center; }"_s);
    // The week goes out zero-based, as stored, although the button's text shows it plus one.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        finish(QVariantMap{{u"variant"_s, m_variant}, {u"week"_s, m_week}});
    });
    content()->addWidget(m_copy);
    // Must come last: render() writes to both rows, the day list and the copy button.
    render();
}

void MenuPresetsSheet::chooseVariant(const QString &key)
{
    m_variant = key;
    render();
}

// The index counts from zero: the chip labelled 1 passes 0 and the one labelled 4 passes 3.
void MenuPresetsSheet::chooseWeek(int index)
{
    m_week = index;
    render();
}

void MenuPresetsSheet::render()
{
    clear(m_variantRow);
    for (const wm::Variant &variant : wm::variants()) {
        QPushButton *button =
            chip(variant.chip, u"MenuPresetsVariant"_s, variant.key == m_variant, m_variantRow->parentWidget());
        // The handler runs long after the loop has moved on, so it captures its own copy of the
        // key.
        const QString key = variant.key;
        connect(button, &QPushButton::clicked, this, [this, key] { chooseVariant(key); });
        m_variantRow->addWidget(button);
    }
    m_variantRow->addStretch();
    clear(m_weekRow);
    // A stretch on each side keeps the four week chips centred.
    m_weekRow->addStretch();
    for (int i = 0; i < 4; ++i) {
        QPushButton *button = chip(u"שבוע "_s + QString::number(i + 1), u"MenuPresetsWeek"_s, i == m_week, panel());
        connect(button, &QPushButton::clicked, this, [this, i] { chooseWeek(i); });
        m_weekRow->addWidget(button);
    }
    m_weekRow->addStretch();
    clear(m_days);
    QWidget *page = m_days->parentWidget();
    const std::optional<QList<QHash<QString, QString>>> week = wm::presetWeek(m_variant, m_week);
    // No preset for this variant and week gives a single line saying there is no data instead of
    // cards.
    if (!week) {
        m_days->addWidget(new QLabel(u"אין נתונים"_s, page));
    } else {
        for (int d = 0; d < week->size(); ++d) {
            auto *card = new QFrame(page);
            card->setObjectName(u"MenuPresetsDay"_s);
            AppTheme::setStyle(card,
                               u"#MenuPresetsDay { background: @surface; border: 1px solid @border;"
                               u" border-radius: 10px; }"_s);
            auto *column = new QVBoxLayout(card);
            auto *name = new QLabel(wm::dayName(d), card);
            AppTheme::setStyle(name, u"color: @heading; font-weight: bold;"_s);
            column->addWidget(name);
            auto *line = new QFrame(card);
            line->setFixedHeight(1);
            AppTheme::setStyle(line, u"background: @divider;"_s);
            column->addWidget(line);
            for (const QString &meal : wm::presetMeals()) {
                const QString text = week->at(d).value(meal);
                // Meals without text get no row; a day with none at all still shows its name and
                // the dividing line.
                if (text.isEmpty())
                    continue;
                auto *row = new QHBoxLayout;
                auto *label = new QLabel(wm::presetMealLabel(meal), card);
                label->setFixedWidth(64);
                AppTheme::setStyle(label, u"color: @main; font-weight: bold;"_s);
                row->addWidget(label, 0, Qt::AlignTop);
                auto *value = new QLabel(text, card);
                value->setObjectName(u"MenuPresetsMeal"_s);
                value->setWordWrap(true);
                row->addWidget(value, 1);
                column->addLayout(row);
            }
            m_days->addWidget(card);
        }
    }
    m_days->addStretch();
    // Stays empty when no variant matches the stored key, and the button text then simply lacks
    // the name.
    QString label;
    for (const wm::Variant &variant : wm::variants())
        if (variant.key == m_variant)
            label = variant.longLabel;
    m_copy->setText(u"העתק "_s + label + u" — שבוע "_s + QString::number(m_week + 1) + u" לתפריט הנוכחי"_s);
}

} // namespace nuvela

#pragma once

// "תפריטים מומלצים": the association's recommended weekly menus in a
// bottom sheet. The owner picks a variant and a week, reads it day by day
// and copies it into the menu screen's week; the sheet closes with
// {variant, week}, or without a value when it is waved away.

#include "widgets/frame/bottom_sheet.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class MenuPresetsSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit MenuPresetsSheet(QWidget *parent = nullptr);

    QString variant() const { return m_variant; }
    int week() const { return m_week; }
    void chooseVariant(const QString &key);
    void chooseWeek(int index);
    QPushButton *copyButton() const { return m_copy; }

private:
    void render();

    QString m_variant = QStringLiteral("regular");
    int m_week = 0;
    QHBoxLayout *m_variantRow = nullptr;
    QHBoxLayout *m_weekRow = nullptr;
    QVBoxLayout *m_days = nullptr;
    QPushButton *m_copy = nullptr;
};

} // namespace nuvela

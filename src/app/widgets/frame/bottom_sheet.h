#pragma once

// A modal bottom sheet drawn inside the window: a dimmed barrier over the
// page below and a white panel with curved top corners at the bottom, with
// a small grey drag handle. A tap on the barrier, or Escape, closes it
// without a value.
// Open it through the navigator as a pop-up:
//
//   auto *sheet = new BottomSheet(0.0);
//   sheet->content()->addWidget(...);
//   const QVariant answer = co_await BottomSheet::open(context, sheet, u"/day-sheet"_s);

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace nuvela {

class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // `heightFraction` of the window's height (0: as tall as the content).
    explicit BottomSheet(double heightFraction = 0.0, QWidget *parent = nullptr);

    QVBoxLayout *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    // Closes the sheet with `result` (with a saver and a value: saves first).
    void finish(QVariant result = {});

    // A sheet whose value is saved before it closes: finish() with a value
    // runs `save` with it while the sheet stays open, its panel disabled, and
    // the sheet closes with that value only when `save` answers true; on
    // false it stays, with everything typed, for another try. finish()
    // without a value (a tap outside, Escape) closes it at once.
    using Saver = std::function<QCoro::Task<bool>(QVariant)>;
    void setSaver(Saver save) { m_saver = std::move(save); }
    bool isSaving() const { return m_saving; }
    // Sizes the panel again after its content changed.
    void refit();
    // The content takes the panel's whole height (a list that scrolls),
    // instead of keeping to its own height at the top.
    void setContentFills(bool fills);

    // Shows `sheet` over the navigator of `context` and completes with the
    // value it closed with (invalid without a navigator or a value).
    static QCoro::Task<QVariant> open(QWidget *context, BottomSheet *sheet, QString routeName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QCoro::Task<> save(QVariant result);

    double m_heightFraction;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_content = nullptr;
    Saver m_saver;
    bool m_saving = false;
};

// Shows `popup` (a sheet or a dialog) over the navigator of `context` and
// completes with the value it closed with; without a navigator the popup is
// deleted and the answer is invalid.
QCoro::Task<QVariant> openPopup(QWidget *context, QWidget *popup, QString routeName);

} // namespace nuvela

#pragma once

// The router's start-up waiting screen: a white page with the logo and a
// small spinner under it, shown while the stored session is restored.

#include <QWidget>

class QVBoxLayout;

namespace nuvela {

class EntryToneScaffold : public QWidget {
    Q_OBJECT
public:
    explicit EntryToneScaffold(QWidget *parent = nullptr);

protected:
    // The same page with its own label; the caller may add below the spinner.
    EntryToneScaffold(const QString &pageLabel, QWidget *parent);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela

#pragma once

// The language step of the first run: one of nine interface languages. The
// choice is stored ("app_language", "language_selected") and becomes the
// program's locale.

#include <QList>
#include <QWidget>

#include <functional>

namespace nuvela {

class CustomButton;
class LanguageRow;

class LanguageSelectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSelectionScreen(std::function<void()> onLanguageSelected, QWidget *parent = nullptr);

    QString selectedCode() const { return m_selectedCode; }
    void select(const QString &code);
    // Stores the choice, applies the locale and moves the flow on.
    void saveLanguageAndContinue();
    bool isSaving() const { return m_isSaving; }
    CustomButton *continueButton() const { return m_continue; }

private:
    void refreshRows();

    std::function<void()> m_onLanguageSelected;
    QString m_selectedCode = QStringLiteral("he");
    bool m_isSaving = false;
    QList<LanguageRow *> m_rows;
    CustomButton *m_continue = nullptr;
};

} // namespace nuvela

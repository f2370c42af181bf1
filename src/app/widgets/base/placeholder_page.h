#pragma once

// A titled page for a screen that this build does not have yet: the app bar
// with the screen's title (and the way back), and the title again in the
// middle of the page, so every entry that opens it leads somewhere.

#include <QWidget>

namespace nuvela {

class NuvelaAppBar;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
    // The body of a home's tab: the title in the middle, without an app bar
    // of its own (the home has one); named `name`.
    static PlaceholderPage *tabBody(const QString &title, const QString &name);

    QString title() const { return m_title; }
    NuvelaAppBar *appBar() const { return m_appBar; }

private:
    QString m_title;
    NuvelaAppBar *m_appBar = nullptr;
};

} // namespace nuvela

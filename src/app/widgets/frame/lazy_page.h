#pragma once

// A page whose content is made the first time the page is shown, or the
// first time someone asks for the content, rather than when the page is
// made: a tab nobody opens costs nothing at start. The content then fills
// the page edge to edge and stays for the page's life.

#include <QWidget>

#include <functional>

namespace nuvela {

class LazyPage final : public QWidget {
public:
    using Make = std::function<QWidget *(QWidget *parent)>;

    explicit LazyPage(Make make, QWidget *parent = nullptr);

    // The content, made now when it was not made yet.
    QWidget *content();
    bool isBuilt() const { return m_content != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Make m_make;
    QWidget *m_content = nullptr;
};

} // namespace nuvela

#pragma once

// The printing page of the daycare's door QR codes, shown inside the
// program: the page the backend serves for its web site, fetched by the
// program's own client (its address carries the session token, so it never
// goes to a browser or its history) and shown in a safe HTML view, with
// "הדפסה" sending it to the print dialog as a PDF document.

#include <QCoro/QCoroTask>
#include <QWidget>

class QToolButton;

namespace nuvela {

class NuvelaAppBar;
class SafeHtmlView;

class QrPrintPage : public QWidget {
    Q_OBJECT
public:
    explicit QrPrintPage(const QString &html, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    SafeHtmlView *view() const { return m_view; }
    QToolButton *printButton() const { return m_print; }

    // The page as a PDF document, laid out on A4.
    QByteArray pdf() const;
    // Opens the print dialog for the page.
    QCoro::Task<bool> print();

private:
    NuvelaAppBar *m_bar = nullptr;
    SafeHtmlView *m_view = nullptr;
    QToolButton *m_print = nullptr;
};

} // namespace nuvela

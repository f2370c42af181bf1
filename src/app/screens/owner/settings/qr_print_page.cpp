/*
 * Builds a window part with a title bar, a print button and an HTML view filled once from the
 * string given to the constructor. A click runs print(), which calls pdf() to render the view's
 * document into memory and then awaits the shared PdfPrinter. Printing reads from the view, so
 * paper and screen come from one document.
 */
#include "screens/owner/settings/qr_print_page.h"

#include "screens/owner/parts/owner_card_parts.h"
#include "services/platform/pdf_printer.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QrPrintPage::QrPrintPage(const QString &html, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"QrPrintPage"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = owner_card::appBar(u"הדפסת קודי QR"_s, this);
    m_print = new QToolButton(m_bar);
    m_print->setObjectName(u"QrPrint"_s);
    m_print->setText(u"הדפסה"_s);
    m_print->setAccessibleName(u"הדפסה"_s);
    m_print->setIcon(appIcon(u"document"_s, Qt::white));
    m_print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_print->setAutoRaise(true);
    m_print->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_print,
                       u"QToolButton { color: white; font-size: @fs(15); font-weight: 600; padding: 4px 8px; }"_s);
    m_bar->addAction(m_print);
    column->addWidget(m_bar);
    m_view = new SafeHtmlView(this);
    m_view->setObjectName(u"QrPrintView"_s);
    m_view->setContentsMargins(12, 12, 12, 12);
    // As the page lays itself out (the view adds no line height of its own).
    m_view->setHtml(html);
    column->addWidget(m_view, 1);
    connect(m_print, &QToolButton::clicked, this, [this] { print(); });
}

QByteArray QrPrintPage::pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer before the bytes are returned, so nothing still writes
        // to the buffer by then. The 12 mm margins leave 186 by 273 mm of the A4 sheet.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setResolution(150);
        writer.setTitle(u"קודי QR לכניסה ויציאה"_s);
        // Printing a clone keeps this const method from touching the document on screen; the clone
        // has no parent, so the unique_ptr frees it.
        const std::unique_ptr<QTextDocument> copy(m_view->document()->clone());
        copy->print(&writer);
    }
    return bytes;
}

QCoro::Task<bool> QrPrintPage::print()
{
    // The page can be destroyed while the coroutine waits, so members are touched afterwards only
    // if this pointer still holds. The button stays disabled meanwhile, which stops a second click
    // from starting another job.
    const QPointer<QrPrintPage> self(this);
    m_print->setEnabled(false);
    const bool printed = co_await PdfPrinter::instance().printPdf(this, pdf(), u"קודי QR לכניסה ויציאה"_s);
    if (self)
        m_print->setEnabled(true);
    co_return printed;
}

} // namespace nuvela

#include "moc_qr_print_page.cpp"

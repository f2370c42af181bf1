#pragma once

// Pieces the owner's report pages share: their app bar with its back and
// export buttons, the white card their sections sit in, the error of a
// report load, and the opening of an export's download address.

#include <QColor>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QFrame;
class QToolButton;
class QWidget;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;

namespace report_parts {

struct ReportAppBar {
    NuvelaAppBar *bar = nullptr;
    QToolButton *exportButton = nullptr;
};

// The bar titled `title` with a back button that leaves `page` and an export
// button that runs `onExport`, named `<name>Back` and `<name>Export`.
ReportAppBar appBar(QWidget *page, const QString &title, const QString &name, std::function<void()> onExport);

// The error a report load shows: the failure's text, else (no reply) the
// provider's or "שגיאה בטעינת הדוח"; none when the report came.
std::optional<QString> loadError(const std::exception_ptr &failure, bool replied, const OwnerProvider *owner);

// A white rounded card with a thin border, styled by its object name.
QFrame *whiteCard(const QString &objectName, QWidget *parent);

// `color` at `alpha`, as a style sheet colour.
QString tint(QRgb color, double alpha);

// Opens an export's download address in the browser; only a secure address
// (or this machine's backend) is opened.
void openExportAddress(const QString &url);

} // namespace report_parts

} // namespace nuvela

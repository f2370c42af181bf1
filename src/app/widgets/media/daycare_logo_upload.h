#pragma once

// Replacing the daycare's logo, the one flow behind the owner drawer's
// header and the settings screen's logo box: choose an image (at most 2048
// wide, quality 88), crop it on the crop page unless it is a GIF (the
// uncropped image when the page is left without a result or fails, the
// failure logged), upload it and hand the new address back.
//
//   pickAndUploadDaycareLogo(this, token, [auth](const QString &url, bool) {
//       auth->patchDaycareLogoUrl(url);
//   });
//
// The callback and the snack bar ("הלוגו עודכן במערכת", or "…גם בדף המעון
// ובמפת האתר" when the web site's page was updated too) follow only while
// `context` is still open; a failure shows its friendly text in red.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace nuvela {

// The new logo's address, and whether the web site's page and map took it too.
using DaycareLogoUploaded = std::function<void(const QString &logoUrl, bool wpslSynced)>;

QCoro::Task<> pickAndUploadDaycareLogo(QWidget *context, QString token, DaycareLogoUploaded onUploaded);

} // namespace nuvela

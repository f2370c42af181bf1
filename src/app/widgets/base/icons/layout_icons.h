#pragma once

// The icons of the role homes' layout documents, from the bundled outline
// icon set (assets/icons/<name>.svg).

#include "theme/theme.h"
#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QPainter;
class QPixmap;
class QRect;
class QWidget;

namespace nuvela {

// The 28 keys the layout documents use, in the order of the icon table.
const QStringList &uiLayoutIconKeys();
// The glyph name for `key`: the key itself when it is one of the 28
// (compared exactly, case and spaces count), otherwise "menu".
QString uiLayoutIconName(const QString &key);
// The icon for a layout key, drawn in `color`.
QIcon uiLayoutIconFromKey(const QString &key, const QColor &color = QColor(AppTheme::kText));

// Any glyph of the bundled set by name ("arrow_back", "check", …), drawn in
// `color`; an unknown name gives the menu glyph.
QIcon appIcon(const QString &name, const QColor &color = QColor(AppTheme::kText));

// What a picture drawn with the glyph `name` owes to the glyph, for the key
// it is kept under across runs (kept_icon_pictures): the glyph's name and a
// digest of its source, so a glyph changed by a new build is drawn anew.
QByteArray appIconKeptKey(const QString &name);
// Whether this run can draw the bundled glyphs (not when the pictures
// library is missing): a picture drawn without them is not to be kept.
bool appIconsDrawable();

// Draws `pixmap` on `host` as a label of the picture standing in `room`
// would: at the room's start, centred in its height, and in the disabled look
// when `host` is disabled. That look is mixed from `look`'s palette, which
// should be a label's where the host is a button (a button's palette gives
// another grey).
void drawPictureAsLabel(QPainter &painter, const QWidget &host, const QRect &room, const QPixmap &pixmap,
                        const QWidget &look);

} // namespace nuvela

/*
 * Passes the parent to QFrame and sets no look itself.
 */
#include "widgets/base/card_frame.h"

namespace nuvela {

CardFrame::CardFrame(QWidget *parent) : QFrame(parent) { }

} // namespace nuvela

#pragma once

// Changes to what a label measures with (text, font, style, box, bounds,
// direction, format), made alike to a label that keeps its sizes and to a
// plain QLabel: after each, the kept sizes must be the plain label's.

#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>
#include <vector>

namespace nuvela::test {

using LabelChange = std::function<void(QLabel &)>;

// `text` is a text of more than one word the label shows at first.
inline std::vector<LabelChange> labelChanges(const QString &text)
{
    using namespace Qt::Literals::StringLiterals;
    return {
        [](QLabel &l) { l.setText(u"יומן"_s); },
        [text](QLabel &l) { l.setText(text); },
        [](QLabel &l) {
            QFont larger = l.font();
            larger.setPointSizeF(larger.pointSizeF() * 2);
            l.setFont(larger);
        },
        [](QLabel &l) { l.setStyleSheet(u"font-size: 9px;"_s); },
        [](QLabel &l) { l.setStyleSheet(u"font-size: 22px; padding: 6px 12px;"_s); },
        [](QLabel &l) { l.setContentsMargins(10, 6, 30, 6); },
        [](QLabel &l) { l.setMargin(7); },
        [](QLabel &l) { l.setIndent(15); },
        [](QLabel &l) { l.setMinimumWidth(120); },
        [](QLabel &l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); },
        [](QLabel &l) { l.setLayoutDirection(Qt::RightToLeft); },
        [](QLabel &l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); },
        [](QLabel &l) { l.setTextFormat(Qt::RichText); },
    };
}

} // namespace nuvela::test

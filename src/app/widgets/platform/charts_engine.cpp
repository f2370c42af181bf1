/*
 * Gives a screen a widget for its chart, made by an engine from a library that is loaded on
 * demand. A missing engine and an engine that returns no view end the same way, in a text label,
 * so callers need no check of their own.
 */
#include "widgets/platform/charts_engine.h"

#include "services/platform/engines/plugin_library.h"
#include "theme/theme.h"
#include "utils/log_categories.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::charts_engine {

namespace {

QWidget *unavailable(const Chart &chart, QWidget *parent)
{
    auto *label = new QLabel(u"התרשים אינו זמין"_s, parent);
    // Keeping the chart's names and height lets lookups by name and the page's layout work as they
    // would with a real chart.
    label->setObjectName(chart.objectName);
    label->setAccessibleName(chart.accessibleName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedHeight(chart.height);
    AppTheme::setStyle(label, u"QLabel { color: @muted; font-size: @fs(13); }"_s);
    return label;
}

} // namespace

Engine *engine()
{
    // The static keeps the first outcome, null included, so a failed load is not tried again on
    // later calls.
    static Engine *const loaded = plugin_library::loadEngine<Engine>(
        "libnuvela_charts.so", kEntryPoint, kVersion, lcPlatform,
        u"[charts/engine] the charts library could not be loaded - charts unavailable: "_s);
    return loaded;
}

QWidget *chartWidget(Engine *engine, const Chart &chart, QWidget *parent)
{
    if (engine) {
        if (QWidget *view = engine->view(chart, parent))
            return view;
    }
    return unavailable(chart, parent);
}

QWidget *chartWidget(const Chart &chart, QWidget *parent)
{
    return chartWidget(engine(), chart, parent);
}

} // namespace nuvela::charts_engine

/*
 * Finds the token and api that owner gallery requests need and builds a few widgets those pages
 * have in common. session() throws before a request can be made without a token. The builders
 * return widgets or a layout for the caller to fill or place, and keep no state between calls.
 */
#include "screens/owner/gallery/gallery_page_parts.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::gallery_parts {

Session session(AuthProvider *auth, QWidget *context)
{
    // A null `auth` counts as signed out: it yields no token, so the exception below covers it
    // too.
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    if (!token || token->isEmpty())
        throw AppException(u"לא מחובר"_s);
    return {*token, AppScope::apiFor(context)};
}

QVBoxLayout *pageFrame(QWidget *screen, NuvelaAppBar *bar, const QString &bodyName)
{
    screen->setAttribute(Qt::WA_StyledBackground);
    // The selector is built from the object name, so `screen` must be named before this call or
    // the background rule won't match it.
    AppTheme::setStyle(screen, u"QWidget#%1 { background: @page; }"_s.arg(screen->objectName()));
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScreenA11y::body(host, bodyName), 1);
    return column;
}

QProgressBar *accentSpinner()
{
    auto *bar = new QProgressBar;
    // A range of 0 to 0 puts QProgressBar in its busy state, running without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 4);
    AppTheme::setStyle(bar,
                       u"QProgressBar { border: none; background: @divider; }"
                       u" QProgressBar::chunk { background: @main; }"_s);
    return bar;
}

QWidget *captioned(const QString &caption, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption);
    AppTheme::setStyle(label, u"QLabel { color: @secondaryText; font-size: @fs(11); }"_s);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

} // namespace nuvela::gallery_parts

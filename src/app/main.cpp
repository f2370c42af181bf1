// The application file's entry point: the host calls nuvela_app_entry once,
// with the window's content area and its services.
#include "host_api/host_context.h"
#include "theme/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Builds the root widget in the host's content area and reports the first
// frame once it is laid out.
bool startApplication(const host::HostContext &context)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QString family = registerBundledFonts();

    auto *root = new QLabel(u"נובלה — טוען…"_s, context.contentArea);
    root->setAlignment(Qt::AlignCenter);
    root->setLayoutDirection(Qt::RightToLeft);
    QFont font = root->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(24);
    root->setFont(font);

    auto *layout = new QVBoxLayout(context.contentArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);

    // A hidden window is not painted, so the frame counts as ready once the
    // event loop has polished and laid out the new tree.
    QTimer::singleShot(0, root, [report = context.reportFirstFrame] {
        if (report)
            report();
    });
    return true;
}

} // namespace nuvela

extern "C" Q_DECL_EXPORT bool nuvela_app_entry(const nuvela::host::HostContext *context)
{
    if (!context || context->contractVersion != nuvela::host::kHostContractVersion || !context->contentArea)
        return false;
    return nuvela::startApplication(*context);
}

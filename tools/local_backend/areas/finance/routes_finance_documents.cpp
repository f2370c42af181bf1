// The finance documents, their maintenance batches and mail sync, the
// document tags and the connections (finance_documents_handlers.h).

#include "core/routes.h"

#include "areas/finance/finance_documents_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the addresses of the finance documents, their tags and the connections to the handlers in
// finance_documents. Nothing is answered here; the function only fills the table it is given. The
// same `books` set of user types goes with each route, so a handler added here has to tell
// managers from other staff itself.
void registerFinanceDocumentRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    // Staff members pass to the handlers, which let only managers in.
    const UserTypes books = UserType::Owner | UserType::Employee;
    const QString docs = u"/owner/documents"_s;
    t.add(GET, docs, books, finance_documents::list);
    t.add(POST, docs + u"/upload"_s, books, finance_documents::upload);
    t.add(POST, docs + u"/process-ai"_s, books, finance_documents::processAi);
    t.add(POST, docs + u"/reprocess-ocr"_s, books, finance_documents::reprocessOcr);
    t.add(POST, docs + u"/fix-suspicious"_s, books, finance_documents::fixSuspicious);
    t.add(POST, docs + u"/cleanup"_s, books, finance_documents::cleanup);
    t.add(GET, docs + u"/sync-progress"_s, books, finance_documents::syncProgress);
    t.add(POST, docs + u"/toggle-sync"_s, books, finance_documents::toggleSync);
    // Tags are created by POST to the bare address and updated by POST to the address with an id,
    // so the `{id}` part alone separates the two.
    const QString tags = u"/owner/document-tags"_s;
    t.add(GET, tags, books, finance_documents::listTags);
    t.add(POST, tags, books, finance_documents::createTag);
    t.add(POST, tags + u"/{id}"_s, books, finance_documents::updateTag);
    t.add(u"DELETE"_s, tags + u"/{id}"_s, books, finance_documents::deleteTag);
    t.add(GET, u"/owner/connections"_s, books, finance_documents::connections);
    // The id in the path picks the connection; both actions change something, hence POST.
    t.add(POST, u"/owner/connections/{id}/sync"_s, books, finance_documents::syncAccount);
    t.add(POST, u"/owner/connections/{id}/disconnect"_s, books, finance_documents::disconnectAccount);
}

} // namespace nuvela::backend

#pragma once

// The finance documents the backend collects for a daycare (uploads and
// documents from the connected mail accounts), their maintenance batches,
// the mail sync, the owner's document tags and the connections behind
// them.
//
// The documents are `finance_documents` (`category` "expense", "income",
// "credit", "orders" or "payroll", with `credit_sub_tab` or
// `payroll_sub_tab`; `has_issues` with `issue_type` for a suspicious one;
// `ai_done` and `ocr_done` for what the tools still have to do;
// `duplicate_of`, `is_system_report` and `ocr_error` for what the clean-up
// removes; `tag_ids`). The tags are `document_tags`, the mail accounts
// `finance_mail_accounts`, the accountant `finance_accountants` and the
// sync's state `finance_sync_state`, one per daycare. Every route is for
// the owner, a staff member with the manager flag and a support
// administrator acting for the daycare (else 403), and only ever touches
// the token's daycare (404 across).

#include "core/route_table.h"

namespace nuvela::backend::finance_documents {

// GET /owner/documents (`tab`, `page`, `search`, `month`, `year`, `source`,
// `credit_sub_tab`, `payroll_sub_tab`): the page of `documents` (10 to a
// page, newest first), `total`, `page`, `total_pages`, `counts` per tab of
// the month's documents and `sync_status`.
RouteReply list(RouteRequest &request, Backend &backend);
// POST /owner/documents/upload: the multipart part `document`, a PDF or a
// picture by its first bytes, at most 10 MB; kept as an uploaded file under
// a name of the backend's own (the sent name is only the shown `subject`).
// 201 with `document_id`, `file_url` and `ocr_failed` true: nothing here
// reads the text of a document.
RouteReply upload(RouteRequest &request, Backend &backend);
// POST /owner/documents/process-ai (`batch_size` 1–20, `offset`,
// `count_only`): `total_pending`, and for a batch `processed`,
// `success_count`, `errors`, `total_processed`, `has_more`, `message`.
RouteReply processAi(RouteRequest &request, Backend &backend);
// POST /owner/documents/reprocess-ocr (`batch_offset`, `batch_size` 1–100):
// `updated_count`, `total_processed`, `total_documents`, `has_more`, `message`.
RouteReply reprocessOcr(RouteRequest &request, Backend &backend);
// POST /owner/documents/fix-suspicious (`batch_size` 1–20, `batch_offset`):
// `processed`, `fixed`, `remaining`, `has_more`, `message`.
RouteReply fixSuspicious(RouteRequest &request, Backend &backend);
// POST /owner/documents/cleanup (`cleanup_action` "all", "duplicates",
// "system_reports" or "errors"): `total_cleaned`.
RouteReply cleanup(RouteRequest &request, Backend &backend);
// GET /owner/documents/sync-progress: the run the toggle started, 60
// seconds of the backend's clock long: `is_running`, `progress_percent`,
// `messages_processed`, `documents_created`, `total_documents`, `accounts`.
RouteReply syncProgress(RouteRequest &request, Backend &backend);
// POST /owner/documents/toggle-sync: starts a run, or stops the running
// one: `success`, `state` ("running" or "stopped"); without a connected
// mail account `success` false and the reason in `message`.
RouteReply toggleSync(RouteRequest &request, Backend &backend);

// GET /owner/document-tags: `tags` with `usage_count`; POST (`name` up to 50
// characters, unique in the daycare; `color` "#RRGGBB" or "#AARRGGBB";
// `description` up to 200), POST /{id} the same, DELETE /{id}.
RouteReply listTags(RouteRequest &request, Backend &backend);
RouteReply createTag(RouteRequest &request, Backend &backend);
RouteReply updateTag(RouteRequest &request, Backend &backend);
RouteReply deleteTag(RouteRequest &request, Backend &backend);

// GET /owner/connections: `email_accounts`, `cloud_connections`,
// `accountant` and `last_sync`. POST /owner/connections/{id}/sync scans the
// account now (`messages_processed`, `documents_found`); …/disconnect
// removes it (its documents stay).
RouteReply connections(RouteRequest &request, Backend &backend);
RouteReply syncAccount(RouteRequest &request, Backend &backend);
RouteReply disconnectAccount(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::finance_documents

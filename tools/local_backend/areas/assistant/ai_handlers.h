#pragma once

// The writing assistant: the tools of the daycare's plan, each caller's own
// monthly allowance, drafts and settings, canned drafts in place of a
// language model, and the hand-overs of a draft to the parents' messages,
// the day's schedule, the journal and Publer. Open to the owner, staff
// members and a support administrator acting for the daycare.

#include "core/route_table.h"

namespace nuvela::backend::ai {

// Calls a caller may make in one month.
inline constexpr qint64 kMonthlyCallCap = 50;
inline constexpr double kMonthlyBudgetUsd = 20.0;
// The longest prompt and the longest text handed over.
inline constexpr qsizetype kMaxPrompt = 2000;
inline constexpr qsizetype kMaxDraft = 8000;

RouteReply tools(RouteRequest &request, Backend &backend);
RouteReply quota(RouteRequest &request, Backend &backend);
RouteReply history(RouteRequest &request, Backend &backend);
RouteReply chat(RouteRequest &request, Backend &backend);
RouteReply translate(RouteRequest &request, Backend &backend);
RouteReply sendParents(RouteRequest &request, Backend &backend);
RouteReply addToSchedule(RouteRequest &request, Backend &backend);
RouteReply saveToJournal(RouteRequest &request, Backend &backend);
RouteReply postPubler(RouteRequest &request, Backend &backend);
RouteReply feedback(RouteRequest &request, Backend &backend);
RouteReply saveUserSettings(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::ai

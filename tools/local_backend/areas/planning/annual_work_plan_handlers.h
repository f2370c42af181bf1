#pragma once

// The owner's annual work plans (`annual_work_plans`): a title, a status
// ("draft" or "published") and one document of columns shared by five tabs
// (year, quarter, month, week, day) whose rows hold text cells by column id.
// Every document stored is checked for its shape and sizes and kept in that
// shape only. Plans belong to one daycare; another's is 404. New plans may
// start from seed/fixtures/annual_work_plan_templates.json. The Word import
// reads the first table of a .docx into the year tab; exports come as
// Base64 with a safe file name.

#include "core/route_table.h"

namespace nuvela::backend::annual_work_plans {

RouteReply list(RouteRequest &request, Backend &backend);
RouteReply templates(RouteRequest &request, Backend &backend);
RouteReply create(RouteRequest &request, Backend &backend);
RouteReply plan(RouteRequest &request, Backend &backend);
RouteReply update(RouteRequest &request, Backend &backend);
RouteReply remove(RouteRequest &request, Backend &backend);
RouteReply importJson(RouteRequest &request, Backend &backend);
RouteReply importDocx(RouteRequest &request, Backend &backend);
RouteReply exportPlan(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::annual_work_plans

namespace nuvela::backend::owner_menus {

// GET /owner/menus?start_date&end_date: one entry per meal of the days in
// the range (`menu_date`, `meal_type`, `description`, and `day_of_week`,
// `content` for the copy from an earlier week).
RouteReply week(RouteRequest &request, Backend &backend);
// POST /owner/menus: one day's four meals, replacing what the day held.
RouteReply saveDay(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_menus

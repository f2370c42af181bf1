#pragma once

// The daycare's arrival bell: the sound the staff's app plays when a parent
// marks a child at the gate. Read and chosen by the owner, a staff member
// with the manager flag and a support administrator acting for the daycare
// (other callers 403), of the caller's own daycare; three sample sounds are
// served with it.

#include "core/route_table.h"

namespace nuvela::backend::bell_sound {

// The bell's document: the samples (`url`, `name`, `desc`), the chosen sound
// (`current_url`, `current_name`; empty while none is chosen), the sound in
// force (`effective_url`, `effective_name`), the system's default
// (`system_default_url`, `system_default_name`), advice and a volume note.
RouteReply get(RouteRequest &request, Backend &backend);
// Chooses the sound: `bell_sound_url` (null for the default, else an http or
// https address of at most 500 characters) and `bell_sound_name` (a text of
// at most 120 characters, or null). Answers {success: true}.
RouteReply update(RouteRequest &request, Backend &backend);
// One sample sound as a WAV file (public: the sounds are no secret).
RouteReply sample(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::bell_sound

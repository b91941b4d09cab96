#pragma once

#include <string>

#include "flows/flow_validation.h"
#include "store/database.h"

namespace orvia::gateway::flows {

// Published agent revisions as a flow of this owner may pin them: a revision of one of the
// owner's agents, or of a company agent that is published or paused, whose schemas steps can
// bind. The lookup runs under the caller's database lock.
RevisionLookup pinned_revisions(store::Database& db, std::string owner_oid);

}  // namespace orvia::gateway::flows

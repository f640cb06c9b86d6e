// session/plan_state.cpp
#include "session/plan_state.h"

Plan plan;

void plan_reset() { plan = Plan{}; }

int plan_has_work() {
  return plan.visits_left > 0 || plan.pending_mail > 0 || plan.pending_kind1 > 0 ||
         plan.pending_internet > 0 || plan.retrieve_mail || plan.clear_mailbox;
}

void plan_counts_clear() {
  plan.pending_mail = plan.visits_left = plan.pending_internet = 0;
  plan.pending_uploads = plan.pending_downloads = 0;
}

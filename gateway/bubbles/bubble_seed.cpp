#include "bubbles/bubble_seed.h"

namespace orvia::gateway::bubbles {

void seed_bubbles(store::Database& db) {
  db.prepare(
        "INSERT INTO bubble_notes (note_id, author_oid, body, status, deliver_until, "
        "created_at) VALUES ('5d1e7a52-8c3b-4f0e-a6d2-1b9c4e7f2a01', "
        "'3f0c2a8e-5b1d-4c7a-9e21-6d4b8a0f1c03', "
        "'Whoever you are: the careful work you do every day is noticed. Thank you.', "
        "'approved', NULL, '2026-12-01T09:00:00.000Z')")
      .run();
}

}  // namespace orvia::gateway::bubbles

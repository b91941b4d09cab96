/*
 * Declares the rows and statements behind flows: the editable draft in FlowRow, numbered revisions
 * holding the same three JSON parts, and one activation per flow naming the revision its schedule
 * runs. Single-row lookups answer nullopt when nothing matches.
 */
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvia::gateway::flows {

using Json = nlohmann::ordered_json;

// Every statement on flows, their revisions and activations. Callers hold the database lock.

struct FlowRow {
  std::string id;
  std::string owner_oid;
  std::string name;
  // Unique use is per owner: flow_by_operation looks it up together with owner_oid.
  std::string operation_key;
  // Belongs to the draft and is separate from the version of a revision.
  std::int64_t draft_version = 1;
  Json definition;  // null before the first step
  Json layout;
  Json trigger;
  std::string created_at;
  std::string updated_at;
};

std::optional<FlowRow> load_flow(store::Database& db, std::string_view id);
std::optional<FlowRow> flow_by_operation(store::Database& db, std::string_view owner_oid,
                                         std::string_view operation_key);
// The owner's flows, newest first.
std::vector<FlowRow> owned_flows(store::Database& db, std::string_view owner_oid);
void insert_flow(store::Database& db, const FlowRow& flow);
void update_draft(store::Database& db, const FlowRow& flow);

// A run refers to a revision by id and reads its steps from there, so later edits of the draft do
// not reach it.
struct FlowRevisionRow {
  std::string id;
  std::string flow_id;
  std::int64_t version = 1;
  std::string behavior_hash;
  Json definition;
  Json layout;
  Json trigger;
  std::string created_at;
};

std::optional<FlowRevisionRow> load_flow_revision(store::Database& db, std::string_view flow_id,
                                                  std::string_view revision_id);
std::optional<FlowRevisionRow> flow_revision_by_version(store::Database& db,
                                                        std::string_view flow_id,
                                                        std::int64_t version);
std::optional<FlowRevisionRow> latest_flow_revision(store::Database& db, std::string_view flow_id);
void insert_flow_revision(store::Database& db, const FlowRevisionRow& revision);

struct ActivationRow {
  std::string flow_id;
  bool enabled = false;
  // The revision that scheduled runs use, which need not be the latest one.
  std::string revision_id;
  // Empty when no run is planned; due_activations then passes the row over even if it is enabled.
  std::optional<std::string> next_run_at;
  std::string updated_at;
};

std::optional<ActivationRow> load_activation(store::Database& db, std::string_view flow_id);
void save_activation(store::Database& db, const ActivationRow& activation);
// Enabled activations whose next run is at or before `now` (ISO 8601 UTC compares as text).
std::vector<ActivationRow> due_activations(store::Database& db, std::string_view now);

}  // namespace orvia::gateway::flows

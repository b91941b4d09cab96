/*
 * Keeps flows, their published revisions and their activations in three SQL tables. Queries are
 * built from one column list per table, and the row readers turn the result back into structs by
 * column position, so list, reader and insert have to agree. JSON parts are stored as text,
 * written with dump and parsed again on load. Flows can have their draft updated and activations
 * are overwritten in place, while revisions are just inserted and read.
 */
#include "flows/flow_store.h"

namespace orvia::gateway::flows {

namespace {

// The order matters: flow_row reads these columns by index and insert_flow binds its values in the
// same sequence. A column added here needs a matching change in both, and one more placeholder.
constexpr std::string_view kFlowColumns =
    "id, owner_oid, name, operation_key, draft_version, definition, layout, trigger, created_at, "
    "updated_at";
constexpr std::string_view kRevisionColumns =
    "id, flow_id, version, behavior_hash, definition, layout, trigger, created_at";
constexpr std::string_view kActivationColumns =
    "flow_id, enabled, revision_id, next_run_at, updated_at";

// Joins a column list and a fixed clause into one statement; values are left as placeholders and
// go in through bind.
std::string select(std::string_view columns, std::string_view rest) {
  return "SELECT " + std::string(columns) + " " + std::string(rest);
}

// Column indexes count from 0 here, while bind counts its placeholders from 1. Json::parse throws
// on text that is not JSON, so a damaged row raises an error and does not pass for a missing one.
FlowRow flow_row(const store::Statement& row) {
  return {row.text(0),
          row.text(1),
          row.text(2),
          row.text(3),
          row.integer(4),
          Json::parse(row.text(5)),
          Json::parse(row.text(6)),
          Json::parse(row.text(7)),
          row.text(8),
          row.text(9)};
}

FlowRevisionRow revision_row(const store::Statement& row) {
  return {row.text(0),
          row.text(1),
          row.integer(2),
          row.text(3),
          Json::parse(row.text(4)),
          Json::parse(row.text(5)),
          Json::parse(row.text(6)),
          row.text(7)};
}

// The flag is stored as an integer, and next_run_at may be NULL, which means no run is planned.
ActivationRow activation_row(const store::Statement& row) {
  return {row.text(0), row.integer(1) != 0, row.text(2), row.optional_text(3), row.text(4)};
}

// Turns a query into its first row, or nullopt when it has none. It takes the statement by value
// because stepping changes it, and the row has to be read before the statement goes away.
template <typename Row, typename Read>
std::optional<Row> first(store::Statement query, Read read) {
  if (!query.step()) return std::nullopt;
  return read(query);
}

}  // namespace

std::optional<FlowRow> load_flow(store::Database& db, std::string_view id) {
  auto query = db.prepare(select(kFlowColumns, "FROM flows WHERE id = ?"));
  query.bind(1, id);
  return first<FlowRow>(std::move(query), flow_row);
}

// The key is looked up within one owner, so two owners can use the same key without meeting each
// other's flow.
std::optional<FlowRow> flow_by_operation(store::Database& db, std::string_view owner_oid,
                                         std::string_view operation_key) {
  auto query =
      db.prepare(select(kFlowColumns, "FROM flows WHERE owner_oid = ? AND operation_key = ?"));
  query.bind(1, owner_oid).bind(2, operation_key);
  return first<FlowRow>(std::move(query), flow_row);
}

// The rowid settles the order of flows that share the same created_at text, putting the later
// insert first.
std::vector<FlowRow> owned_flows(store::Database& db, std::string_view owner_oid) {
  auto query = db.prepare(
      select(kFlowColumns, "FROM flows WHERE owner_oid = ? ORDER BY created_at DESC, rowid DESC"));
  query.bind(1, owner_oid);
  std::vector<FlowRow> flows;
  while (query.step()) flows.push_back(flow_row(query));
  return flows;
}

// A flow without steps has a null definition, which is stored as the JSON text null and not as an
// SQL NULL, so flow_row can parse it like the others.
void insert_flow(store::Database& db, const FlowRow& flow) {
  db.prepare("INSERT INTO flows (" + std::string(kFlowColumns) +
             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, flow.id)
      .bind(2, flow.owner_oid)
      .bind(3, flow.name)
      .bind(4, flow.operation_key)
      .bind(5, flow.draft_version)
      .bind(6, flow.definition.dump())
      .bind(7, flow.layout.dump())
      .bind(8, flow.trigger.dump())
      .bind(9, flow.created_at)
      .bind(10, flow.updated_at)
      .run();
}

// Leaves name, owner, operation key and created_at as they are. The draft version is written as
// given, so counting it up is up to the caller, and an unknown id changes no row.
void update_draft(store::Database& db, const FlowRow& flow) {
  db.prepare(
        "UPDATE flows SET draft_version = ?, definition = ?, layout = ?, trigger = ?, "
        "updated_at = ? WHERE id = ?")
      .bind(1, flow.draft_version)
      .bind(2, flow.definition.dump())
      .bind(3, flow.layout.dump())
      .bind(4, flow.trigger.dump())
      .bind(5, flow.updated_at)
      .bind(6, flow.id)
      .run();
}

// Both ids must match, so the id of a revision that belongs to another flow gives nullopt.
std::optional<FlowRevisionRow> load_flow_revision(store::Database& db, std::string_view flow_id,
                                                  std::string_view revision_id) {
  auto query =
      db.prepare(select(kRevisionColumns, "FROM flow_revisions WHERE flow_id = ? AND id = ?"));
  query.bind(1, flow_id).bind(2, revision_id);
  return first<FlowRevisionRow>(std::move(query), revision_row);
}

std::optional<FlowRevisionRow> flow_revision_by_version(store::Database& db,
                                                        std::string_view flow_id,
                                                        std::int64_t version) {
  auto query =
      db.prepare(select(kRevisionColumns, "FROM flow_revisions WHERE flow_id = ? AND version = ?"));
  query.bind(1, flow_id).bind(2, version);
  return first<FlowRevisionRow>(std::move(query), revision_row);
}

// Latest goes by version number, not by created_at, and a flow without revisions gives nullopt.
std::optional<FlowRevisionRow> latest_flow_revision(store::Database& db, std::string_view flow_id) {
  auto query = db.prepare(select(
      kRevisionColumns, "FROM flow_revisions WHERE flow_id = ? ORDER BY version DESC LIMIT 1"));
  query.bind(1, flow_id);
  return first<FlowRevisionRow>(std::move(query), revision_row);
}

// No statement here changes a stored revision, so a run that keeps its id reads the same
// definition from its first step to its last.
void insert_flow_revision(store::Database& db, const FlowRevisionRow& revision) {
  db.prepare("INSERT INTO flow_revisions (" + std::string(kRevisionColumns) +
             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, revision.id)
      .bind(2, revision.flow_id)
      .bind(3, revision.version)
      .bind(4, revision.behavior_hash)
      .bind(5, revision.definition.dump())
      .bind(6, revision.layout.dump())
      .bind(7, revision.trigger.dump())
      .bind(8, revision.created_at)
      .run();
}

std::optional<ActivationRow> load_activation(store::Database& db, std::string_view flow_id) {
  auto query = db.prepare(select(kActivationColumns, "FROM flow_activations WHERE flow_id = ?"));
  query.bind(1, flow_id);
  return first<ActivationRow>(std::move(query), activation_row);
}

// Keeps one row per flow: the first save inserts it and later ones replace its other columns. A
// caller changing one value must therefore pass the whole row, as run_flow_schedules does with the
// one it loaded. The conflict clause needs flow_id to be unique in the table.
void save_activation(store::Database& db, const ActivationRow& activation) {
  db.prepare("INSERT INTO flow_activations (" + std::string(kActivationColumns) +
             ") VALUES (?, ?, ?, ?, ?) ON CONFLICT (flow_id) DO UPDATE SET "
             "enabled = excluded.enabled, revision_id = excluded.revision_id, "
             "next_run_at = excluded.next_run_at, updated_at = excluded.updated_at")
      .bind(1, activation.flow_id)
      .bind(2, activation.enabled)
      .bind(3, activation.revision_id)
      .bind(4, activation.next_run_at)
      .bind(5, activation.updated_at)
      .run();
}

// Longest overdue first. The given time must be in the same text form as the saved ones, since the
// comparison goes character by character.
std::vector<ActivationRow> due_activations(store::Database& db, std::string_view now) {
  auto query = db.prepare(select(
      kActivationColumns,
      "FROM flow_activations WHERE enabled = 1 AND next_run_at IS NOT NULL AND next_run_at <= ? "
      "ORDER BY next_run_at"));
  query.bind(1, now);
  // Collects the rows before returning, so the caller can save activations while walking the list
  // without touching a query still being read.
  std::vector<ActivationRow> due;
  while (query.step()) due.push_back(activation_row(query));
  return due;
}

}  // namespace orvia::gateway::flows

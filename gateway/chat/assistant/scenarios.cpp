/*
 * Turns a user message into a scripted assistant answer, with no model behind it. choose_scenario
 * maps the text to a scenario name, which may carry a parameter after a colon, as in
 * "question:date" or "document:pdf". scenario_step takes that name and a step index counted from
 * 0, and returns one step, or nothing once the answer is over. No conversation state is kept here:
 * a second step learns what became of the first one's tool calls from the parts passed in. The
 * only shared mutable state is the mutex-guarded table of armed streams, which arm_stamped_stream
 * fills and the other two entry points read.
 */
#include "chat/assistant/scenarios.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "auth/secrets.h"
#include "chat/assistant/scripted_documents.h"
#include "chat/assistant/tool_catalogue.h"
#include "chat/turns/message_assembly.h"

namespace orvia::gateway::chat {

namespace {

// Checked in this order; the first trigger found in the text wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTriggers = {{
    {"fail", "error"},
    {"ask me", "question"},
    {"pick one", "choice"},
    {"remember", "memory"},
    {"document", "document"},
    {"sensitive", "forced-approval"},
    {"create", "write"},
    {"compare", "two-reads"},
    {"lookup", "read"},
    {"cite", "sources"},
    {"think", "reasoning"},
    {"long", "long"},
    {"draft a skill", "skill-draft"},
    {"redraft my skill", "skill-redraft"},
    {"update my cycle count skill", "skill-update"},
    {"note for the agent", "agent-memory"},
}};

// The words in backticks are triggers, so a change to those rows of kTriggers has to be made here
// too.
constexpr std::string_view kProse =
    "## Here is a short answer\n\n"
    "Orvia can help with **three** kinds of work:\n\n"
    "1. Answering questions from your connected systems\n"
    "2. Drafting messages and documents\n"
    "3. Running tools, *with your approval* when they change something\n\n"
    "Try `lookup`, `create` or `compare` to see more.";

// What follows this prefix in a scenario name is the armed trigger itself; choose_scenario joins
// the two and scenario_step cuts them apart by the prefix's length.
constexpr std::string_view kStampedScenario = "stamped:";
constexpr std::string_view kQuestionScenario = "question";

// Answer types "ask me" can be followed by; the first one named in the message is asked.
constexpr std::array<std::string_view, 9> kAnswerTypes = {
    "multi", "confirm", "date", "time", "user", "channel", "text", "form", "choice"};

// token_rate is in deltas per second: stamped_step divides 1000 ms by it, so it has to be above
// zero for the slots to move forward.
struct StampedStream {
  int chunks;
  double token_rate;
};

// Armed stamped streams by trigger; the process keeps them, as a test run arms only a few.
std::mutex stamped_mutex;
// Touched only with stamped_mutex held. The transparent comparator lets stamped_step look up a
// string_view without building a string first.
std::map<std::string, StampedStream, std::less<>> stamped_streams;

// Finds an armed trigger anywhere in the text, with case kept, so the caller must pass the message
// before lowering it. The result is a copy, usable after the lock is released. If several triggers
// occur, the first in map order wins, not the first in the message.
std::optional<std::string> armed_trigger_in(std::string_view text) {
  std::scoped_lock lock(stamped_mutex);
  for (const auto& [trigger, stream] : stamped_streams) {
    if (text.find(trigger) != std::string_view::npos) return trigger;
  }
  return std::nullopt;
}

// The step is asked for right after the turn's data-model chunk went out; the turn then paces
// start-step and text-start before the first delta, so delta k takes slot 3 + k from now.
std::optional<Step> stamped_step(std::string_view trigger) {
  StampedStream stream{};
  {
    // Held just long enough to copy the entry, so the text is built without blocking other turns
    // or a new arming.
    std::scoped_lock lock(stamped_mutex);
    const auto found = stamped_streams.find(trigger);
    if (found == stamped_streams.end()) return std::nullopt;
    stream = found->second;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double now_ms = std::chrono::duration<double, std::milli>(now).count();
  // At a rate of 50 the period is 20 ms, so the first stamp (k = 0) lies 60 ms after now, the
  // second 80 ms and the third 100 ms.
  const double period_ms = 1000.0 / stream.token_rate;
  std::string text;
  for (int k = 0; k < stream.chunks; ++k) {
    // Rounding happens on the absolute time, not on the period, so the error of a stamp stays
    // within half a millisecond and does not add up over a long stream.
    text += "s" + std::to_string(std::llround(now_ms + (3 + k) * period_ms)) + " ";
  }
  return Step{"", text, {}, {}, std::nullopt};
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which the
  // bytes of UTF-8 text have where char is signed.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string long_prose() {
  std::string text;
  for (int sentence = 1; sentence <= 40; ++sentence) {
    text += "Sentence " + std::to_string(sentence) +
            " of a long answer streams word by word to the chat. ";
  }
  return text;
}

// The first part that belongs to the tool, or null. The pointer leads into calls, so it is valid
// only while that array lives unchanged.
const Json* call_part(const Json& calls, std::string_view tool) {
  for (const auto& part : calls) {
    if (tool_name_of(part) == tool) return &part;
  }
  return nullptr;
}

// A null part gives the empty string, which equals none of the states compared below, so a missing
// call takes the same path as an unexpected state.
std::string state_of(const Json* part) { return part ? part->value("state", "") : ""; }

// A string answer is used without quotes; other types are written as JSON, since get<std::string>
// would throw on them. A multi answer of two teams reads ["ENG","OPS"].
std::string answer_text(const Json& answer) {
  return answer.is_string() ? answer.get<std::string>() : answer.dump();
}

Json create_issue_input() {
  return {{"project", "ORV"},
          {"summary", "Follow up on the sign-in timeouts"},
          {"description", "Users on VPN see the sign-in page time out after 30 seconds."}};
}

// Two steps: index 0 plans the write, index 1 words the outcome. The forced variant differs only
// in the reason attached to the call, so approval, denial and failure read the same in both.
std::optional<Step> write_step(int index, const Json& previous, bool forced) {
  if (index == 0) {
    PlannedCall call{"jira_create_issue", create_issue_input(), std::nullopt};
    if (forced) call.forced_reason = "run_code_taint";
    return Step{"", "I will create the issue in ORV.", {call}, {}, std::nullopt};
  }
  if (index > 1) return std::nullopt;
  const auto* part = call_part(previous, "jira_create_issue");
  const std::string state = state_of(part);
  // The issue key in this sentence is the one run_tool returns for jira_create_issue; change both
  // together.
  if (state == "output-available") {
    return Step{"", "Done: created **ORV-142**.", {}, {}, std::nullopt};
  }
  if (state == "output-denied") {
    return Step{"", "Understood, I did not create the issue.", {}, {}, std::nullopt};
  }
  // Reached when the call is absent from the previous step or ended in a state other than the two
  // above.
  return Step{"", "I could not use that tool here, so nothing was created.", {}, {}, std::nullopt};
}

std::optional<Step> read_step(int index, const Json& previous, bool two) {
  if (index == 0) {
    Step step{"The answer is in the issue tracker: search the open issues first.",
              two ? "Let me check Jira and Confluence." : "Let me look that up in Jira.",
              {{"jira_search_issues", {{"jql", "project = ORV AND status = Open"}}, std::nullopt}},
              {},
              std::nullopt};
    if (two) {
      // Joins the same step as the Jira call, so both outcomes arrive together in previous at
      // index 1.
      step.calls.push_back(
          {"confluence_search_pages", {{"query", "release checklist"}}, std::nullopt});
    }
    return step;
  }
  if (index > 1) return std::nullopt;
  std::string text;
  // The sentence names the issues run_tool returns for this search, rather than reading them from
  // the output.
  if (state_of(call_part(previous, "jira_search_issues")) == "output-available") {
    text += "Jira has 2 open issues: ORV-101 and ORV-117.";
  } else {
    text += "I did not search Jira.";
  }
  if (two) {
    // The comparison and the conditional are evaluated before the append, so exactly one of the
    // two sentences is added.
    text += state_of(call_part(previous, "confluence_search_pages")) == "output-available"
                ? " Confluence has the *Release checklist* page."
                : " I did not search Confluence.";
  }
  return Step{"", text, {}, {}, std::nullopt};
}

// The question "ask me" puts, by the answer type its message names (a choice by default).
Json question_for(std::string_view type) {
  // Turns value and label pairs into the array of objects that the multi and choice questions
  // carry, in the order given.
  const auto options = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [value, label] : entries) list.push_back({{"value", value}, {"label", label}});
    return list;
  };
  if (type == "multi") {
    return {
        {"question", "Which teams should I notify?"},
        {"answerType", "multi"},
        {"options", options({{"ENG", "Engineering"}, {"OPS", "Operations"}, {"SEC", "Security"}})}};
  }
  if (type == "form") {
    return {
        {"question", "Describe the issue"},
        {"answerType", "form"},
        {"schema",
         {{"properties",
           {{"title", {{"type", "string"}, {"title", "Title"}, {"maxLength", 80}}},
            {"priority", {{"type", "string"}, {"title", "Priority"}, {"enum", {"Low", "High"}}}},
            {"estimate",
             {{"type", "integer"}, {"title", "Estimate"}, {"minimum", 1}, {"maximum", 10}}},
            {"urgent", {{"type", "boolean"}, {"title", "Urgent"}}}}},
          {"required", {"title"}}}}};
  }
  // Types whose question needs neither options nor a schema, so a name and a sentence are enough.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPlain = {{
      {"confirm", "Should I file it as urgent?"},
      {"date", "Which day should it start?"},
      {"time", "What time should the reminder go out?"},
      {"user", "Who should own it?"},
      {"channel", "Which Slack channel should I post in?"},
      {"text", "What should the summary say?"},
  }};
  for (const auto& [name, question] : kPlain) {
    if (name == type) return {{"question", question}, {"answerType", name}};
  }
  return {{"question", "Which project should I use?"},
          {"answerType", "choice"},
          {"options", options({{"ORV", "Orvia"}, {"OPS", "Operations"}})}};
}

// Asks at index 0 and closes at index 1, quoting the answer if there is one. The type shapes only
// the question; the second step handles whatever JSON the answer holds through answer_text.
std::optional<Step> question_step(std::string_view type, int index, const Json& previous) {
  if (index == 0) {
    return Step{"",
                "One question first.",
                {{std::string(kQuestionTool), question_for(type), std::nullopt}},
                {},
                std::nullopt};
  }
  if (index > 1) return std::nullopt;
  const auto* part = call_part(previous, kQuestionTool);
  // A missing call or a call without output becomes an empty object, so the status check below
  // reads "" and falls through to the closing line for no answer.
  const Json output = part ? part->value("output", Json::object()) : Json::object();
  if (output.value("status", "") == "answered") {
    return Step{"",
                "Thanks, I will use " + answer_text(output.value("answer", Json())) + ".",
                {},
                {},
                std::nullopt};
  }
  return Step{"", "Without an answer I will leave it there.", {}, {}, std::nullopt};
}

// Ends with the question itself: nothing is returned after index 0, so the pick is not read here,
// unlike in question_step, which goes on at index 1.
std::optional<Step> choice_step(int index) {
  if (index > 0) return std::nullopt;
  Json choice = {{"question", "Which environment should I deploy to?"},
                 {"context", "Both are up to date."},
                 {"options", Json::array({{{"label", "Staging"}, {"hint", "Safe to try first"}},
                                          {{"label", "Production"}}})}};
  return Step{
      "", "Pick one and I will go on.", {{"ask_user", choice, std::nullopt}}, {}, std::nullopt};
}

// A scripted draft after its name line: the description, the closing line and the steps.
constexpr std::string_view kDraftedSteps =
    "description: \"Use when a cycle count does not match the on-hand quantity. Covers the "
    "recount, the variance threshold and the memo.\"\n---\n\n## When to use\n\nA counted bin "
    "differs from the system's on-hand quantity.\n\n## Steps\n\n1. Recount the bin.\n2. Compare "
    "the variance with the threshold.\n3. Write the adjustment memo.\n\n## Never\n\n- Adjust stock "
    "without a recount.\n";

// The section an update adds to the drafted skill.
constexpr std::string_view kUpdatedSection = "\n## After\n\nAttach the count sheet to the memo.\n";

// A draft of a new skill (cycle-count-recount), one that replaces the seeded merge-changelog
// skill (another person's), or an update of cycle-count-recount, which a user owns once the new
// draft is saved.
std::optional<Step> skill_draft_step(int index, std::string_view scenario) {
  // The second step ignores what became of the draft call, so its closing text is the same for the
  // three scenarios and for a call that failed.
  if (index > 1) return std::nullopt;
  if (index == 1) {
    return Step{"", "Review the draft, change what you like, then save it.", {}, {}, std::nullopt};
  }
  const std::string name = scenario == "skill-redraft" ? "merge-changelog" : "cycle-count-recount";
  // Opens the front matter and writes the name line; kDraftedSteps continues inside that block
  // with the description and then closes it, so nothing may be put between the two.
  std::string content = "---\nname: " + name + "\n" + std::string(kDraftedSteps);
  if (scenario == "skill-update") content += kUpdatedSection;
  Json input = {{"name", name}, {"content", std::move(content)}};
  // Only a redraft or an update names the skill it replaces. For "skill-update" that is
  // cycle-count-recount, the name a "skill-draft" uses without this field.
  if (scenario != "skill-draft") input["replaces"] = name;
  return Step{"",
              "Here is a draft of the skill.",
              {{std::string(kSkillDraftTool), std::move(input), std::nullopt}},
              {},
              std::nullopt};
}

}  // namespace

// Registers a stream under a fresh random trigger, so streams armed side by side do not answer
// each other's messages. Arm it before the message is sent: choose_scenario looks the trigger up
// when it reads the text.
std::string arm_stamped_stream(int chunks, double token_rate) {
  std::string trigger = "stamped-stream-" + auth::random_uuid();
  std::scoped_lock lock(stamped_mutex);
  stamped_streams.emplace(trigger, StampedStream{chunks, token_rate});
  return trigger;
}

// Returns a name that scenario_step understands. Armed triggers come first, so the word triggers
// cannot take over a message that contains one.
std::string choose_scenario(std::string_view message_text) {
  if (auto trigger = armed_trigger_in(message_text)) {
    return std::string(kStampedScenario) + *trigger;
  }
  const std::string text = lower(message_text);
  // Table order decides, not position in the text: "compare the document" gives a document,
  // because that row stands above "compare". Matches may lie inside other words, so "belong"
  // triggers "long".
  for (const auto& [trigger, scenario] : kTriggers) {
    const auto at = text.find(trigger);
    if (at == std::string::npos) continue;
    if (scenario == "document") {
      // The whole message is searched, also before the word "document". With both formats named,
      // pdf wins; with neither, the file is a csv.
      for (const std::string_view format : {"pdf", "md"}) {
        if (text.find(format) != std::string::npos) return "document:" + std::string(format);
      }
      return "document:csv";
    }
    if (scenario != kQuestionScenario) return std::string(scenario);
    // Only the text after "ask me" is searched, so a type word before it has no effect.
    const std::string_view rest = std::string_view(text).substr(at + trigger.size());
    // The order of kAnswerTypes decides: "ask me for a time and date" gives "question:date", as
    // date is listed before time.
    for (const auto type : kAnswerTypes) {
      if (rest.find(type) != std::string_view::npos)
        return std::string(scenario) + ":" + std::string(type);
    }
    return std::string(scenario) + ":choice";
  }
  return "prose";
}

// Dispatches on the name alone, so the caller must pass the same name for each index of an answer.
// The multi-step scenarios judge the index themselves; the others stop after index 0.
std::optional<Step> scenario_step(std::string_view scenario, int index, const Json& previous) {
  if (scenario == "write" || scenario == "forced-approval") {
    return write_step(index, previous, scenario == "forced-approval");
  }
  if (scenario == "read" || scenario == "two-reads") {
    return read_step(index, previous, scenario == "two-reads");
  }
  // The length check keeps substr in range, as it throws when the start lies past the end.
  // "question:date" hands "date" to question_step.
  if (scenario.starts_with(kQuestionScenario) && scenario.size() > kQuestionScenario.size()) {
    return question_step(scenario.substr(kQuestionScenario.size() + 1), index, previous);
  }
  if (scenario == "choice") return choice_step(index);
  // "document:" has nine characters, hence substr(9) below: "document:pdf" leaves "pdf".
  if (scenario.starts_with("document:")) {
    if (index > 0) return std::nullopt;
    return Step{
        "",
        "Here is the document.",
        {{std::string(kDocumentTool), scripted_document_input(scenario.substr(9)), std::nullopt}},
        {},
        std::nullopt};
  }
  if (scenario == "memory" || scenario == "agent-memory") {
    if (index > 0) return std::nullopt;
    const bool agent = scenario == "agent-memory";
    return Step{"",
                "I can keep that in mind.",
                {{agent ? "propose_project_memory" : "propose_personal_memory",
                  {{"text", agent ? "Releases go out on Tuesdays" : "Prefers short answers"}},
                  std::nullopt}},
                {},
                std::nullopt};
  }
  if (scenario == "skill-draft" || scenario == "skill-redraft" || scenario == "skill-update") {
    return skill_draft_step(index, scenario);
  }
  // The scenarios from here on have a single step. Without this check the fallback at the end
  // would return prose for each index and the answer would not finish.
  if (index > 0) return std::nullopt;
  if (scenario.starts_with(kStampedScenario)) {
    return stamped_step(scenario.substr(kStampedScenario.size()));
  }
  // Carries text as well as the error; as a step is emitted in field order, the failure comes
  // after part of the answer is out.
  if (scenario == "error") {
    return Step{"", "Let me check that for you.", {}, {}, "The scripted model failed on purpose."};
  }
  if (scenario == "reasoning") {
    return Step{"The user wants a considered answer. List the options, then pick one.",
                "After thinking it over: start with the smallest change.",
                {},
                {},
                std::nullopt};
  }
  if (scenario == "sources") {
    return Step{"",
                "The release process is described in two places [1][2].",
                {},
                {{{"type", "source-url"},
                  {"sourceId", "src-1"},
                  {"url", "https://wiki.brinwell.example/x/release"},
                  {"title", "Release checklist"}},
                 {{"type", "source-document"},
                  {"sourceId", "src-2"},
                  {"mediaType", "application/pdf"},
                  {"title", "Release policy"},
                  {"filename", "release-policy.pdf"}}},
                std::nullopt};
  }
  if (scenario == "long") return Step{"", long_prose(), {}, {}, std::nullopt};
  // Serves "prose" and also any name no branch above recognises.
  return Step{"", std::string(kProse), {}, {}, std::nullopt};
}

}  // namespace orvia::gateway::chat

import type { ChatClient } from "../client";
import type { SaveStep } from "./staging";
import type { Effect } from "./types";

export type PermissionWrites = Pick<
  ChatClient,
  "setToolPermission" | "clearToolPermission" | "setConnectorRule" | "clearConnectorRule"
>;

export type SettingChanged = (toolName: string, effect: Effect | null) => void;

/**
 * Runs the writes strictly one after another: a rule write clears the settings beneath it, which
 * later tool writes may set again. The first failure stops the run and is rethrown.
 */
export async function runSavePlan(client: PermissionWrites, steps: readonly SaveStep[], onSettingChanged: SettingChanged) {
  for (const step of steps) {
    switch (step.kind) {
      case "set-tool":
        await client.setToolPermission(step.toolName, step.effect);
        onSettingChanged(step.toolName, step.effect);
        break;
      case "clear-tool":
        await client.clearToolPermission(step.toolName);
        onSettingChanged(step.toolName, null);
        break;
      case "set-rule":
        await client.setConnectorRule(step.connector, step.capability, step.effect);
        for (const toolName of step.subsumed) onSettingChanged(toolName, null);
        break;
      case "clear-rule":
        await client.clearConnectorRule(step.connector, step.capability);
        for (const toolName of step.subsumed) onSettingChanged(toolName, null);
        break;
    }
  }
}

import { useCallback, useEffect, useRef, useState } from "react";
import type { ChatClient } from "../client";
import { buildRows, readConnectorRules, readToolCatalogue, readToolPermissions } from "./normalise";
import { runSavePlan, type SettingChanged } from "./runSavePlan";
import { savePlan } from "./staging";
import { NO_STAGED_CHANGES, type SavedSettings, type StagedChanges } from "./types";

export type PermissionsClient = Pick<
  ChatClient,
  | "listTools"
  | "listToolPermissions"
  | "listConnectorRules"
  | "setToolPermission"
  | "clearToolPermission"
  | "setConnectorRule"
  | "clearConnectorRule"
>;

export interface LoadedSettings extends SavedSettings {
  reportsIrreversible: boolean;
}

export type SettingsLoad =
  | { status: "loading" }
  | { status: "failed" }
  | { status: "ready"; saved: LoadedSettings };

export interface PermissionSettings {
  load: SettingsLoad;
  staged: StagedChanges;
  setStaged(staged: StagedChanges): void;
  saving: boolean;
  /** A save was attempted since the panel opened, so a failed load cannot promise nothing changed. */
  saveAttempted: boolean;
  saveFailed: boolean;
  reload(): void;
  save(): void;
}

/** The stored settings, the changes staged over them, and the save that writes those changes. */
export function usePermissionSettings(client: PermissionsClient, onSettingChanged: SettingChanged): PermissionSettings {
  const [load, setLoad] = useState<SettingsLoad>({ status: "loading" });
  const [staged, setStaged] = useState<StagedChanges>(NO_STAGED_CHANGES);
  const [saving, setSaving] = useState(false);
  const [saveAttempted, setSaveAttempted] = useState(false);
  const [saveFailed, setSaveFailed] = useState(false);
  const latestLoad = useRef(0);
  const mounted = useRef(true);
  const running = useRef(false);
  // Hosts may pass fresh objects on every render; loading must not restart for that.
  const api = useRef(client);
  api.current = client;
  const notify = useRef(onSettingChanged);
  notify.current = onSettingChanged;

  /** After a save the stored settings replace the shown ones in place, keeping the user's view. */
  const reload = useCallback(async (inPlace = false) => {
    latestLoad.current += 1;
    const attempt = latestLoad.current;
    if (!inPlace) setLoad({ status: "loading" });
    try {
      const [tools, permissions, rules] = await Promise.all([
        api.current.listTools(),
        api.current.listToolPermissions(),
        api.current.listConnectorRules(),
      ]);
      if (!mounted.current || attempt !== latestLoad.current) return;
      const catalogue = readToolCatalogue(tools);
      setLoad({
        status: "ready",
        saved: {
          rows: buildRows(catalogue.tools, readToolPermissions(permissions)),
          rules: readConnectorRules(rules),
          reportsIrreversible: catalogue.reportsIrreversible,
        },
      });
      setStaged(NO_STAGED_CHANGES);
    } catch {
      if (mounted.current && attempt === latestLoad.current) setLoad({ status: "failed" });
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  const save = useCallback(async () => {
    if (load.status !== "ready" || running.current) return;
    running.current = true;
    setSaving(true);
    setSaveAttempted(true);
    setSaveFailed(false);
    let failed = false;
    try {
      await runSavePlan(api.current, savePlan(load.saved, staged), (tool, effect) => notify.current(tool, effect));
    } catch {
      failed = true;
    }
    if (mounted.current) await reload(true);
    running.current = false;
    if (!mounted.current) return;
    setSaveFailed(failed);
    setSaving(false);
  }, [load, staged, reload]);

  return {
    load,
    staged,
    setStaged,
    saving,
    saveAttempted,
    saveFailed,
    reload: () => void reload(),
    save: () => void save(),
  };
}

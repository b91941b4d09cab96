import { useCallback, useEffect, useRef, useState } from "react";
import type { AppSource } from "../../client/appSource";
import type { AppsClient } from "../../client/appsClient";
import { errorText } from "../../rules/presentation";

export type PreviewTarget = { kind: "draft" } | { kind: "version"; version: number };
export type Preview = PreviewTarget & { source: AppSource };

export interface PreviewText {
  label: string;
  subLine: string;
}

export function previewText(target: PreviewTarget): PreviewText {
  return target.kind === "draft"
    ? { label: "You are seeing the newest changes", subLine: "Everyone else is still opening the older one." }
    : { label: "Viewing v" + target.version, subLine: "Everyone else is opening the newest one." };
}

const FAILED: Record<PreviewTarget["kind"], string> = {
  draft: "Could not load the draft.",
  version: "Could not load that version.",
};

/**
 * The draft or older version shown instead of the latest one. Every request takes a new number and
 * only the newest one's answer counts, so a slow draft read cannot replace a version chosen after it.
 */
export function usePreview(apps: Pick<AppsClient, "draftSource" | "source">, appId: string, onSource: (source: AppSource | null) => void) {
  const [preview, setPreview] = useState<Preview | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const sequence = useRef(0);
  const report = useRef(onSource);
  report.current = onSource;

  useEffect(
    () => () => {
      sequence.current++;
    },
    [appId],
  );

  const show = useCallback((target: PreviewTarget) => {
    const request = ++sequence.current;
    const read = target.kind === "draft" ? apps.draftSource(appId) : apps.source(appId, { version: target.version });
    read.then(
      (source) => {
        if (request !== sequence.current) return;
        setFailure(null);
        setPreview({ ...target, source });
        report.current(source);
      },
      (error: unknown) => request === sequence.current && setFailure(errorText(error, FAILED[target.kind])),
    );
  }, [apps, appId]);

  const drop = useCallback(() => {
    sequence.current++;
    setFailure(null);
    setPreview(null);
    report.current(null);
  }, []);

  return { preview, failure, show, drop };
}

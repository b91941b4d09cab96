import { useState } from "react";
import type { FileEntry } from "../client/appsClient";
import { BUILD_PROMPT, chatPromptLink, errorText } from "../rules/presentation";
import { readChosenFiles } from "../upload/fileEntries";
import type { AppsDeps } from "./deps";
import { Dialog } from "./Dialog";

type Mode = "paste" | "upload";

async function entriesOf(files: readonly File[]): Promise<FileEntry[]> {
  if (files.length === 1 && files[0]!.name.toLowerCase().endsWith(".zip")) {
    // fflate is loaded only when a zip is chosen.
    const { unpackZip } = await import("../upload/unpackZip");
    return unpackZip(new Uint8Array(await files[0]!.arrayBuffer()));
  }
  return readChosenFiles(files);
}

export function CreateDialog({ deps, onClose }: { deps: AppsDeps; onClose(): void }) {
  const [mode, setMode] = useState<Mode>("paste");
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [html, setHtml] = useState("");
  const [files, setFiles] = useState<FileEntry[]>([]);
  const [reading, setReading] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = (chosen: readonly File[]) => {
    setError(null);
    setReading(true);
    entriesOf(chosen).then(
      (entries) => {
        setFiles(entries);
        setReading(false);
      },
      (failure: unknown) => {
        setFiles([]);
        setReading(false);
        setError(errorText(failure, "Could not read the selected file(s)."));
      },
    );
  };

  const create = () => {
    if (mode === "upload" && files.length === 0) return setError("Select at least one file to upload.");
    const entries: FileEntry[] = mode === "paste" ? [{ path: "index.html", content: html, encoding: "utf8" }] : files;
    setBusy(true);
    setError(null);
    deps.apps.create({ name: name.trim(), description, files: entries }).then(
      (id) => deps.navigate("/apps/" + encodeURIComponent(id)),
      (failure: unknown) => {
        setBusy(false);
        setError(errorText(failure, "Something went wrong."));
      },
    );
  };

  return (
    <Dialog title="New app" onClose={onClose}>
      <p>
        Not sure where to start?{" "}
        <button type="button" className="apps-link" onClick={() => deps.navigate(chatPromptLink(BUILD_PROMPT))}>
          Describe it in chat
        </button>
      </p>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          create();
        }}
      >
        <div role="radiogroup" aria-label="How to make it" className="apps-modes">
          {(["paste", "upload"] as const).map((value) => (
            <label key={value}>
              <input type="radio" name="apps-create-mode" checked={mode === value} onChange={() => setMode(value)} />
              {value === "paste" ? "Paste HTML" : "Upload"}
            </label>
          ))}
        </div>
        <label className="apps-field">
          Name
          <input required placeholder="My app" value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <label className="apps-field">
          Description
          <input placeholder="Optional" value={description} onChange={(event) => setDescription(event.target.value)} />
        </label>
        {mode === "paste" ? (
          <label className="apps-field">
            HTML
            <textarea required rows={10} value={html} onChange={(event) => setHtml(event.target.value)} />
          </label>
        ) : (
          <label className="apps-field">
            Files
            <input type="file" multiple onChange={(event) => choose([...(event.target.files ?? [])])} />
            {reading ? <span className="apps-hint">Reading…</span> : null}
            {!reading && files.length > 0 ? (
              <span className="apps-hint">
                {files.length} file{files.length === 1 ? "" : "s"} ready
              </span>
            ) : null}
          </label>
        )}
        {error ? (
          <p className="apps-error" role="alert">
            {error}
          </p>
        ) : null}
        <p className="apps-hint">Only you will be able to open this until you share it.</p>
        <div className="apps-dialog__buttons">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="apps-primary" disabled={busy || reading}>
            Create
          </button>
        </div>
      </form>
    </Dialog>
  );
}

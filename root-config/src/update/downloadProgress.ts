import type { UpdateProgress } from "./desktopUpdater";

export const DOWNLOADING_TEXT = "Downloading…";
export const RESTARTING_TEXT = "Restarting…";

// Without a known total the text stays "Downloading…": a percentage of nothing would be a guess.
export function downloadProgressText(show: (text: string) => void): (progress: UpdateProgress) => void {
  let total = 0;
  let downloaded = 0;
  return (progress) => {
    switch (progress.event) {
      case "Started":
        total = typeof progress.contentLength === "number" ? progress.contentLength : 0;
        break;
      case "Progress":
        downloaded += typeof progress.chunkLength === "number" ? progress.chunkLength : 0;
        if (total > 0) show(`${DOWNLOADING_TEXT} ${Math.round((downloaded / total) * 100)}%`);
        break;
      case "Finished":
        show(RESTARTING_TEXT);
        break;
    }
  };
}

// Every selector sits under the app's own classes: hosted apps share the document with the shell.
export const HOSTED_APP_STYLES = `
.sa-app { display: flex; flex-direction: column; gap: var(--bw-space-4, 16px); padding: var(--bw-space-6, 24px);
  max-width: 720px; color: var(--bw-text, #1f1d1a); font-family: var(--bw-font, inherit); }
.sa-app__header { display: flex; flex-direction: column; gap: var(--bw-space-1, 4px); }
.sa-app__title { margin: 0; font-size: 1.25rem; }
.sa-app__summary, .sa-app__status, .sa-app__empty, .sa-app__note { margin: 0; color: var(--bw-text-muted, #6b665f); }
.sa-app__error { margin: 0; color: var(--bw-danger, #b3261e); }
.sa-app__signed-out { display: flex; align-items: center; gap: var(--bw-space-3, 12px); }
.sa-app__signed-out p { margin: 0; }
.sa-app__form { display: flex; flex-wrap: wrap; align-items: flex-end; gap: var(--bw-space-2, 8px); }
.sa-app__list { display: flex; flex-direction: column; gap: var(--bw-space-2, 8px); margin: 0; padding: 0; list-style: none; }
.sa-app__item { display: flex; align-items: center; justify-content: space-between; gap: var(--bw-space-3, 12px);
  padding: var(--bw-space-2, 8px) var(--bw-space-3, 12px); border: 1px solid var(--bw-border, rgba(0,0,0,.1));
  border-radius: var(--bw-radius-md, 8px); background: var(--bw-surface-raised, #fff); }
`;

// Bound only once the user is signed in; signing out is local (the token is dropped, nothing is sent).
export function bindSignOut(doc: Document, signOut: () => void): void {
  doc.querySelector("[data-shell-signout]")?.addEventListener("click", signOut);
}

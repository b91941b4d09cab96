export { useAnnouncedTitle } from "./useAnnouncedTitle";

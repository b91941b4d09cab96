import { createPlaceholderModule } from "@orvia-studio/module-placeholder";

export const { bootstrap, mount, unmount } = createPlaceholderModule("The embedded chat");

export { readApprovalLevel, storeApprovalLevel } from "./approvalLevelStore";
export { takeFirstMessage } from "./firstMessageHandoff";
export { createRenameTracker, type RenameRequest, type RenameTracker } from "./renameTracker";
export { parseAgentRunQuery, parseThreadPath, threadPath, type AgentRunQuery } from "./threadAddress";
export {
  displayTitle,
  filterThreads,
  groupThreads,
  THREAD_GROUP_LABELS,
  UNTITLED_THREAD,
  type ThreadGroup,
  type ThreadGroupLabel,
} from "./threadGroups";
export { type MenuAction, type MenuItem, type MenuNote, type Submenu } from "./menuItem";
export { MenuButton, type MenuButtonProps } from "./MenuButton";
export { PopupMenu, type PopupMenuProps } from "./PopupMenu";
export { ThreadHistory, type ThreadHistoryProps } from "./ThreadHistory";

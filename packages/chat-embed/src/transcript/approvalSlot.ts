import { createContext } from "react";

/** Where approval cards go while the thread waits for a decision (the dock); null renders them in place. */
export const ApprovalSlotContext = createContext<HTMLElement | null>(null);

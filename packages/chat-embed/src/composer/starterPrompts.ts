import { shuffled } from "./shuffle";

export type StarterIcon = "rocket" | "note" | "person" | "calendar" | "headset" | "people" | "book";

export interface StarterPrompt {
  icon: StarterIcon;
  title: string;
  description: string;
  prompt: string;
  sendsAtOnce: boolean;
}

export const STARTER_PROMPTS: readonly StarterPrompt[] = [
  {
    icon: "rocket",
    title: "What’s coming in Orvia Studio?",
    description: "Ask Orvia what the next Orvia Studio release brings.",
    prompt: "What does the next release of Orvia Studio bring? List the new features and what changes for me.",
    sendsAtOnce: true,
  },
  {
    icon: "note",
    title: "Draft a team update",
    description: "Name the calls to summarize and Orvia drafts the Slack message.",
    prompt: "Draft a Slack update for my team summarizing these calls:",
    sendsAtOnce: false,
  },
  {
    icon: "person",
    title: "Are any of my customers unhappy?",
    description: "Search across Salesforce and Gong to spot dissatisfied customers.",
    prompt:
      "Search Salesforce and Gong for signs that any of my customers are unhappy, and tell me which accounts to look at first.",
    sendsAtOnce: true,
  },
  {
    icon: "calendar",
    title: "Catch me back up",
    description: "Summarize the Slack and Outlook activity you missed while out.",
    prompt:
      "Summarize the Slack and Outlook activity I missed while I was out of office, and flag anything still waiting on me.",
    sendsAtOnce: true,
  },
  {
    icon: "headset",
    title: "Submit a help desk ticket",
    description: "File an IT request with the Brinwell IT team without leaving chat.",
    prompt: "Open a help desk ticket with the Brinwell IT team for this issue:",
    sendsAtOnce: false,
  },
  {
    icon: "people",
    title: "Who's on PTO this week?",
    description: "Check HiBob for teammates who are out of office.",
    prompt: "Who is on PTO this week?",
    sendsAtOnce: true,
  },
  {
    icon: "book",
    title: "Troubleshoot a client issue",
    description: "Search Brinwell product docs the way support does, with sources.",
    prompt:
      "A customer's Brinwell client is stuck at the login screen and reinstalling did not fix it. What are the likely causes and how do I resolve it?",
    sendsAtOnce: true,
  },
];

export const STARTER_CARDS_SHOWN = 4;

export function drawStarterPrompts(random: () => number = Math.random): StarterPrompt[] {
  return shuffled(STARTER_PROMPTS, random).slice(0, STARTER_CARDS_SHOWN);
}

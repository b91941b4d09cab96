import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import type * as ChatEmbed from "@orvia-studio/chat-embed";
import { SkillChatPanel } from "./SkillChatPanel";

afterEach(() => cleanup());

function renderPanel(features: string[], createThread = vi.fn(async () => ({ id: "t1" }))) {
  const onHandoff = vi.fn();
  let props: Record<string, unknown> = {};
  const embed = {
    CHAT_EMBED_FEATURES: features,
    createChatClient: () => ({ listModels: async () => [{ id: "orvia-auto", disabled: false }] }),
    isSignedOutError: () => false,
    ChatUiContext: { Provider: ({ children }: { children: unknown }) => children },
    OrviaChat: (given: Record<string, unknown>) => {
      props = given;
      return <p>the chat</p>;
    },
  } as unknown as typeof ChatEmbed;
  render(
    <SkillChatPanel
      embed={embed}
      session={{ baseUrl: "https://gw.example", getToken: () => "tok" }}
      ownSkills={[]}
      createThread={createThread}
      setThreadApprovalMode={vi.fn(async () => undefined)}
      onDraft={vi.fn()}
      onAuthError={vi.fn()}
      onHandoff={onHandoff}
    />,
  );
  return { onHandoff, props: () => props };
}

it("without the skill-draft feature it offers the hand-off instead of a chat", () => {
  const { onHandoff } = renderPanel(["hydrate"]);
  expect(screen.getByText("This version of chat can’t fill in the form yet.")).toBeTruthy();
  expect(screen.queryByText("the chat")).toBeNull();
  fireEvent.click(screen.getByRole("button", { name: "Describe it in chat instead" }));
  expect(onHandoff).toHaveBeenCalledOnce();
});

it("with it the chat creates its own authoring thread at the current level", async () => {
  const createThread = vi.fn(async () => ({ id: "t1" }));
  const { props } = renderPanel(["hydrate", "skill-draft"], createThread);
  expect(screen.getByText("the chat")).toBeTruthy();
  const thread = props()["thread"] as { id: null; create: (options: object) => Promise<{ id: string }> };
  expect(thread.id).toBeNull();
  await expect(thread.create({})).resolves.toEqual({ id: "t1" });
  expect(createThread).toHaveBeenCalledWith("ask");
  expect(props()["chrome"]).toMatchObject({ placeholder: "Describe the skill…", followUpPlaceholder: "Ask for changes…" });
});

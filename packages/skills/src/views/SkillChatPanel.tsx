import type * as ChatEmbed from "@orvia-studio/chat-embed";
import type { FetchLike } from "@orvia-studio/sdk";
import { useEffect, useMemo, useRef, useState } from "react";
import type { ApprovalMode } from "../client/skillsClient";
import type { Skill } from "../client/skillRecord";

export interface SkillDraftFromChat {
  name: string;
  content: string;
  replaces?: string;
}

export interface SkillChatPanelProps {
  embed: typeof ChatEmbed;
  session: { baseUrl: string; getToken: () => string | null; fetchImpl?: FetchLike };
  ownSkills: readonly Skill[];
  createThread: (approvalMode: ApprovalMode) => Promise<{ id: string }>;
  setThreadApprovalMode: (threadId: string, approvalMode: ApprovalMode) => Promise<void>;
  onDraft: (draft: SkillDraftFromChat) => void;
  onAuthError: () => void;
  onHandoff: () => void;
}

/** The chat beside the new-skill form: what Orvia drafts with draft_skill goes into the form. */
export function SkillChatPanel(props: SkillChatPanelProps) {
  const { embed, session, ownSkills, onDraft, onAuthError, onHandoff } = props;
  const [approvalLevel, setApprovalLevel] = useState<ApprovalMode>("ask");
  const level = useRef(approvalLevel);
  level.current = approvalLevel;
  const [selectedSkillName, setSelectedSkillName] = useState<string | null>(null);
  const [fullAccessAcknowledged, setFullAccessAcknowledged] = useState(false);
  const [models, setModels] = useState<ChatEmbed.ChatModel[]>([]);
  const [selectedModelId, setSelectedModelId] = useState<string | null>(null);

  const authError = useRef(onAuthError);
  authError.current = onAuthError;
  // The chat's own client reads the model list once; a failure leaves the picker empty, except a signed-out session.
  useEffect(() => {
    let live = true;
    const { baseUrl, getToken, fetchImpl } = session;
    embed
      .createChatClient({ gatewayBaseUrl: baseUrl, getToken, ...(fetchImpl ? { fetchImpl } : {}) })
      .listModels()
      .then(
        (list) => live && setModels(list),
        (error: unknown) => live && embed.isSignedOutError(error) && authError.current(),
      );
    return () => {
      live = false;
    };
  }, [embed, session]);
  const settings = useMemo<ChatEmbed.ChatUiSettings>(
    () => ({
      models,
      selectedModelId,
      setSelectedModelId,
      approvalLevel,
      setApprovalLevel,
      fullAccessAcknowledged,
      acknowledgeFullAccess: () => setFullAccessAcknowledged(true),
      skills: ownSkills.map(({ skillId, name, description }) => ({ skillId, name, description })),
      selectedSkillName,
      setSelectedSkillName,
    }),
    [approvalLevel, fullAccessAcknowledged, models, ownSkills, selectedModelId, selectedSkillName],
  );

  if (!embed.CHAT_EMBED_FEATURES.includes("skill-draft")) {
    return (
      <aside className="skl-chat" aria-label="Chat">
        <p>This version of chat can’t fill in the form yet.</p>
        <button type="button" onClick={onHandoff}>
          Describe it in chat instead
        </button>
      </aside>
    );
  }
  const { OrviaChat, ChatUiContext } = embed;
  return (
    <aside className="skl-chat" aria-label="Chat">
      <h2>Chat</h2>
      <p className="skl-hint">Describe the skill or ask for changes. Orvia fills in the form, and you save it there.</p>
      <ChatUiContext.Provider value={settings}>
        <OrviaChat
          session={session}
          thread={{ id: null, create: () => createThread(props, level, setApprovalLevel) }}
          chrome={{
            placeholder: "Describe the skill…",
            followUpPlaceholder: "Ask for changes…",
            emptyState: (
              <div>
                <p>Describe it, and Orvia drafts the skill</p>
                <p>
                  Write what you want in plain words. Orvia fills in the name, description and instructions on the left, and nothing is saved
                  until you press Save.
                </p>
              </div>
            ),
          }}
          onSkillDraft={onDraft}
          onAuthError={onAuthError}
        />
      </ChatUiContext.Provider>
    </aside>
  );
}

/**
 * A new thread at the current approval level; a level picked while it was being created is applied
 * to it afterwards, and taken back when the gateway refuses.
 */
async function createThread(
  { createThread: create, setThreadApprovalMode }: SkillChatPanelProps,
  level: { current: ApprovalMode },
  setLevel: (mode: ApprovalMode) => void,
) {
  const asked = level.current;
  const thread = await create(asked);
  const now = level.current;
  if (now !== asked) {
    try {
      await setThreadApprovalMode(thread.id, now);
    } catch {
      setLevel(asked);
    }
  }
  return thread;
}

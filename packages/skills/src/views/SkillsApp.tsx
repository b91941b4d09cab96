import { GatewayAuthError } from "@orvia-studio/sdk";
import { useAnnouncedTitle } from "@orvia-studio/page-title";
import { useCallback, useEffect, useState } from "react";
import { createPortal } from "react-dom";
import type * as ChatEmbed from "@orvia-studio/chat-embed";
import type { Department, Skill } from "../client/skillRecord";
import { parseSkillsPath, type SkillsRoute } from "../rules/skillsPath";
import type { SkillsDeps } from "./deps";
import { DetailPage } from "./DetailPage";
import { LibraryPage } from "./LibraryPage";
import { NewSkillPage } from "./NewSkillPage";
import { SkillChatPanel } from "./SkillChatPanel";
import { drawSkillArt } from "./skillArtwork";
import { SkillsSidebar } from "./SkillsSidebar";

interface Lists {
  own: Skill[] | null;
  catalog: Skill[];
  catalogFailed: boolean;
  departments: Department[];
}

function titleOf(route: SkillsRoute, open: Skill | null): string {
  if (route.page === "new") return "New skill";
  if (route.page === "detail") return open?.name || "Skill";
  return "Skills";
}

export function SkillsApp({ deps, sidebarSlot }: { deps: SkillsDeps; sidebarSlot: Element | null }) {
  const { skills } = deps;
  const [signedOut, setSignedOut] = useState(() => !deps.auth.isAuthenticated());
  const [route, setRoute] = useState(() => parseSkillsPath(window.location.pathname));
  const [focusSharing, setFocusSharing] = useState(false);
  const [lists, setLists] = useState<Lists>({ own: null, catalog: [], catalogFailed: false, departments: [] });
  const [open, setOpen] = useState<Skill | null>(null);
  const [openFailed, setOpenFailed] = useState(false);
  const [embed, setEmbed] = useState<typeof ChatEmbed | null>(null);

  // Any unauthorized answer ends the page: nothing renders and the user goes back to sign-in.
  const guard = useCallback(async <T,>(work: Promise<T>): Promise<T> => {
    try {
      return await work;
    } catch (error) {
      if (error instanceof GatewayAuthError) setSignedOut(true);
      throw error;
    }
  }, []);

  const reload = useCallback(async () => {
    const [own, catalog, departments] = await Promise.allSettled([
      guard(skills.listSkills()),
      guard(skills.listCatalog()),
      guard(skills.listDepartments()),
    ]);
    setLists({
      own: own.status === "fulfilled" ? own.value : [],
      catalog: catalog.status === "fulfilled" ? catalog.value : [],
      catalogFailed: catalog.status === "rejected",
      departments: departments.status === "fulfilled" ? departments.value : [],
    });
  }, [guard, skills]);

  useEffect(() => {
    if (signedOut) deps.bounce();
  }, [signedOut, deps]);

  useEffect(() => {
    if (!signedOut) void reload();
  }, [signedOut, reload]);

  useEffect(() => {
    const reparse = () => setRoute(parseSkillsPath(window.location.pathname));
    window.addEventListener("popstate", reparse);
    return () => window.removeEventListener("popstate", reparse);
  }, []);

  const openId = route.page === "detail" ? route.skillId : null;
  useEffect(() => {
    setOpen(null);
    setOpenFailed(false);
  }, [openId]);
  // The open skill is read once the own list is known, and again whenever the lists are reloaded.
  useEffect(() => {
    if (openId === null || lists.own === null || signedOut) return;
    let live = true;
    guard(skills.getSkill(openId)).then(
      (skill) => live && setOpen(skill),
      () => live && setOpenFailed(true),
    );
    return () => {
      live = false;
    };
  }, [openId, lists, signedOut, guard, skills]);

  useAnnouncedTitle(titleOf(route, open));

  // Without the chat's component the form hands the description to the chat page instead.
  const onNewPage = route.page === "new";
  useEffect(() => {
    if (!onNewPage || embed) return;
    let live = true;
    deps.loadChatEmbed().then(
      (loaded) => live && setEmbed(loaded),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [onNewPage, embed, deps]);

  const navigate = useCallback((path: string, sharing = false) => {
    window.history.pushState(null, "", path);
    setFocusSharing(sharing);
    setRoute(parseSkillsPath(path));
  }, []);

  // Every change reloads both lists, and with them the open skill.
  const changed = async (work: Promise<unknown>) => {
    await guard(work);
    await reload();
  };

  if (signedOut) return null;
  const own = lists.own ?? [];
  const sidebar = sidebarSlot ? createPortal(<SkillsSidebar own={own} openId={openId} navigate={navigate} />, sidebarSlot) : null;

  let page = null;
  if (route.page === "new") {
    page = (
      <NewSkillPage
        catalogNames={lists.catalog.map((skill) => skill.name)}
        departments={lists.departments}
        firstSkill={lists.own !== null && !own.some((skill) => skill.owned)}
        openChat={(url) => window.location.assign(url)}
        chatPanel={
          embed
            ? ({ onDraft, onHandoff }) => (
                <SkillChatPanel
                  embed={embed}
                  session={deps.chatSession}
                  ownSkills={own.filter((skill) => skill.owned)}
                  createThread={(mode) => guard(skills.createAuthoringThread(mode))}
                  setThreadApprovalMode={(threadId, mode) => guard(skills.setThreadApprovalMode(threadId, mode))}
                  onDraft={onDraft}
                  onAuthError={() => setSignedOut(true)}
                  onHandoff={onHandoff}
                />
              )
            : null
        }
        onSave={async (content, departments, then) => {
          const created = await guard(skills.createSkill(content, departments));
          await reload();
          // New skills get art in the background; a skill without it still shows its initials.
          drawSkillArt(deps, created.skillId, content).then(reload, () => undefined);
          navigate(then === "sharing" ? `/skills/${created.skillId}` : "/skills", then === "sharing");
        }}
      />
    );
  } else if (route.page === "detail") {
    if (open) {
      const skillPath = open.skillId;
      page = (
        <DetailPage
          key={open.skillId}
          skill={open}
          canEdit={open.owned ?? own.some((skill) => skill.skillId === open.skillId)}
          departments={lists.departments}
          focusSharing={focusSharing}
          gatewayBaseUrl={deps.gatewayBaseUrl}
          navigate={navigate}
          onInstall={() => changed(skills.installSkill(skillPath))}
          onUninstall={() => changed(skills.uninstallSkill(skillPath))}
          onUpdate={(patch) => changed(skills.updateSkill(skillPath, patch))}
          onPublish={() => changed(skills.publishSkill(skillPath))}
          imageUrl={(imageId) => deps.images.imageUrl(imageId)}
          onRegenerateArt={(direction) => changed(drawSkillArt(deps, skillPath, open.content, direction))}
          onUnpublish={() => changed(skills.unpublishSkill(skillPath))}
          onDelete={async () => {
            await guard(skills.deleteSkill(skillPath));
            await reload();
            navigate("/skills");
          }}
        />
      );
    } else if (openFailed) {
      page = <p className="skl-empty">This skill is not available.</p>;
    }
  } else if (lists.own !== null) {
    page = (
      <LibraryPage
        own={own}
        catalog={lists.catalog}
        catalogFailed={lists.catalogFailed}
        departments={lists.departments}
        navigate={navigate}
        onInstall={(skill) => changed(skills.installSkill(skill.skillId))}
        onUninstall={(skill) => changed(skills.uninstallSkill(skill.skillId))}
        gatewayBaseUrl={deps.gatewayBaseUrl}
        imageUrl={(imageId) => deps.images.imageUrl(imageId)}
      />
    );
  }
  return (
    <div className="skl-page">
      {sidebar}
      {page}
    </div>
  );
}

import { PROFILE_CACHE_KEY } from "@orvia-studio/page-contract";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { loadShellDocument } from "../testing/shellDocument";
import { initialsOf } from "./initials";
import { loadIdentity } from "./loadIdentity";

describe("initials", () => {
  it.each([
    ["Ada", "AD"],
    ["  grace  ", "GR"],
    ["Ada Lovelace", "AL"],
    ["Mary Ann Evans", "ME"],
    ["", ""],
    ["   ", ""],
  ])("%j → %j", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

const text = (selector: string) => [...document.querySelectorAll(selector)].map((element) => element.textContent);
const adminHidden = () => document.querySelector<HTMLElement>(".bw-nav__link--admin")!.hidden;
const photo = () => document.querySelector<HTMLImageElement>("img.bw-account__photo");

beforeEach(() => {
  localStorage.clear();
  loadShellDocument();
});

describe("identity loader", () => {
  it("fills name, org and initials; reveals Admin only for a literal true", async () => {
    await loadIdentity(document, {
      storage: localStorage,
      getProfile: async () => ({ displayName: " Mary Ann Evans ", org: "Finance", capabilities: { studioAdmin: true } }),
    });
    expect(text(".bw-account__name, .bw-account-menu__name")).toEqual(["Mary Ann Evans", "Mary Ann Evans"]);
    expect(text(".bw-account__org, .bw-account-menu__org")).toEqual(["Finance", "Finance"]);
    expect(text(".bw-account__initials")).toEqual(["ME"]);
    expect(adminHidden()).toBe(false);

    await loadIdentity(document, {
      storage: localStorage,
      getProfile: async () => ({ displayName: "Ada", capabilities: { studioAdmin: "true" } }),
    });
    expect(adminHidden()).toBe(true);
    expect(text(".bw-account__org")).toEqual([""]);
  });

  it("inlines the photo as a data URL in the avatar and the cache", async () => {
    const fetchPhoto = vi.fn(async () => new Response(new TextEncoder().encode("png"), { headers: { "Content-Type": "image/png" } }));
    await loadIdentity(document, {
      storage: localStorage,
      fetchPhoto,
      getProfile: async () => ({ displayName: "Ada", photoUrl: "https://photos.example/ada.png" }),
    });
    expect(fetchPhoto).toHaveBeenCalledWith("https://photos.example/ada.png");
    expect(photo()?.src).toBe("data:image/png;base64,cG5n");
    expect(photo()?.alt).toBe("");
    expect(JSON.parse(localStorage.getItem(PROFILE_CACHE_KEY)!).photoUrl).toBe("data:image/png;base64,cG5n");
  });

  it("keeps the photo URL when the photo answers 404", async () => {
    await loadIdentity(document, {
      storage: localStorage,
      fetchPhoto: async () => new Response("", { status: 404 }),
      getProfile: async () => ({ displayName: "Ada", photoUrl: "https://photos.example/missing.png" }),
    });
    expect(photo()?.getAttribute("src")).toBe("https://photos.example/missing.png");
    expect(JSON.parse(localStorage.getItem(PROFILE_CACHE_KEY)!).photoUrl).toBe("https://photos.example/missing.png");
  });

  it("shows the cached identity first and keeps it when the fetch fails", async () => {
    localStorage.setItem(PROFILE_CACHE_KEY, JSON.stringify({ displayName: "Cached Person", capabilities: { studioAdmin: true } }));
    let fail: (error: Error) => void = () => {};
    const loading = loadIdentity(document, {
      storage: localStorage,
      getProfile: () => new Promise((_, reject) => (fail = reject)),
    });
    expect(text(".bw-account__name")).toEqual(["Cached Person"]);
    expect(adminHidden()).toBe(false);
    fail(new Error("unauthorized"));
    await loading;
    expect(text(".bw-account__initials")).toEqual(["CP"]);
    expect(adminHidden()).toBe(false);
  });

  it("an empty name leaves the placeholders", async () => {
    await loadIdentity(document, { storage: localStorage, getProfile: async () => ({ displayName: "  " }) });
    expect(text(".bw-account__name")).toEqual(["Account"]);
    expect(text(".bw-account__initials")).toEqual(["·"]);
  });
});

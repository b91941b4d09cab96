import { describe, expect, it, vi } from "vitest";
import type { DirectoryPerson } from "../client/appSummary";
import { createOwnerNames } from "./ownerNames";

const person = (id: string, displayName: string): DirectoryPerson => ({
  id,
  displayName,
  mail: "",
  userPrincipalName: "",
  jobTitle: "",
});

describe("owner names", () => {
  it("looks up distinct oids six at a time and tells subscribers after each batch", async () => {
    let running = 0;
    let most = 0;
    const lookup = vi.fn(async (oid: string) => {
      running += 1;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
      return oid === "o3" ? null : person(oid, "Name " + oid);
    });
    const names = createOwnerNames(lookup);
    const heard = vi.fn();
    names.subscribe(heard);
    const oids = Array.from({ length: 8 }, (_, i) => "o" + i);
    await names.resolve([...oids, " o1 ", "", "  "]);
    expect(lookup).toHaveBeenCalledTimes(8);
    expect(most).toBe(6);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(names.nameFor("o1")).toBe("Name o1");
    expect(names.nameFor("o3")).toBeNull();
    expect(names.nameFor("unknown")).toBeUndefined();
    await names.resolve(oids);
    expect(lookup).toHaveBeenCalledTimes(8);
  });

  it("caches nothing for a failed lookup and shares one in flight", async () => {
    let fail = true;
    const lookup = vi.fn(async (oid: string) => {
      if (fail) throw new Error("down");
      return person(oid, "Ada");
    });
    const names = createOwnerNames(lookup);
    await names.resolve(["ada"]);
    expect(names.nameFor("ada")).toBeUndefined();
    fail = false;
    await Promise.all([names.resolve(["ada"]), names.resolve(["ada"])]);
    expect(lookup).toHaveBeenCalledTimes(2);
    expect(names.nameFor("ada")).toBe("Ada");
  });
});

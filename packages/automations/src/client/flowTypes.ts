import type { SchemaField } from "../rules/schemaFields";

export type Binding =
  | { kind: "literal"; value: string }
  | { kind: "input"; path: [string] }
  | { kind: "output"; nodeId: string; path: [string] };

export interface FlowNode {
  id: string;
  kind: "agent";
  revisionId: string;
  inputs: Record<string, Binding>;
}

export interface FlowEdge {
  from: string;
  to: string;
  port: "next";
}

export interface FlowDefinition {
  schemaVersion: 1;
  entryNodeId: string;
  inputSchema: Record<string, unknown>;
  nodes: FlowNode[];
  edges: FlowEdge[];
}

export interface FlowLayout {
  schemaVersion: number;
  positions: Record<string, { x: number; y: number }>;
  viewport: { x: number; y: number; zoom: number };
  collapsed: string[];
}

export type FlowTrigger =
  | { kind: "manual" }
  | { kind: "schedule"; cron: string; timezone: string; inputs: Record<string, unknown> };

export interface FlowDraft {
  version: number;
  definition: FlowDefinition | null;
  layout: FlowLayout;
  trigger: FlowTrigger;
}

export interface FlowSummary {
  id: string;
  name: string;
  latestPublishedRevisionId: string | null;
  latestPublishedVersion: number | null;
  enabled: boolean;
  activeRevisionId: string | null;
  version: number;
}

export interface Flow extends FlowSummary {
  draft: FlowDraft;
}

export interface PublishedFlowRevision {
  id: string;
  flowId: string;
  version: number;
  behaviorHash: string;
}

export interface OwnedAgent {
  id: string;
  name: string;
}

export interface AgentRevision {
  agentId: string;
  revisionId: string;
  name: string;
  publishedVersion: number;
  behaviorHash: string;
  inputs: SchemaField[];
  outputs: SchemaField[];
}

export interface Activation {
  flowId: string;
  enabled: boolean;
  activeRevisionId: string;
  nextRunAt: string;
  cron?: string;
  timezone?: string;
  inputs?: Record<string, unknown>;
}

export interface ScheduleRevision {
  id: string;
  flowId: string;
  version: number;
  inputSchema: Record<string, unknown>;
  trigger: { kind: "schedule"; cron: string; timezone: string; inputs: Record<string, unknown> };
}

import { sendGatewayRequest, type GatewayConnection } from "@orvia-studio/sdk";
import { AutomationsError, AutomationsUnauthorizedError } from "./errors";
import { isObject, own } from "./readers";

export interface FlowCapabilities {
  authoring: boolean;
  schedules: boolean;
  manualRuns: boolean;
}

const NONE: FlowCapabilities = { authoring: false, schedules: false, manualRuns: false };

/** The flow flags of the authoring capabilities; all off when the gateway does not serve them. */
export async function getFlowCapabilities(connection: GatewayConnection): Promise<FlowCapabilities> {
  const response = await sendGatewayRequest(connection, { method: "GET", path: "/chat/authoring-capabilities", sessionId: false });
  if (response.status === 401) throw new AutomationsUnauthorizedError();
  if (response.status === 404) return NONE;
  if (!response.ok) throw new AutomationsError("Authoring capabilities could not be loaded");
  const body: unknown = await response.json().catch(() => null);
  if (!isObject(body) || own(body, "schemaVersion") !== 1) return NONE;
  return {
    authoring: own(body, "flowAuthoringV1") === true,
    schedules: own(body, "flowSchedulesV1") === true,
    manualRuns: own(body, "flowManualRunsV1") === true,
  };
}

import { createGatewayClient } from "@orvia-studio/sdk";
createGatewayClient();

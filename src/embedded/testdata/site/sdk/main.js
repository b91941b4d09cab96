export function createGatewayClient() { return {}; }

window.__STUDIO_CONFIG__ = { gatewayBaseUrl: "http://127.0.0.1:47800" };

// The token rules on their own, for a classic script: the package's main entry holds dynamic imports,
// which only a module build can carry.
export { TOKEN_KEY } from "./tokenStorage";
export { isTokenExpired, readTokenClaims } from "./tokenExpiry";

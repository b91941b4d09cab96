// Slugs of the pinned hosted apps, injected by the build from the deployment settings.
declare const __ORVIA_HOSTED_APPS__: readonly string[];

declare module "*?raw" {
  const text: string;
  export default text;
}

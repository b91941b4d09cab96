export { readPositivityPreference } from "./positivityPreference";

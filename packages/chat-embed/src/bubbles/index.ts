export { usePositivityPreference } from "./positivityPreference";

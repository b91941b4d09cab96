import "./styles/shell.css";
import { runSplash } from "./chrome/splash";

runSplash(document, window.sessionStorage);

export { artDescription, instructionsSummary, type ArtSubject } from "./artDescription";

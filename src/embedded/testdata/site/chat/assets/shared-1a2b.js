export const shared = "chunk shared by the chat and agents modules";
